// The request filter loaded for real and driven through its exports.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <set>
#include <sstream>

#include "framework/core_contract/entry_points.h"
#include "framework/core_contract/records.h"
#include "rtl/exception.h"
#include "rtl/platform/dynlib.h"
#include "tests/framework/test_modules.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {

// The filter's handler cannot block, so this test holds a request inside it
// by interposing the one record operation the handler calls for an
// anonymous request: this executable exports its own SetContentText, which
// the dynamic linker prefers over the runtime's, and which waits at the
// gate named here before doing the real work.
std::atomic<Gate*> HeldResponse{nullptr};

}  // namespace tarvel::testing

void tarvel::TIdHTTPResponseInfo::SetContentText(std::string Text) {
  if (testing::Gate* gate = testing::HeldResponse.exchange(nullptr)) gate->Enter();
  ContentText = std::move(Text);
  ContentLength = static_cast<int32_t>(ContentText.size());
}

namespace tarvel::testing {
namespace {

class TrvNoid : public ::testing::Test {
protected:
  void SetUp() override {
    Library = DynLib(BuiltModule("TrvNoid"));
    Proc = Library.Function<TKxExtensionProc>("KxExtensionProc");
    SetMax = Library.Function<TSetMaxConnections>("SetMaxConnections");
    Server.OnLog = [this](const std::string& text, int32_t) { Logged.push_back(text); };
    Request.Server = &Server;
    Response.ContentType = "text/html";
    Response.SetContentText("<p>secret</p>");
  }

  DynLib Library;
  TKxExtensionProc Proc = nullptr;
  TSetMaxConnections SetMax = nullptr;
  TIdHTTPServer Server;
  std::vector<std::string> Logged;
  TIdHTTPRequestInfo Request;
  TIdHTTPResponseInfo Response;
};

TEST_F(TrvNoid, IdentifiedRequestPassesUntouched) {
  Request.Identity = "demo";
  Proc(nullptr, &Request, &Response);
  EXPECT_EQ(Response.ResponseNo, 200);
  EXPECT_EQ(Response.ResponseText, "OK");
  EXPECT_EQ(Response.ContentType, "text/html");
  EXPECT_EQ(Response.ContentText, "<p>secret</p>");
  EXPECT_EQ(Response.ContentLength, 13);
  EXPECT_TRUE(Logged.empty());
}

TEST_F(TrvNoid, AnonymousRequestIsForbiddenWithAnEmptyBody) {
  Proc(nullptr, &Request, &Response);
  EXPECT_EQ(Response.ResponseNo, 403);
  EXPECT_EQ(Response.ResponseText, "Forbidden");
  EXPECT_EQ(Response.ContentText, "");
  EXPECT_EQ(Response.ContentLength, 0);
  EXPECT_EQ(Response.ContentType, "text/html");
}

TEST_F(TrvNoid, ConcurrentCallFailsOutWhenTheLimitIsReached) {
  SetMax(1);
  Gate gate;
  HeldResponse = &gate;
  TIdHTTPRequestInfo heldRequest;
  heldRequest.Server = &Server;
  TIdHTTPResponseInfo heldResponse;
  auto held = std::async(std::launch::async, [&] { Proc(nullptr, &heldRequest, &heldResponse); });
  gate.WaitEntered();
  HeldResponse = nullptr;
  try {
    Proc(nullptr, &Request, &Response);
    ADD_FAILURE() << "second call did not fail";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Too many active connections");
  }
  gate.Open();
  held.get();
  EXPECT_EQ(heldResponse.ResponseNo, 403);
  // Nothing was set in the refused response and nothing was logged.
  EXPECT_EQ(Response.ResponseNo, 200);
  EXPECT_EQ(Response.ContentText, "<p>secret</p>");
  EXPECT_TRUE(Logged.empty());
  // The instance is back: the next call is served.
  Proc(nullptr, &Request, &Response);
  EXPECT_EQ(Response.ResponseNo, 403);
}

TEST(TrvNoidLibrary, ExportsOnlyTheTwoEntryPoints) {
  std::string command = "nm -D --defined-only '" + BuiltModule("TrvNoid") + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind >> name;
    symbols.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(symbols, (std::set<std::string>{"KxExtensionProc", "SetMaxConnections"}));
}

}  // namespace
}  // namespace tarvel::testing
