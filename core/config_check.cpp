/*
 * Walks the configuration file section by section, holds each name and value against the rule
 * table, and collects what it finds as a list of errors and warnings. Checks that span two keys
 * come after the walk, and the server's own loader runs last, only if no error was found by then.
 * The rule functions return an empty text for a good value and otherwise the message to report.
 */
#include "core/config_check.h"

#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <set>

#include "config/ini_files.h"
#include "core/address_list.h"
#include "core/config_keys.h"
#include "core/log_file.h"
#include "core/password_file.h"
#include "core/redis_endpoint.h"
#include "core/server_config.h"
#include "core/tls_files_check.h"
#include "rtl/strings.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

bool IsFolder(const std::string& Path) {
  struct stat info{};
  return stat(Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& Path) {
  struct stat info{};
  return stat(Path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "/var/log/a.log" gives "/var/log"; a file directly below the root gives "/" rather than an empty
// path.
std::string FolderOf(const std::string& Path) {
  std::string::size_type slash = Path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : Path.substr(0, slash);
}

// Matches parts of the name, so Password, PasswordFile and a connection attribute such as PWD all
// count. FormatProblem relies on this to hide the value.
bool IsSecret(std::string_view Key) {
  std::string key = LowerCase(Key);
  return key.find("passw") != std::string::npos || key.find("pwd") != std::string::npos;
}

// The whole text must be consumed: "80a", " 80", "+80" and the empty text fail, as does a number
// too large for 64 bits. A minus sign is accepted, so callers check the range.
bool WholeNumber(const std::string& Text, int64_t& Value) {
  auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return !Text.empty() && error == std::errc() && end == Text.data() + Text.size();
}

// A new log file needs a writable folder, or one that OpenLogFile can make
// in a writable parent.
std::string LogFileProblem(const std::string& File) {
  if (IsFile(File)) return access(File.c_str(), W_OK) == 0 ? "" : "the file cannot be written";
  std::string folder = FolderOf(File);
  if (IsFolder(folder)) return access(folder.c_str(), W_OK) == 0 ? "" : "its folder cannot be written";
  std::string parent = FolderOf(folder);
  if (IsFolder(parent) && access(parent.c_str(), W_OK) == 0) return "";
  return "its folder " + folder + " does not exist and cannot be created";
}

// Does one run over one configuration. Run moves the collected problems out at the end, so each
// check needs a new object.
class TConfigChecker {
public:
  // FIni is built from FFile, so FFile must stay declared before it: members are initialized in
  // the order of their declaration.
  TConfigChecker(const std::string& ServerRoot, const std::string& ModuleFolder)
      : FRoot(ServerRoot), FModules(ModuleFolder), FFile(ServerConfigFile(ServerRoot)), FIni(FFile) {}

  std::vector<TConfigProblem> Run() {
    if (access(FFile.c_str(), R_OK) != 0) {
      Error("", "", "", "cannot open the configuration file");
      return std::move(FProblems);
    }
    // Set before the sections are walked, because an error page is looked up below the document
    // root and its section may come before [Server] in the file.
    FDocumentRoot = BelowRoot(FRoot, Trim(FIni.GetText("Server", "DocumentRoot", "htdocs")));
    TStringList sections;
    FIni.ListSections(sections);
    for (int i = 0; i < sections.Count(); ++i) CheckSection(sections[i]);
    // Needs the complete list from the walk, since the certificate files are only compared when
    // nothing has failed so far.
    CheckPairs();
    // Whatever the table does not know about still stops the server; say so.
    if (!HasErrors(FProblems)) try {
        // Warnings do not prevent this last step. The loaded configuration is dropped; only the
        // text of an exception is kept.
        LoadServerConfig(FRoot);
      } catch (const std::exception& e) {
        Error("", "", "", e.what());
      }
    return std::move(FProblems);
  }

private:
  // Takes the file name as an argument because CheckUsers reports lines of the password file;
  // Error and Warning fill in the configuration file.
  void Add(bool IsError, std::string File, std::string_view Section, std::string_view Key, std::string_view Value,
           std::string Message) {
    FProblems.push_back({IsError, std::move(File), std::string(Section), std::string(Key), std::string(Value),
                         std::move(Message)});
  }
  void Error(std::string_view Section, std::string_view Key, std::string_view Value, std::string Message) {
    Add(true, FFile, Section, Key, Value, std::move(Message));
  }
  void Warning(std::string_view Section, std::string_view Key, std::string_view Value, std::string Message) {
    Add(false, FFile, Section, Key, Value, std::move(Message));
  }

  void CheckSection(const std::string& Name) {
    const TSectionRule* rule = FindSection(Name);
    // The name is recorded before the lookup, so a repeated section gets this warning whether it
    // is known or not, and its lines are checked only once.
    if (!FSeenSections.insert(LowerCase(Name)).second)
      return Warning(Name, "", "", "section given again; only its last occurrence is read");
    if (!rule) return Warning(Name, "", "", "unknown section; the server does not read it");
    TStringList lines;
    FIni.ListSectionLines(Name, lines);
    std::set<std::string> seen;
    for (int i = 0; i < lines.Count(); ++i) {
      std::string key = Trim(lines.Names(i));
      std::string value = Trim(lines.ValueFromIndex(i));
      if (key.empty()) {
        Warning(Name, lines[i], "", "not a name=value line; ignored");
        continue;
      }
      // Keys are compared in lower case, so "port=x" after "Port=80" gives this warning and no
      // error about its value.
      if (!seen.insert(LowerCase(key)).second) {
        Warning(Name, key, value, "given again; the first value counts");
        continue;
      }
      CheckEntry(*rule, key, value);
    }
  }

  // A fixed section looks up the key's own rule. In a section with free names the name is tested
  // first, and a bad name ends the check, so one line gives at most one of the two errors.
  void CheckEntry(const TSectionRule& Section, const std::string& Key, const std::string& Value) {
    if (Section.Names == TNameRule::Fixed) {
      const TKeyRule* rule = FindKey(Section, Key);
      if (!rule) return Warning(Section.Name, Key, Value, "unknown key; the server does not read it");
      return CheckValue(Section.Name, Key, Value, *rule);
    }
    std::string why = NameProblem(Section.Names, Key);
    if (!why.empty()) return Error(Section.Name, Key, Value, why);
    CheckValue(Section.Name, Key, Value, Section.Values);
  }

  // Name is not empty here, as CheckSection skips lines without a key. Fixed sections do not get
  // this far, so the default branch serves names that may be anything.
  static std::string NameProblem(TNameRule Rule, const std::string& Name) {
    int64_t code = 0;
    switch (Rule) {
      case TNameRule::Suffix:
        return Name.size() >= 2 && Name[0] == '.' && Name.find('/') == std::string::npos
                   ? ""
                   : "a suffix starts with \".\"";
      case TNameRule::UrlPath:
        return Name[0] == '/' ? "" : "a location starts with \"/\"";
      case TNameRule::Library:
        return PlainName(Name) ? "" : "a library is named without folder or suffix";
      case TNameRule::StatusCode:
        return WholeNumber(Name, code) && code >= 400 && code <= 599 ? "" : "a status code from 400 to 599";
      default:
        return "";
    }
  }

  // The name is later placed between the module folder and ".so", so a slash would lead to another
  // folder.
  static bool PlainName(const std::string& Name) {
    return !Name.empty() && Name.find('/') == std::string::npos && Name[0] != '.';
  }

  void CheckValue(std::string_view Section, const std::string& Key, const std::string& Value, const TKeyRule& Rule) {
    std::string why = ValueProblem(Value, Rule);
    if (!why.empty()) Error(Section, Key, Value, why);
    // The user file is parsed only once it is known to be readable, so a missing file gives one
    // error. SameText is needed because Key is spelled as in the file.
    if (Rule.Rule == TValueRule::ReadableFile && why.empty() && SameText(Key, "UserFile"))
      CheckUsers(BelowRoot(FRoot, Value));
  }

  // Returns the first objection to Value, or an empty text. Relative paths are taken from the
  // server root, not from the folder the check was started in.
  std::string ValueProblem(const std::string& Value, const TKeyRule& Rule) const {
    int64_t number = 0;
    std::string path = BelowRoot(FRoot, Value);
    switch (Rule.Rule) {
      case TValueRule::Text:
        return "";
      case TValueRule::Number:
        if (!WholeNumber(Value, number)) return "not a whole number";
        // Both bounds are allowed: with 0 to 65535, Port=65535 passes and Port=65536 is refused.
        if (number < Rule.Min || number > Rule.Max)
          return "allowed are " + std::to_string(Rule.Min) + " to " + std::to_string(Rule.Max);
        return "";
      case TValueRule::Flag:
        return Value == "0" || Value == "1" ? "" : "allowed are 0 and 1";
      case TValueRule::Choice:
        return ChoiceProblem(Value, Rule.Choices);
      case TValueRule::Address:
        return Resolves(Value) ? "" : "not an address of this machine's resolver";
      case TValueRule::AddressList:
        return AddressListProblem(Value);
      case TValueRule::Folder:
        return IsFolder(path) ? "" : "no folder " + path;
      case TValueRule::ReadableFile:
        if (Value.empty()) return "a file name is needed";
        return IsFile(path) && access(path.c_str(), R_OK) == 0 ? "" : "cannot read the file " + path;
      case TValueRule::LogFile:
        // Standard output and no log at all need no file, so they must be sorted out before the
        // path is examined.
        return Value == "-" || Value.empty() ? "" : LogFileProblem(path);
      case TValueRule::UrlPath:
        return !Value.empty() && Value[0] == '/' ? "" : "a path starts with \"/\"";
      case TValueRule::Library:
        if (!PlainName(Value)) return "a library is named without folder or suffix";
        return IsFile(FModules + Value + ".so") ? "" : "no library " + FModules + Value + ".so";
      case TValueRule::RedisServer:
        return RedisServerProblem(Value);
      case TValueRule::ErrorPage:
        if (Value.empty() || Value[0] != '/') return "a path starts with \"/\"";
        return IsFile(FDocumentRoot + Value.substr(1)) ? "" : "no file " + FDocumentRoot + Value.substr(1);
    }
    return "";
  }

  static std::string ChoiceProblem(const std::string& Value, std::string_view Choices) {
    for (std::string_view rest = Choices; !rest.empty();) {
      std::string_view choice = rest.substr(0, rest.find('|'));
      if (SameText(choice, Value)) return "";
      // For "combined|json" the first pass removes 9 characters, the word and its bar. The last
      // choice has no bar, so min keeps the step from going past the end, which remove_prefix does
      // not permit.
      rest.remove_prefix(std::min(rest.size(), choice.size() + 1));
    }
    return "allowed are " + std::string(Choices);
  }

  static std::string RedisServerProblem(const std::string& Value) {
    try {
      ParseRedisEndpoint(Value);
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  static std::string AddressListProblem(const std::string& Value) {
    try {
      // An empty value parses without an exception but is still reported, so a key that takes a
      // list must name at least one address or be left out.
      return TAddressList::Parse(Value).Empty() ? "no address given" : "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  static bool Resolves(const std::string& Host) {
    // No host is accepted without a lookup. Any other value goes to the system's resolver, so a
    // name may cause a DNS query and the answer depends on the machine running the check.
    if (Host.empty()) return true;
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(Host.c_str(), nullptr, &hints, &list) != 0) return false;
    freeaddrinfo(list);
    return true;
  }

  // A refused line costs only that user's login, as it does in the server.
  void CheckUsers(const std::string& File) {
    TPasswordFile users;
    // Each line that Load refuses arrives here as text and becomes a warning under the password
    // file's name. The loaded users are discarded.
    users.Load(File, [&](const std::string& Text, int32_t) { Add(false, File, "", "", "", Text); });
  }

  // Keys of two sections that only make sense together.
  void CheckPairs() {
    bool certificate = !Trim(FIni.GetText("TLS", "Certificate", "")).empty();
    bool key = !Trim(FIni.GetText("TLS", "Key", "")).empty();
    // The error names the missing half: a Certificate without a Key is reported under Key. Values
    // of blanks only count as missing.
    if (certificate != key) Error("TLS", certificate ? "Key" : "Certificate", "", "both Certificate and Key are needed");
    // An error anywhere earlier skips this, which includes a certificate or key file that could
    // not be read.
    if (certificate && key && !HasErrors(FProblems)) CheckTlsPair();
    if (Trim(FIni.GetText("Status", "Location", "")).empty() && !Trim(FIni.GetText("Status", "Allow", "")).empty())
      Warning("Status", "Location", "", "no location given; the status page is off");
  }

  void CheckTlsPair() {
    std::string certificate = Trim(FIni.GetText("TLS", "Certificate", ""));
    std::string key = Trim(FIni.GetText("TLS", "Key", ""));
    std::string why = TlsFilesProblem(BelowRoot(FRoot, certificate), BelowRoot(FRoot, key));
    // Reported under Certificate even when the key is the cause, since the two are tested as a
    // pair.
    if (!why.empty()) Error("TLS", "Certificate", certificate, why);
  }

  std::string FRoot;
  std::string FModules;
  std::string FFile;
  std::string FDocumentRoot;
  TkvIniFile FIni;
  std::set<std::string> FSeenSections;  // lower case
  std::vector<TConfigProblem> FProblems;
};

}  // namespace

std::string FormatProblem(const TConfigProblem& Problem) {
  // A typical result is "httpd.conf: error: [Server] Port=70000: allowed are 0 to 65535". Without
  // a Key the value is left out too.
  std::string text = Problem.File + (Problem.Error ? ": error: " : ": warning: ");
  if (!Problem.Section.empty()) text += "[" + Problem.Section + "] ";
  if (!Problem.Key.empty()) {
    text += Problem.Key + "=";
    text += IsSecret(Problem.Key) ? "(hidden)" : Problem.Value;
    text += ": ";
  }
  return text + Problem.Message;
}

std::vector<TConfigProblem> CheckConfiguration(const std::string& ServerRoot, const std::string& ModuleFolder) {
  return TConfigChecker(ServerRoot, ModuleFolder).Run();
}

// An empty list, or one of warnings only, gives false. The checker also calls this on its
// unfinished list to decide whether later steps run.
bool HasErrors(const std::vector<TConfigProblem>& Problems) {
  for (const TConfigProblem& problem : Problems)
    if (problem.Error) return true;
  return false;
}

}  // namespace tarvel
