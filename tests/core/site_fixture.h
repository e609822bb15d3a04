// The site most server tests run against: a few plain files of known
// bytes, a folder with an index page for the probe extension, a private
// folder behind TrvNoid, relative and absolute links that lead in and out
// of the document root, a file outside it, and a password file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/core/core_server.h"
#include "tests/core/http_client.h"

namespace tarvel::testing {

inline constexpr const char* kSiteSections =
    "[Extensions]\n.probe=CoreProbe\n"
    "[Locations]\n/private/=TrvNoid\n/probe/=CoreProbe\n"
    "[MIME]\n.bin=application/x-probe-data\n"
    "[Users]\nUserFile=conf/users\n";

class SiteFixture : public ::testing::Test {
protected:
  void SetUp() override;

  // Starts the engine on the site with the site's sections plus Sections.
  void Serve(const std::string& ServerLines = "", const std::string& Sections = "");
  THttpClient Client() { return THttpClient(Server->Port()); }
  // Every byte value, so nothing is lost or changed on the way.
  static std::string AllBytes();

  TTempFolder Site;
  std::unique_ptr<TCoreServer> Server;
};

}  // namespace tarvel::testing
