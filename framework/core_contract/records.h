// The records that cross between the core engine and every extension
// library, declared once for both sides. The core engine creates, owns and
// frees them; an extension only reads and assigns fields during its call
// and uses the small operations below.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "rtl/strings.h"

namespace tarvel {

// The core engine's object for the connection being served. Extensions pass
// it on unchanged and never look into it.
class TIdPeerThread;

// Log levels follow syslog severities: 0 emergency .. 7 debug.
inline constexpr int32_t kLogDebug = 7;
// The ten-character label of a log level; any other level gets ten spaces.
std::string_view LogLevelLabel(int32_t Level);

using TLogEvent = std::function<void(const std::string& Text, int32_t Level)>;

// The core engine's server object; extensions only call Log. Log is called
// from many connection threads at once, so the handler must accept that.
class TIdHTTPServer {
public:
  TLogEvent OnLog;
  // Passes Text and Level to OnLog when it is assigned; otherwise nothing.
  void Log(const std::string& Text, int32_t Level) const;
};

// A client's session. Its Content list is shared by every request of that
// client, which may run at once on different threads: every single read or
// write of it must hold ContentLock() (ReadValue and WriteValue do).
class TIdHTTPSession {
public:
  TStringList& Content() { return FContent; }
  std::mutex& ContentLock() { return FContentLock; }
  std::string ReadValue(std::string_view Name);
  void WriteValue(std::string_view Name, std::string_view Value);

private:
  std::mutex FContentLock;
  TStringList FContent;  // guarded by FContentLock
};

class TIdHTTPRequestInfo {
public:
  // Fields the extensions use.
  std::string Document;              // the requested path, normally beginning with "/"
  TIdHTTPServer* Server = nullptr;   // not owned
  TIdHTTPSession* Session = nullptr; // not owned
  TStringList Params;                // the request's parameters, name=value lines
  std::string Identity;              // the verified user name; empty when the request carries none
  std::string DocumentRoot;          // folder the documents are served from
  std::string ServerRoot;            // installation folder, ending with "/"

  // The core engine's own fields.
  std::string Command;               // request method
  std::string RemoteIP;
  std::string UnparsedParams;        // the query string as received
};

class TIdHTTPResponseInfo {
public:
  std::string ResponseText = "OK";
  std::string ContentType;
  int32_t ResponseNo = 200;
  int32_t ContentLength = 0;
  std::string ContentText;

  // Stores Code and takes ResponseText from the status table.
  void SetResponseNo(int32_t Code);
  // Stores Text and its length in bytes.
  void SetContentText(std::string Text);
};

// The status text of a code; "Unknown Response Code" for codes not listed.
std::string_view StatusText(int32_t Code);

// The shape of every request handler of a dispatch module.
using TIdHTTPGetEvent = std::function<void(TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                                           TIdHTTPResponseInfo* ResponseInfo)>;

}  // namespace tarvel
