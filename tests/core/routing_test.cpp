/*
 * Checks how a request path is mapped to a library and to a content type. The router is built from
 * location and suffix pairs and asked by path; a location it returns can also cut its own prefix
 * off the path. The type table takes configured pairs that go before its built-in ones. No server
 * is started.
 */
#include <gtest/gtest.h>

#include "core/mime_types.h"
#include "core/request_router.h"

namespace tarvel {
namespace {

TEST(core_Routing, TheLongestLocationWinsAndSuffixesIgnoreCase) {
  TRequestRouter router({{"/a/", "Short"}, {"/a/b/", "Long"}, {"/x", "Bare"}},
                        {{".trvs", "trvs"}, {".tpl", "TRVTags"}});
  EXPECT_EQ(router.ByLocation("/a/b/c").Library, "Long");
  EXPECT_EQ(router.ByLocation("/a/c").Library, "Short");
  // "/a" is shorter than "/a/" and so matches nothing, whereas "/x" has no closing slash and also
  // takes "/xyz".
  EXPECT_EQ(router.ByLocation("/a").Library, "");
  EXPECT_EQ(router.ByLocation("/xyz").Library, "Bare");
  EXPECT_EQ(router.ByLocation("/A/b/").Library, "") << "locations are case-sensitive, like paths";
  EXPECT_EQ(router.BySuffix("/p/page.TRVS"), "trvs");
  EXPECT_EQ(router.BySuffix("/p/page.tpl"), "TRVTags");
  // Only the end of the last path segment counts, not a folder's suffix.
  EXPECT_EQ(router.BySuffix("/p.tpl/page"), "");
  EXPECT_EQ(router.BySuffix("/p/page.tpl.bak"), "");
}

TEST(core_Routing, ALocationSeesThePathBelowItsPrefix) {
  TRequestRouter router({{"/lookup/", "trvODBC"}, {"/x", "Bare"}}, {});
  struct Case {
    const char* document;
    const char* below;
  };
  const Case cases[] = {
      {"/lookup/abc/", "/abc/"}, {"/lookup/", "/"}, {"/lookup/a/b", "/a/b"},
      {"/xyz", "/yz"},           {"/x/y", "/y"},    {"/x", "/"},
  };
  // The result starts with one slash either way: "/xyz" below "/x" gives "/yz", and "/lookup/"
  // itself gives "/".
  for (const Case& c : cases) EXPECT_EQ(router.ByLocation(c.document).DocumentBelow(c.document), c.below) << c.document;
}

TEST(core_Routing, ContentTypesComeFromTheTableAndTheMimeSection) {
  TMimeTypes types({{".trvs", "text/x-overridden"}, {".foo", "application/x-foo"}});
  EXPECT_EQ(types.Lookup("/x/index.HTML"), "text/html");
  EXPECT_EQ(types.Lookup("/x/page.tpl"), "text/html");
  EXPECT_EQ(types.Lookup("/x/page.trvs"), "text/x-overridden");
  EXPECT_EQ(types.Lookup("/x/a.foo"), "application/x-foo");
  EXPECT_EQ(types.Lookup("/x/unknown.qqq"), "application/octet-stream");
  EXPECT_EQ(types.Lookup("/x.css/noext"), "application/octet-stream");
  // Without configured pairs the built-in type shows, which the entry above had replaced.
  EXPECT_EQ(TMimeTypes().Lookup("/page.trvs"), "application/trvs");
}

}  // namespace
}  // namespace tarvel
