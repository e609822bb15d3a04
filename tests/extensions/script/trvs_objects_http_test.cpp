// Page scripts with the object libraries (ObjectLibraries=1 in [trvs]),
// served by the real core engine over HTTP on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/core/core_server.h"
#include "tests/core/http_client.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {
namespace {

// Writes small script pages into a temporary site, requests them from a running server and
// compares the whole body. Each test calls Start first, because it creates the server that Serve
// needs and decides whether the object libraries are on. Many tests request several pages from the
// same server, so a later page also shows whether an earlier one left objects behind or damaged
// Page. A page that compiles ends with an extra CR LF, while a failed run keeps just the text sent
// before the failure.
class trvs_objects : public ::testing::Test {
protected:
  void Start(bool objectLibraries) {
    Site.Link("lib/trvs.so", BuiltModule("trvs"));
    Site.Write("htdocs/index.html", "");
    Server = std::make_unique<TCoreServer>(Site);
    const std::string sections =
        std::string("[Extensions]\n.trvs=trvs\n") + (objectLibraries ? "[trvs]\nObjectLibraries=1\n" : "");
    ASSERT_TRUE(Server->Run("DocumentRoot=htdocs", sections)) << Server->ErrorLog();
  }

  THttpReply Serve(const std::string& Name, const std::string& Page, const std::string& Query = "") {
    Site.Write("htdocs/" + Name, Page);
    return THttpClient(Server->Port()).Get("/" + Name + Query);
  }

  TTempFolder Site;
  // Declared after Site, so it is destroyed first, while the folder it was started on still
  // exists.
  std::unique_ptr<TCoreServer> Server;
};

// Sends the name Box, the tag 7, the count 1 while the component lives and 0 after Free, which
// together read Box710. The search for 'box' also shows that case is ignored. A component left by
// an earlier page would raise both counts.
constexpr const char* kComponentPage =
    "<% c := TComponent.Create(Page); Name(c, 'Box'); Tag(c, 7); f := FindComponent(Page, 'box');"
    "Send(Name(f), Tag(f), ComponentCount(Page)); Free(c); Send(ComponentCount(Page)) %>";

TEST_F(trvs_objects, APageCreatesFindsAndFreesAComponent) {
  Start(true);
  for (int i = 0; i < 3; ++i) {
    THttpReply r = Serve("box.trvs", kComponentPage);
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "Box710\r\n");
  }
  // Left to the end of the run: released then, so the next page starts empty.
  EXPECT_EQ(Serve("left.trvs", "<% c := TComponent.Create(Page); Send(ComponentCount(Page)) %>").Body, "1\r\n");
  EXPECT_EQ(Serve("count.trvs", "<%= ComponentCount(Page) %>").Body, "0\r\n");
}

TEST_F(trvs_objects, WhatServesThePageCannotBeFreedOrRenamed) {
  Start(true);
  // Each change is a run-time failure, not a compile error: 'a' has been sent by then, and 'b'
  // never follows.
  for (const char* change : {"Free(Page)", "Destroy(Page)", "Name(Page, 'Other')", "Free(TComponent)"}) {
    THttpReply r = Serve("change.trvs", std::string("<% Send('a'); ") + change + "; Send('b') %>");
    EXPECT_EQ(r.Status, 200) << change;
    EXPECT_EQ(r.Body, "a") << change << ": the run stops at the refused call";
  }
  EXPECT_EQ(Serve("after.trvs", kComponentPage).Body, "Box710\r\n");
  EXPECT_EQ(Serve("name.trvs", "<%= Name(Page) %>").Body, "Page\r\n");
  // A page that points its variable elsewhere does not take Page away from
  // the pages after it.
  EXPECT_EQ(Serve("move.trvs", "<% Page := TComponent.Create(Page); Name(Page, 'Elsewhere') %>").Status, 200);
  EXPECT_EQ(Serve("again.trvs", kComponentPage).Body, "Box710\r\n");
}

TEST_F(trvs_objects, WithoutTheKeyPagesSeeNoObjectFunctions) {
  Start(false);
  THttpReply r = Serve("box.trvs", kComponentPage);
  EXPECT_EQ(r.Status, 200);
  // No CR LF is added here, unlike after a page that ran.
  EXPECT_EQ(r.Body, kComponentPage) << "a page that does not compile comes back as it was";
}

TEST_F(trvs_objects, ForgedHandlesInParametersAreNoObjects) {
  Start(true);
  // The run that made this handle has ended, so its component is already released. The reply is
  // the handle followed by CR LF, which is cut off before the number goes into the query.
  const std::string released = Serve("make.trvs", "<% c := TComponent.Create(Page); Send(c) %>").Body;
  const std::string page = "<% Send('['); h := StrToInt(GetParam('h')); Send(Name(h)); Send(']') %>";
  for (const std::string& forged :
       {released.substr(0, released.find('\r')), std::string("1073741824"), std::string("2147483647")}) {
    THttpReply r = Serve("forged.trvs", page, "?h=" + forged);
    EXPECT_EQ(r.Status, 200) << forged;
    EXPECT_EQ(r.Body, "[") << forged;
  }
  EXPECT_EQ(Serve("after.trvs", kComponentPage).Body, "Box710\r\n");
}

TEST_F(trvs_objects, APageSortsAParameterWithAStringList) {
  Start(true);
  const std::string page =
      "<% L := TStringList.Create; L.CommaText := GetParam('items'); L.Sorted := true; Send(L.CommaText) %>";
  EXPECT_EQ(Serve("sort.trvs", page, "?items=pear,apple,fig").Body, "apple,fig,pear\r\n");
  // The parameter decodes to "b a",c,a and sorts to a, b a, c. The item with the space is one item
  // and gets its quotes back when the list is read as text.
  EXPECT_EQ(Serve("sort.trvs", page, "?items=%22b%20a%22,c,a").Body, "a,\"b a\",c\r\n") << "quoted items";
  EXPECT_EQ(Serve("sort.trvs", page).Body, "\r\n");
}

TEST_F(trvs_objects, APageLooksUpNamedItemsByName) {
  Start(true);
  const std::string page =
      "<% C := TCollection.Create(TNamedItem); x := C.Add; x.Name := 'alpha'; x := C.Add; x.Name := 'beta';"
      "Send('['); Send(C.Items(GetParam('n')).Index); Send(']') %>";
  // Positions count from 0 and case is ignored, so BETA finds beta, the second item, at 1.
  EXPECT_EQ(Serve("named.trvs", page, "?n=BETA").Body, "[1]\r\n");
  THttpReply absent = Serve("named.trvs", page, "?n=gamma");
  EXPECT_EQ(absent.Status, 200);
  EXPECT_EQ(absent.Body, "[") << "the run stops at the position error";
  EXPECT_EQ(Serve("named.trvs", page, "?n=alpha").Body, "[0]\r\n") << "the next page is served as before";
}

}  // namespace
}  // namespace tarvel::testing
