/*
 * Turns the argument list into a TOptions in one pass from left to right, or throws EUsageError
 * with the text main prints above the usage. ParseOptions offers each argument to TakeOption,
 * which sets plain flags directly and looks up options with a value in a table of setters; an
 * argument it declines is the script file. Options may therefore stand before or after the file,
 * and a repeated option overwrites its earlier value.
 */
#include "tools/webscript/options.h"

#include <array>
#include <charconv>
#include <functional>
#include <string_view>
#include <utility>

namespace tarvel::webscript {

const char* const kUsage =
    "usage: webscript [--mode normal|asp|comment] [--include-path DIR] [--plugin-path DIR]\n"
    "                 [--timeout SECONDS] [--max-memory MB] [--no-libs] [--objects] [--dump-tree]\n"
    "                 [--tree] FILE|-\n"
    "Compiles FILE (or standard input for -) and runs it; output 0 goes to standard output,\n"
    "messages to standard error. Include files and SendFile read from the script's folder\n"
    "unless --include-path names another; --dump-tree prints the compiled tree instead of\n"
    "running it; --no-libs leaves out the utility and file libraries; --max-memory caps\n"
    "the megabytes one string or array may hold (default: no cap); --objects gives the\n"
    "script the object libraries, as ObjectLibraries=1 gives them to pages\n"
    "(c := TComponent.Create(Page)); --tree runs the compiled tree node by node instead of\n"
    "its fast form (the two give the same results; for comparing them).\n"
    "Exit status: 0 ran to the end or \"exit\", 1 compilation errors, 2 the run failed,\n"
    "3 usage or file errors.\n";

namespace {

TTokenizerMode ParseMode(std::string_view value) {
  constexpr std::array<std::pair<std::string_view, TTokenizerMode>, 3> kModes{
      {{"normal", tmNormal}, {"asp", tmHtmlASP}, {"comment", tmHtmlComment}}};
  for (auto [name, mode] : kModes)
    if (value == name) return mode;
  throw EUsageError("unknown mode \"" + std::string(value) + "\" (normal, asp or comment)");
}

uint32_t ParseCount(std::string_view value, const char* what) {
  uint32_t count = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
  // The whole value must be digits: "1G" stops at the G, so end falls short, while "-5" and
  // "4294967296" come back with an error code for the sign and the overflow.
  if (value.empty() || ec != std::errc() || end != value.data() + value.size())
    throw EUsageError(std::string(what) + ", not \"" + std::string(value) + "\"");
  return count;
}

using TSetter = std::function<void(TOptions&, std::string_view)>;

struct TValueOption {
  std::string_view Name;
  TSetter Set;
};

// Both spellings, "--name value" and "--name=value", are served from the one row, so a new option
// needs a row here and a larger array size.
const std::array<TValueOption, 5> kValueOptions{{
    {"--mode", [](TOptions& o, std::string_view v) { o.Mode = ParseMode(v); }},
    {"--include-path", [](TOptions& o, std::string_view v) { o.IncludePath = std::string(v); }},
    {"--plugin-path", [](TOptions& o, std::string_view v) { o.PluginPath = std::string(v); }},
    {"--timeout",
     [](TOptions& o, std::string_view v) { o.Timeout = ParseCount(v, "--timeout needs a whole number of seconds"); }},
    {"--max-memory",
     [](TOptions& o, std::string_view v) {
       // The count is widened before the shift because 4096 megabytes is already 2^32 bytes, which
       // 32 bits cannot hold.
       o.MaxMemory = uint64_t{ParseCount(v, "--max-memory needs a whole number of megabytes")} << 20;
     }},
}};

// Takes the option at args[i] (and its value), advancing i past what it
// used; false if args[i] is not an option.
bool TakeOption(const std::vector<std::string>& args, size_t& i, TOptions& o) {
  std::string_view arg = args[i];
  if (arg == "--no-libs") return o.NoLibs = true;
  if (arg == "--objects") return o.Objects = true;
  if (arg == "--dump-tree") return o.DumpTree = true;
  if (arg == "--tree") return o.TreeOnly = true;
  if (arg == "--help" || arg == "-h") return o.Help = true;
  for (const TValueOption& option : kValueOptions) {
    if (arg == option.Name) {
      // The next argument is taken as it stands, even if it looks like an option: "--include-path
      // --tree" names a folder "--tree".
      if (++i >= args.size()) throw EUsageError(std::string(option.Name) + " needs a value");
      option.Set(o, args[i]);
      return true;
    }
    // The test for "=" keeps a longer name such as "--model" from passing as "--mode". "--mode="
    // gives an empty value, which ParseMode refuses.
    if (arg.starts_with(option.Name) && arg.size() > option.Name.size() && arg[option.Name.size()] == '=') {
      option.Set(o, arg.substr(option.Name.size() + 1));
      return true;
    }
  }
  // A lone "-" is let through as the file name for standard input. Flags given a value, such as
  // "--tree=1", end up here as unknown.
  if (arg.size() > 1 && arg.starts_with('-')) throw EUsageError("unknown option \"" + std::string(arg) + "\"");
  return false;
}

}  // namespace

TOptions ParseOptions(const std::vector<std::string>& args) {
  TOptions o;
  bool haveFile = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (TakeOption(args, i, o)) continue;
    if (haveFile) throw EUsageError("more than one script file given");
    o.File = args[i];
    haveFile = true;
  }
  // Help excuses only the missing file; a bad option next to --help has already thrown in the
  // loop.
  if (!haveFile && !o.Help) throw EUsageError("no script file given (use - for standard input)");
  return o;
}

}  // namespace tarvel::webscript
