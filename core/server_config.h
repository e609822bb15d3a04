// The server's settings, read once from conf/httpd.conf below the server
// root. Every key is optional; a key that is present but does not make
// sense raises Exception naming the section, the key and the value, so a
// mistake in the file stops the start instead of being guessed around.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/address_list.h"
#include "core/session_config.h"

namespace tarvel {

using TNameValuePairs = std::vector<std::pair<std::string, std::string>>;

struct TServerConfig {
  std::string ServerRoot;  // absolute, ending with "/"

  // [Server]
  std::string Listen = "127.0.0.1";
  int32_t Port = 8080;
  std::string DocumentRoot;  // absolute (taken below ServerRoot when relative)
  std::vector<std::string> DirectoryIndex{"index.html", "index.trvs", "index.tpl"};
  std::string ErrorLog;      // absolute, or "-" for standard error
  std::string AccessLog;     // absolute, "-" for standard output, empty for none
  int32_t LogLevel = 6;
  int32_t SessionTimeout = 1200;
  int32_t MaxURILength = 256;
  int32_t MaxHeaderSize = 8190;
  int32_t MaxHeaders = 100;
  int32_t MaxBodySize = 1024 * 1024;
  int32_t HeaderTimeout = 20;
  int32_t KeepAliveTimeout = 5;
  int32_t RequestTimeout = 60;  // seconds from request line to whole body; 0: none
  int32_t MinBodyRate = 500;    // bytes a second a body must average; 0: none
  int32_t StopTimeout = 10;     // seconds a stop waits for requests before stopping their work
  int32_t MaxConnections = 10000;
  int32_t MaxConnectionsPerIP = 64;
  int32_t ConnectionMemory = 6144;  // bytes each connection holds for the request and response headers
  TAddressList TrustedProxies;  // peers whose X-Forwarded-For/-Proto are believed
  int32_t IOThreads = 0;        // threads of the event loops; 0: one per core
  int32_t WorkerThreads = 16;   // threads that run extensions, logins and the status page
  int32_t WorkerQueue = 1024;   // requests waiting for a worker; one more is answered 503
  int32_t BusyRetryAfter = 5;   // seconds in that 503's Retry-After
  int32_t SmallFileSize = 65536;      // static files up to this size are answered from memory; 0: none
  int32_t SmallFileCache = 32 << 20;  // bytes of such files kept at once

  TNameValuePairs Extensions;  // [Extensions] lower-case suffix (".trvs") -> library
  TNameValuePairs Locations;   // [Locations] path prefix -> library
  std::map<std::string, int32_t> Limits;  // [Limits] library -> SetMaxConnections
  TNameValuePairs MimeTypes;   // [MIME] lower-case suffix -> content type

  // [Sessions]
  int32_t MaxSessions = 100000;  // sessions kept at once in memory; the least recently used go first
  TSessionStoreSettings SessionStore;

  // [Users]
  std::string UserFile;      // absolute; empty when no users are configured
  std::string LoginPath = "/login";
  int32_t MaxFailures = 0;       // failed logins from one address before a lockout; 0: none
  int32_t LockoutSeconds = 300;

  // [TLS]
  std::string TlsCertificate;  // absolute; empty: no HTTPS
  std::string TlsKey;          // absolute
  int32_t TlsPort = -1;        // a second listener for HTTPS; -1: the main one speaks HTTPS
  bool RedirectHTTP = false;   // plain requests are sent to https (needs TlsPort)

  // [ErrorPages] status -> request path of the page sent in place of the
  // core's own plain-text error answer
  std::map<int32_t, std::string> ErrorPages;
  bool JsonAccessLog = false;  // [Server] LogFormat=json

  // [Status]
  std::string StatusLocation;  // empty: no status page
  TAddressList StatusAllow;
};

// Raise the reader's Exception "Invalid value "<Value>" for [<Section>] <Key>: <Why>".
[[noreturn]] void BadValue(std::string_view Section, std::string_view Key, std::string_view Value,
                           std::string_view Why);
// Text as a whole number from Min to Max, or BadValue.
int32_t WholeNumber(std::string_view Section, std::string_view Key, const std::string& Text, int32_t Min,
                    int32_t Max);

// The file that LoadServerConfig reads.
std::string ServerConfigFile(const std::string& ServerRoot);
// Reads ServerConfigFile(ServerRoot). Raises EFOpenError "Cannot open file
// <name>" when the file is missing or unreadable.
TServerConfig LoadServerConfig(const std::string& ServerRoot);

}  // namespace tarvel
