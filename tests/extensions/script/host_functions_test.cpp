// The five host functions on an engine, reading request records made here.
#include <gtest/gtest.h>

#include <string>

#include "extensions/script/host_functions.h"
#include "script/engine/web_script.h"

namespace tarvel {
namespace {

// Runs short script texts on one engine and compares their output, with plain records standing in
// for a live request. SetUp ties the host functions to Current, and a test then alters Session,
// Request or Current.Request to choose what the script sees. Run gives the output, or "!" when the
// text does not compile or the run fails.
class trvs_host : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterHostFunctions(Engine, Current);
    Request.Params.SetText("name=Ann\nname=Bob\n12=twelve\n");
    Request.Session = &Session;
    Request.ServerRoot = "/srv/tarvel/";
    Request.DocumentRoot = "/srv/tarvel/htdocs";
    Current.Request = &Request;
  }

  std::string Run(const std::string& text) {
    Engine.SetText(text);
    Engine.Compile();
    if (Engine.Msgs().HasErrors() || !Engine.Execute()) return "!";
    return Engine.GetOutput(0);
  }

  TWebScript Engine;
  TtrvCurrentRequest Current;
  TIdHTTPRequestInfo Request;
  TIdHTTPSession Session;
};

TEST_F(trvs_host, ParametersByNameWithoutRegardToCase) {
  EXPECT_EQ(Run("Send(GetParam('name'), '|', GetParam('NAME'), '|', GetParam('none'), '|', GetParam('12'))"),
            "Ann|Ann||twelve");
}

TEST_F(trvs_host, SessionVariablesFollowTheWritingRule) {
  Session.Content().SetText("a=1\nb=2\na=3\n");
  EXPECT_EQ(Run("SetSessionVar('A', 'one'); SetSessionVar('c', '4'); SetSessionVar('b', '');"
                "Send(GetSessionVar('a'), '|', GetSessionVar('b'), '|', GetSessionVar('C'))"),
            "one||4");
  // Writing 'A' replaces the first matching line, name included, so a=1 becomes A=one while the
  // later a=3 stays. The empty value removes b=2, and c is appended.
  EXPECT_EQ(Session.Content().Text(), "A=one\na=3\nc=4\n");
}

TEST_F(trvs_host, FoldersComeFromTheRequest) {
  EXPECT_EQ(Run("Send(GetServerRoot, '|', GetDocRoot)"), "/srv/tarvel/|/srv/tarvel/htdocs");
}

// Between requests, or for a request without a session, every read gives
// empty text and a write goes nowhere.
TEST_F(trvs_host, NoRequestOrSessionGivesEmptyText) {
  Request.Session = nullptr;
  EXPECT_EQ(Run("SetSessionVar('a', 'x'); Send('[', GetSessionVar('a'), ']')"), "[]");
  // Cleared without registering again: the functions look at Current when they are called.
  Current.Request = nullptr;
  EXPECT_EQ(Run("Send('[', GetParam('name'), GetServerRoot, GetDocRoot, ']')"), "[]");
}

}  // namespace
}  // namespace tarvel
