// A test extension library loaded for real: its exports drive the broker,
// and unloading it destroys every instance it built.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>

#include "framework/core_contract/entry_points.h"
#include "rtl/platform/dynlib.h"
#include "tests/framework/test_modules.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {
namespace {

struct Call {
  int32_t status;
  std::string body;
};

// Runs one request through the library's exported procedure, with records that live only for this
// call; the result is copied out. An empty param adds no parameter at all.
Call Dispatch(TKxExtensionProc proc, TIdHTTPServer& server, const std::string& param) {
  TIdHTTPRequestInfo request;
  request.Server = &server;
  if (!param.empty()) request.Params.Add(param);
  TIdHTTPResponseInfo response;
  proc(nullptr, &request, &response);
  return {response.ResponseNo, response.ContentText};
}

TEST(ExtensionExports, LimitFromTheCoreAndDestroyOnUnload) {
  std::string destroyLog = ::testing::TempDir() + "destroyed.txt";
  // The extension appends to this file, so lines left by an earlier run would spoil the comparison
  // at the end.
  std::remove(destroyLog.c_str());
  setenv("TARVEL_TEST_DESTROY_LOG", destroyLog.c_str(), 1);
  {
    // Declared first in the block and so destroyed last: the gates, the futures and the server are
    // gone before the library is unloaded.
    DynLib library(TestModule("TestEchoExtension"));
    auto proc = library.Function<TKxExtensionProc>("KxExtensionProc");
    auto setMax = library.Function<TSetMaxConnections>("SetMaxConnections");
    TIdHTTPServer server;
    std::vector<std::string> logged;
    std::mutex logLock;
    server.OnLog = [&](const std::string& text, int32_t) {
      std::lock_guard<std::mutex> hold(logLock);
      logged.push_back(text);
    };

    setMax(2);
    Gate first, second;
    auto a = std::async(std::launch::async, [&] { return Dispatch(proc, server, first.Param()); });
    first.WaitEntered();
    auto b = std::async(std::launch::async, [&] { return Dispatch(proc, server, second.Param()); });
    second.WaitEntered();
    // Both allowed instances are held at their gates, so this third request must be refused.
    Call refused = Dispatch(proc, server, "");
    first.Open();
    second.Open();
    EXPECT_EQ(a.get().body, "OracleMainModule");
    EXPECT_EQ(b.get().body, "OracleMainModule_1");
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.body, "Error while server module executed");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Too many active connections");
    EXPECT_EQ(Dispatch(proc, server, "").status, 201);
  }
  std::ifstream in(destroyLog);
  std::stringstream names;
  names << in.rdbuf();
  // The instance built second is destroyed first. The file is read after the block because the
  // names are written during unloading.
  EXPECT_EQ(names.str(), "OracleMainModule_1\nOracleMainModule\n");
  // The variable has to stay set until the library is gone, since each instance looks it up while
  // being destroyed.
  unsetenv("TARVEL_TEST_DESTROY_LOG");
}

}  // namespace
}  // namespace tarvel::testing
