// Checks that both lookup extensions must pass against the tables of
// tests/db/data/lookup.sql, whatever database serves them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/db/support/lookup_extension.h"
#include "tests/db/support/postgres_server.h"

namespace tarvel::testing {

// A lookup extension over the shop database (data/shop.db below its
// server root, also the data source "shop"), configured with Config.
class ShopLookupTest : public ::testing::Test {
protected:
  ShopLookupTest(const std::string& ModuleName, std::string_view Config)
      : Extension(ModuleName), FConfig(Config) {}
  void SetUp() override;

  LookupExtension Extension;

private:
  std::string FConfig;
};

// T, D and I of one request.
struct TLookupNames {
  std::string T, D, I;
};

std::vector<std::string> LookupParams(const TLookupNames& Names);

// Names a client might send to change the statement: quotes, blanks,
// comments, statement separators, expressions, other tables, non-ASCII
// letters, control characters and over-long names. Each must be refused
// before any statement is sent. Names that are plain identifiers in one
// dialect only (e.g. with "#") are not in this list.
std::vector<TLookupNames> HostileNames();

// Found rows, parameter names in either case, null columns, repeated keys,
// keys holding quotes and percent signs, a missing column. Extends nothing
// about rows that do not match: the two extensions differ there.
void CheckMatchingLookups(const LookupExtension& Extension);

// Every hostile name answered 404 with the loaded body and nothing logged.
void CheckHostileNamesRefused(const LookupExtension& Extension);

// Many threads at once, each request on its own module instance.
void CheckConcurrentLookups(const LookupExtension& Extension);

// On one module instance: a request under Failing gets 404 and nothing
// logged; once the file holds Working, the next request connects and
// finds ABC; after that the open connection serves whatever the file says.
void CheckConfigurationReadUntilConnected(const LookupExtension& Extension,
                                          std::string_view Failing, std::string_view Working);

// A configuration file that exists but cannot be opened: 500 through the
// broker, with the file error's message logged.
void CheckUnreadableConfigurationIs500(const LookupExtension& Extension);

// Every hostile name refused with not one statement reaching Server's log.
void CheckHostileNamesNeverReachTheServer(const LookupExtension& Extension,
                                          const PostgresServer& Server);

}  // namespace tarvel::testing
