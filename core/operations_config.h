// The settings for running a site in production (status page, HTTPS, error
// pages, access log format), read into the server's settings by
// LoadServerConfig. Raise Exception naming section, key and value, as the
// rest of the reader does.
#pragma once

#include "config/ini_files.h"
#include "core/server_config.h"

namespace tarvel {

void ReadOperationsSettings(TkvCustomIniFile& Ini, TServerConfig& Config);

}  // namespace tarvel
