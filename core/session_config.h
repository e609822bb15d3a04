// Where the sessions live: [Sessions] Store, and for Redis the server, the
// key prefix and the password, read into the server's settings by
// LoadServerConfig. Problems raise Exception naming section, key and
// value, as the rest of the reader does, but never show a password.
#pragma once

#include <string>

#include "core/redis_endpoint.h"

namespace tarvel {

class TkvCustomIniFile;
struct TServerConfig;

struct TSessionStoreSettings {
  bool Redis = false;  // Store=redis; otherwise in this process's memory
  TRedisSettings Server;
  std::string Prefix = "tarvel:session:";
};

void ReadSessionStoreSettings(TkvCustomIniFile& Ini, TServerConfig& Config);
// Whether both settings choose the same store, password included.
bool SameSessionStore(const TSessionStoreSettings& A, const TSessionStoreSettings& B);

}  // namespace tarvel
