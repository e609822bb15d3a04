// Compiled pages run again must answer exactly as pages compiled anew: one
// random walk over a changing site (pages and include files rewritten
// between requests, constants, sessions, run-time and compile errors) is
// served with reuse on and replayed with it off, answer by answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/core/core_server.h"
#include "tests/core/http_client.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {
namespace {

struct TPage {
  std::string Name;
  std::vector<std::string> Variants;  // texts; "$INC" stands for the include folder
};

struct TStep {
  int Rewrite = -1;   // index into the files, or -1
  int Variant = 0;    // the text chosen; one past the last deletes the file
  int Page = 0;       // the page requested
  std::string Query;
};

std::string Expand(std::string text, const std::string& includes) {
  for (size_t at; (at = text.find("$INC")) != std::string::npos;) text.replace(at, 4, includes);
  return text;
}

// Same-size variants sit side by side, so that a rewrite keeps the size.
std::vector<TPage> Site() {
  return {
      {"htdocs/fold.trvs",
       {"<p><% const c = 6 * 7; x := c + 1 %><%= x %></p>", "<p><% const c = 6 * 8; x := c + 1 %><%= x %></p>",
        "<p><% const c = 'a' + 'b'; %><%= c + c %></p>"}},
      {"htdocs/inc.trvs", {"<% {$I '$INC/a'} %><%= 'after' %>", "<% {$I '$INC/a'} {$I '$INC/b'} %><%= k %>"}},
      {"htdocs/param.trvs",
       {"<% const p = GetParam('v'); %>[<%= p %>]", "<% const p = GetParam('v') + '!'; %>[<%= p %>]"}},
      {"htdocs/count.trvs",
       {"<% n := GetSessionVar('n'); if n = '' then n := '0'; n := IntToStr(StrToInt(n) + 1); "
        "SetSessionVar('n', n) %>visits <%= n %>"}},
      {"htdocs/fresh.trvs", {"<% if Type(v) = 129 then Send('fresh') else Send(v); v := GetParam('v') %>"}},
      {"htdocs/fail.trvs",
       {"before<% Send(10 div StrToInt(GetParam('d'))) %>after", "before<% const z = 1 div 0 %>after",
        "<% if then %>"}},
      {"htdocs/const.trvs", {"<% {$I '$INC/b'} %><%= k * 2 %>", "<% {$I '$INC/b'} const m = k + 1 %><%= m %>"}},
      {"inc/a.vuz",
       {"<b>A1</b><% y := 1 %>", "<b>A2</b><% y := 2 %>", "<b>A3</b><% {$I '$INC/b'} %>", "<b>A4</b><% y := %>"}},
      {"inc/b.vuz", {"<% const k = 11; %>", "<% const k = 22; %>", "<% const k = 'x'; %>", "<% const k = ; %>"}},
  };
}

class trvs_reuse_http : public ::testing::Test {
protected:
  void SetUp() override {
    Folder.Link("lib/trvs.so", BuiltModule("trvs"));
    Folder.Write("htdocs/index.html", "");
  }

  // Serves the walk on a server of its own; one answer per step.
  std::vector<std::string> Serve(const std::vector<TStep>& steps, int compiledPages) {
    const std::vector<TPage> site = Site();
    for (const TPage& p : site) WriteFile(p, 0);
    TCoreServer server(Folder);
    EXPECT_TRUE(server.Run("DocumentRoot=htdocs\n", "[Extensions]\n.trvs=trvs\n[trvs]\nObjectLibraries=1\nTimeout=30\nCompiledPages=" +
                                                         std::to_string(compiledPages) + "\n"))
        << server.ErrorLog();
    THttpClient browser(server.Port());
    browser.KeepCookies();
    std::vector<std::string> answers;
    for (const TStep& s : steps) {
      if (s.Rewrite >= 0) WriteFile(site[size_t(s.Rewrite)], s.Variant);
      const std::string target = "/" + site[size_t(s.Page)].Name.substr(7) + s.Query;
      THttpReply r = browser.Get(target);
      answers.push_back(target + " " + std::to_string(r.Status) + " " + r.Header("content-type") + "\n" + r.Body);
    }
    return answers;
  }

  void WriteFile(const TPage& page, int variant) {
    if (variant == int(page.Variants.size())) {
      std::filesystem::remove(Folder.Path() + page.Name);
      return;
    }
    Folder.Write(page.Name, Expand(page.Variants[size_t(variant)], Folder.Path() + "inc"));
  }

  TTempFolder Folder;
};

std::vector<TStep> RandomWalk(unsigned seed, int count) {
  const std::vector<TPage> site = Site();
  const std::vector<std::string> queries = {"", "?v=1", "?v=abc&d=2", "?d=0", "?d=5&v="};
  std::mt19937 random(seed);
  auto below = [&](size_t n) { return int(random() % n); };
  int pages = 0;
  while (site[size_t(pages)].Name.starts_with("htdocs/")) ++pages;
  std::vector<TStep> steps(static_cast<size_t>(count));
  for (TStep& s : steps) {
    if (below(3) == 0) {
      s.Rewrite = below(site.size());
      // Pages are never deleted; include files now and then.
      s.Variant = below(site[size_t(s.Rewrite)].Variants.size() + (s.Rewrite >= pages ? 1 : 0));
    }
    s.Page = below(size_t(pages));
    s.Query = queries[size_t(below(queries.size()))];
  }
  return steps;
}

TEST_F(trvs_reuse_http, ReusedPagesAnswerAsPagesCompiledAnew) {
  const std::vector<TStep> steps = RandomWalk(17, 400);
  const std::vector<std::string> reused = Serve(steps, 8);
  const std::vector<std::string> fresh = Serve(steps, 0);
  ASSERT_EQ(reused.size(), fresh.size());
  for (size_t i = 0; i < steps.size(); ++i) ASSERT_EQ(reused[i], fresh[i]) << "step " << i;
  // The walk reaches every kind of answer it is meant to compare.
  auto some = [&](const std::string& text) {
    return std::any_of(fresh.begin(), fresh.end(), [&](const std::string& a) { return a.find(text) != a.npos; });
  };
  for (const char* text : {"<b>A3</b>", "visits 3", "fresh", "before", "[abc]", "{$I", "<p>43</p>", "44"})
    EXPECT_TRUE(some(text)) << text;
}

}  // namespace
}  // namespace tarvel::testing
