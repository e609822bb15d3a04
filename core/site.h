// Everything a request is served from, built by InitTarvel and again by each
// reload, and shared read-only by the I/O and worker threads (the session
// store and the small-file cache lock themselves).
#pragma once

#include <string>

#include "core/access_log.h"
#include "core/document_root.h"
#include "core/error_log.h"
#include "core/extension_libraries.h"
#include "core/login_guard.h"
#include "core/mime_types.h"
#include "core/password_file.h"
#include "core/request_router.h"
#include "core/server_config.h"
#include "core/server_counters.h"
#include "core/sessions.h"
#include "core/small_file_cache.h"
#include "framework/core_contract/records.h"

namespace tarvel {

struct TSite {
  TSite(TServerConfig AConfig, TSessions& ASessions, TServerCounters& ACounters, TErrorLog& AErrorLog,
        TAccessLog& AAccessLog, TExtensionLibraries& AExtensions, TIdHTTPServer& AServer)
      : Config(std::move(AConfig)),
        Root(Config.DocumentRoot, Config.SmallFileSize),
        Router(Config.Locations, Config.Extensions),
        Mime(Config.MimeTypes),
        SmallFiles(Config.SmallFileSize, Config.SmallFileCache),
        DocumentTexts(Config.SmallFileSize, Config.SmallFileCache),
        Sessions(ASessions),
        Counters(ACounters),
        Logins(Config.MaxFailures, Config.LockoutSeconds),
        ErrorLog(AErrorLog),
        AccessLog(AAccessLog),
        Extensions(AExtensions),
        Server(AServer) {}

  const TServerConfig Config;
  const TDocumentRoot Root;
  const TRequestRouter Router;
  const TMimeTypes Mime;
  TSmallFileCache SmallFiles;
  TSmallFileCache DocumentTexts;  // the same for the files handed to extensions (pages, templates)
  TSessions& Sessions;  // outlives a reload, so nobody is logged out by one
  TServerCounters& Counters;  // outlives a reload too
  TPasswordFile Users;  // filled before serving starts, read-only after
  TLoginGuard Logins;
  TErrorLog& ErrorLog;
  TAccessLog& AccessLog;
  const TExtensionLibraries& Extensions;
  TIdHTTPServer& Server;  // its OnLog reaches ErrorLog
};

}  // namespace tarvel
