/*
 * Checks ReplaceRootMarker against a table of lines, roots and expected results.
 */
#include <gtest/gtest.h>

#include "db/root_marker.h"

namespace tarvel::testing {
namespace {

TEST(RootMarker, EveryMarkerInAnyCaseBecomesTheRootWithoutItsTrailingSlash) {
  // The marker needs no word end: "$rooted" with root "/r/" gives "/r" plus "ed". Inserted text is
  // not searched again, so "/a$root/" gives "/a$root", and the root "/" leaves nothing.
  struct Case {
    std::string_view line, root, result;
  } cases[] = {
      {"Database=$root/data/shop.db", "/srv/tarvel/", "Database=/srv/tarvel/data/shop.db"},
      {"A=$ROOT;B=$Root", "/srv/", "A=/srv;B=/srv"},
      {"Database=$root/data", "/srv/tarvel", "Database=/srv/tarvel/data"},
      {"Database=$rooted", "/r/", "Database=/red"},
      {"$roo$root", "/r/", "$roo/r"},
      {"no marker", "/r/", "no marker"},
      {"X=$root", "/a$root/", "X=/a$root"},
      {"X=$root", "/", "X="},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceRootMarker(c.line, c.root), c.result) << c.line;
}

}  // namespace
}  // namespace tarvel::testing
