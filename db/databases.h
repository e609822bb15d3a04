// The data sources a site names for its scripts' queries: the lines
// name=<ODBC connection string> of [Databases] in conf/httpd.conf, with
// "$root" standing for the server's folder, and one connection to each,
// made on first use. Scripts name a data source; they never see its
// connection string.
//
// Each dispatch module instance holds its own TDatabases, so a connection
// serves one request at a time and is never shared between threads.
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>

#include "db/odbc_connection.h"
#include "rtl/component.h"

namespace tarvel {

class TDatabases : public TComponent {
public:
  using TComponent::TComponent;

  // Replaces the data sources with those of [Databases] in the
  // configuration file below ServerRoot (which ends with "/"), dropping
  // every connection. Raises the reader's error for an unreadable file.
  void LoadFromConfig(const std::string& ServerRoot);
  // Adds or replaces one data source.
  void Define(const std::string& Name, const std::string& ConnectString);
  bool Defines(const std::string& Name) const;

  // The connection to Name, connected on first use and again after its
  // link was lost. Raises EDatabaseError for a name not defined or a
  // failed connect, never showing the connection string.
  odbc::TConnection& Connection(const std::string& Name);
  // After a statement on Name's connection failed: a lost link is dropped
  // so that the next use connects again.
  void StatementFailed(const std::string& Name, const std::exception& Failure);

  // The data sources that serve Component: the first TDatabases among the
  // components of its owner, of its owner's owner, and so on; null if none.
  static TDatabases* For(const TComponent* Component);

  std::string ClassName() const override { return "TDatabases"; }

private:
  odbc::TEnvironment FEnvironment;
  std::map<std::string, std::string> FSources;  // by upper-case name
  std::map<std::string, std::unique_ptr<odbc::TConnection>> FConnections;  // by upper-case name
};

}  // namespace tarvel
