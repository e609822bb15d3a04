// bin/webscript: the command-line script runner.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/webscript/options.h"
#include "tools/webscript/runner.h"

namespace {

using namespace tarvel::webscript;

// The bytes of the file, or of standard input for "-". Raises EUsageError.
std::string ReadScript(const std::string& file) {
  if (file == "-") return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  std::error_code ec;
  // Folders are ruled out first because opening one as a stream can succeed on Linux and then read
  // as empty text. The error_code form does not throw for a missing path, which goes on to the
  // open below and gets its message from errno.
  if (std::filesystem::is_directory(file, ec)) throw EUsageError("\"" + file + "\" is a folder, not a script file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EUsageError("cannot read \"" + file + "\": " + std::strerror(errno));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    TOptions options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    // Help is answered before ReadScript, since File may be empty then.
    if (options.Help) {
      std::cout << kUsage;
      return esSuccess;
    }
    std::string text = ReadScript(options.File);
    // RunScript reports failures of compiling and running itself and returns their status, so the
    // handlers below serve the steps around those.
    return RunScript(options, text, std::cout, std::cerr);
  } catch (const EUsageError& x) {
    std::cerr << "webscript: " << x.Message << '\n' << kUsage;
    return esUsage;
  } catch (const std::exception& x) {  // the engine could not even be set up
    std::cerr << "webscript: " << x.what() << '\n';
    return esRunFailed;
  }
}
