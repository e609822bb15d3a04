/*
 * Holds connection strings and connections in two maps that share the upper-cased name as key.
 * LoadFromConfig fills the first through Define; Connection looks there before it creates or
 * reconnects an entry in the second. A caller whose statement fails reports it to StatementFailed,
 * so that the next Connection call can connect again.
 */
#include "db/databases.h"

#include "config/ini_files.h"
#include "db/root_marker.h"
#include "rtl/strings.h"
#include "rtl/text.h"

namespace tarvel {

void TDatabases::LoadFromConfig(const std::string& ServerRoot) {
  TkvIniFile ini(ServerRoot + "conf/httpd.conf");
  TStringList lines;
  ini.ListSectionLines("Databases", lines);
  // Cleared only after the file has been read, so a read error leaves the old sources and
  // connections in place.
  FConnections.clear();
  FSources.clear();
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Get(i);
    // Only the first "=" separates: Main=DSN=x;UID=y defines Main as DSN=x;UID=y.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    Define(Trim(line.substr(0, eq)), ReplaceRootMarker(line.substr(eq + 1), ServerRoot));
  }
}

void TDatabases::Define(const std::string& Name, const std::string& ConnectString) {
  const std::string key = UpperCase(Name);
  // The old connection was made with the old string, so it goes; references that Connection
  // returned for this name end here.
  FConnections.erase(key);
  FSources[key] = ConnectString;
}

bool TDatabases::Defines(const std::string& Name) const { return FSources.count(UpperCase(Name)) != 0; }

odbc::TConnection& TDatabases::Connection(const std::string& Name) {
  const std::string key = UpperCase(Name);
  auto source = FSources.find(key);
  if (source == FSources.end())
    throw EDatabaseError("Database '" + Name + "' is not one of the site's databases");
  auto& connection = FConnections[key];
  // FEnvironment is declared before FConnections and so is destroyed after them, as ODBC requires.
  if (!connection) connection = std::make_unique<odbc::TConnection>(FEnvironment);
  if (!connection->Connected()) {
    try {
      connection->Connect(source->second, false);
    } catch (const EDatabaseError& e) {
      throw EDatabaseError("Database '" + Name + "': " + e.Message);
    }
  }
  return *connection;
}

void TDatabases::StatementFailed(const std::string& Name, const std::exception& Failure) {
  auto it = FConnections.find(UpperCase(Name));
  if (it != FConnections.end() && it->second) odbc::DropIfLost(*it->second, odbc::LinkLost(Failure));
}

TDatabases* TDatabases::For(const TComponent* Component) {
  // Only direct components of each owner are examined, not those nested inside them.
  for (const TComponent* owner = Component ? Component->Owner() : nullptr; owner; owner = owner->Owner())
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (auto* databases = dynamic_cast<TDatabases*>(owner->Components(i))) return databases;
  return nullptr;
}

}  // namespace tarvel
