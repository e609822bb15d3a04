// The broker and module pool, driven directly with real threads: every
// outcome of one request, the limit, and the order instances are reused in.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "tests/framework/test_modules.h"

namespace tarvel::testing {
namespace {

class Broker : public ::testing::Test {
protected:
  struct Outcome {
    int32_t status;
    std::string text;
    std::string body;
  };

  // Each call has its own request and response records, so several threads can call it at once.
  // The default body plays the part of content already loaded, which shows whether the broker
  // replaced or kept it. The thread argument may be null here because the test modules do not use
  // it.
  Outcome Request(std::initializer_list<std::string> params = {}, std::string body = "file body") {
    TIdHTTPRequestInfo request;
    request.Server = &Server;
    for (const std::string& p : params) request.Params.Add(p);
    TIdHTTPResponseInfo response;
    response.SetContentText(std::move(body));
    Application.HandleRequest(nullptr, &request, &response);
    return {response.ResponseNo, response.ResponseText, response.ContentText};
  }

  // Returns a copy made under the lock, so a test can examine the entries while request threads go
  // on logging.
  std::vector<std::pair<std::string, int32_t>> Logged() {
    std::lock_guard<std::mutex> hold(LogLock);
    return Log;
  }

  void SetUp() override {
    Server.OnLog = [this](const std::string& text, int32_t level) {
      std::lock_guard<std::mutex> hold(LogLock);
      Log.emplace_back(text, level);
    };
  }

  TIdHTTPServer Server;
  std::mutex LogLock;
  std::vector<std::pair<std::string, int32_t>> Log;
  // Declared last and therefore destroyed first, while Server and the log behind its handler still
  // exist.
  TMatrixApplication Application;
};

// A new response starts at 200, so 201 proves that the handler's own status was kept. One
// component after three requests shows that the instance went back to the pool each time.
TEST_F(Broker, HandlerOutcomeStandsAndOneInstanceServesSequentialRequests) {
  Application.RegisterModuleClass(ComponentClass<TEchoModule>());
  for (int i = 0; i < 3; ++i) {
    Outcome o = Request();
    EXPECT_EQ(o.status, 201);
    EXPECT_EQ(o.text, "Created");
    EXPECT_EQ(o.body, "OracleMainModule");
  }
  EXPECT_EQ(Application.ComponentCount(), 1);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(Broker, FailuresBecome500WithTheFixedBodyAndALogEntry) {
  // A data module that is not a TKxMatrixModule: it can be registered and built, but it cannot
  // dispatch.
  struct NotADispatcher : TDataModule {
    explicit NotADispatcher(TComponent* o) : TDataModule(o, "Plain") {}
  };
  struct Row {
    const char* situation;
    TComponentClass moduleClass;
    std::initializer_list<std::string> params;
    const char* body;
    const char* logged;
  };
  const Row rows[] = {
      {"no class", nullptr, {}, "Error while server module executed", "No TARVEL Modules registered"},
      {"not a dispatcher", ComponentClass<NotADispatcher>(), {}, "Error while server module executed",
       "No Dispatcher Component found"},
      {"handler raises", ComponentClass<TEchoModule>(), {"action=throw"},
       "Error while server module executed", "boom in OracleMainModule"},
  };
  for (const Row& row : rows) {
    // No lock is needed, since the requests in this test run on the test's own thread.
    Log.clear();
    // Each row needs a new broker, because a broker accepts a single module class.
    TMatrixApplication broker;
    if (row.moduleClass) broker.RegisterModuleClass(row.moduleClass);
    TIdHTTPRequestInfo request;
    request.Server = &Server;
    for (const std::string& p : row.params) request.Params.Add(p);
    TIdHTTPResponseInfo response;
    response.SetContentText("file body");
    // The second pass uses the same records and the same broker, so a failure has to be repeatable
    // and be logged once per request.
    for (int repeat = 0; repeat < 2; ++repeat) {
      broker.HandleRequest(nullptr, &request, &response);
      EXPECT_EQ(response.ResponseNo, 500) << row.situation;
      EXPECT_EQ(response.ResponseText, "Internal Server Error") << row.situation;
      EXPECT_EQ(response.ContentText, row.body) << row.situation;
      // The length must follow the replaced body: 34 bytes for the error text, not the 9 of "file
      // body".
      EXPECT_EQ(response.ContentLength, static_cast<int32_t>(std::string(row.body).size()));
    }
    auto logged = Logged();
    ASSERT_EQ(logged.size(), 2u) << row.situation;
    EXPECT_EQ(logged[0].first, row.logged) << row.situation;
    EXPECT_EQ(logged[0].second, 7);
    // The same instance is reused after a failure, and it is back in the pool.
    EXPECT_LE(broker.ComponentCount(), 1) << row.situation;
    EXPECT_EQ(broker.ActiveCount(), 0) << row.situation;
  }
}

// A module class whose stored description assigns no OnDispatch handler.
class TSilentModule : public TKxMatrixModule {
public:
  explicit TSilentModule(TComponent* AOwner) : TKxMatrixModule(AOwner, "OracleMainModule") {}
};

// Unlike a pool failure or a raising handler, a missing handler leaves the loaded body in place.
// The held instance has the plain stored name, so the request gets the next one, with the suffix
// _1, and the log must name that one.
TEST_F(Broker, MissingHandlerGives500KeepsTheBodyAndNamesTheInstance) {
  Application.RegisterModuleClass(ComponentClass<TSilentModule>());
  // Two overlapping requests build two instances: hold the first one out
  // of the pool while the second request runs.
  TComponent* first = Application.AcquireModule();
  Outcome o = Request({}, "loaded page");
  Application.ReleaseModule(first);
  EXPECT_EQ(o.status, 500);
  EXPECT_EQ(o.text, "Internal Server Error");
  EXPECT_EQ(o.body, "loaded page");
  auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].first, "Dispatch event not assigned in module OracleMainModule_1");
  EXPECT_EQ(logged[0].second, 7);
}

TEST_F(Broker, LimitReachedWhileARequestRuns) {
  Application.RegisterModuleClass(ComponentClass<TEchoModule>());
  Application.SetMaxConnections(1);
  Gate gate;
  auto running = std::async(std::launch::async, [&] { return Request({gate.Param()}); });
  // The first request has to be inside its handler before the second starts. Otherwise the second
  // could take the only slot and the outcomes would be swapped.
  gate.WaitEntered();
  Outcome refused = Request();
  gate.Open();
  Outcome served = running.get();
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(refused.body, "Error while server module executed");
  EXPECT_EQ(served.status, 201);
  auto logged = Logged();
  // Both requests have ended by now, so the single entry belongs to the refused one.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].first, "Too many active connections");
  // Idle instances do not lift the limit, and the next request is served.
  EXPECT_EQ(Request().status, 201);
  EXPECT_EQ(Application.ComponentCount(), 1);
}

TEST_F(Broker, NoLimitAtZeroOrBelow) {
  Application.RegisterModuleClass(ComponentClass<TEchoModule>());
  for (int32_t limit : {0, -5}) {
    Application.SetMaxConnections(limit);
    constexpr int kRequests = 6;
    // The vector gets its full size at once and never grows, so the references captured by the
    // threads stay valid.
    std::vector<Gate> gates(kRequests);
    // Declared after the gates, so the futures are destroyed first; the destructor of a std::async
    // future waits for its thread, which may still be using a gate.
    std::vector<std::future<Outcome>> running;
    for (auto& gate : gates) running.push_back(std::async(std::launch::async, [&] { return Request({gate.Param()}); }));
    for (auto& gate : gates) gate.WaitEntered();
    // All six requests are held inside their handlers at this moment, which a limit in force would
    // have prevented.
    EXPECT_EQ(Application.ActiveCount(), kRequests);
    for (auto& gate : gates) gate.Open();
    // get() returns only after the request has finished, so all instances are idle again before
    // the next round starts.
    for (auto& r : running) EXPECT_EQ(r.get().status, 201);
  }
  // Instances only grow: the second round reused the six of the first.
  EXPECT_EQ(Application.ComponentCount(), 6);
  EXPECT_EQ(Application.FreeCount(), 6);
}

// Idle instances are handed out first in, first out. Here _1 is released before the plain one, so
// the queue is _1, plain. The next request takes _1 and puts it back at the end, and the one after
// takes the plain instance. A last-in, first-out pool would serve the plain one first.
TEST_F(Broker, LongestIdleInstanceIsReusedFirst) {
  Application.RegisterModuleClass(ComponentClass<TEchoModule>());
  Gate first, second;
  auto a = std::async(std::launch::async, [&] { return Request({first.Param()}); });
  first.WaitEntered();
  auto b = std::async(std::launch::async, [&] { return Request({second.Param()}); });
  second.WaitEntered();
  second.Open();  // the second instance becomes idle first
  // Waiting for this result before opening the other gate fixes the order in which the two become
  // idle.
  EXPECT_EQ(b.get().body, "OracleMainModule_1");
  first.Open();
  EXPECT_EQ(a.get().body, "OracleMainModule");
  EXPECT_EQ(Request().body, "OracleMainModule_1");
  EXPECT_EQ(Request().body, "OracleMainModule");
  EXPECT_EQ(Application.ComponentCount(), 2);
}

// Lowering the limit destroys nothing. With two lent out and a limit of 1 the request is refused;
// after both are released none is active, so the next is served although two instances exist.
TEST_F(Broker, LoweredLimitKeepsIdleInstancesAndAppliesAtNextAcquire) {
  Application.RegisterModuleClass(ComponentClass<TEchoModule>());
  TComponent* a = Application.AcquireModule();
  TComponent* b = Application.AcquireModule();
  Application.SetMaxConnections(1);
  EXPECT_EQ(Request().status, 500);  // two lent out, limit one
  Application.ReleaseModule(a);
  Application.ReleaseModule(b);
  EXPECT_EQ(Application.FreeCount(), 2);
  EXPECT_EQ(Request().status, 201);
}

TEST_F(Broker, SecondRegistrationIsRefused) {
  Application.RegisterModuleClass(ComponentClass<TEchoModule>());
  try {
    Application.RegisterModuleClass(ComponentClass<TSilentModule>());
    FAIL() << "second module class accepted";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Only One KxMatrix Module Allowed");
  }
}

// This variant catches less than the standard one. A pool failure, such as no class or the limit
// reached, leaves HandleRequest as an exception, with the response untouched and nothing logged. A
// raising handler still gives 500 and a log entry, but the body stays "page" instead of becoming
// the fixed error text.
TEST_F(Broker, RequestFilterVariantLetsPoolFailuresPassAndKeepsTheBody) {
  TMatrixApplication filter(TBrokerVariant::RequestFilter);
  TIdHTTPRequestInfo request;
  request.Server = &Server;
  TIdHTTPResponseInfo response;
  response.SetContentText("page");
  EXPECT_THROW(filter.HandleRequest(nullptr, &request, &response), Exception);  // no class
  EXPECT_EQ(response.ResponseNo, 200);
  EXPECT_TRUE(Logged().empty());

  filter.RegisterModuleClass(ComponentClass<TEchoModule>());
  request.Params.Add("action=throw");
  filter.HandleRequest(nullptr, &request, &response);
  EXPECT_EQ(response.ResponseNo, 500);
  EXPECT_EQ(response.ContentText, "page");
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].first, "boom in OracleMainModule");

  filter.SetMaxConnections(1);
  // This succeeds at limit 1 only because the instance whose handler raised was returned to the
  // pool. Holding it makes the next request hit the limit.
  TComponent* held = filter.AcquireModule();
  try {
    filter.HandleRequest(nullptr, &request, &response);
    FAIL() << "pool failure did not pass out";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Too many active connections");
  }
  filter.ReleaseModule(held);
}

}  // namespace
}  // namespace tarvel::testing
