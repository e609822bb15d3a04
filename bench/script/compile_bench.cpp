// Time to compile a 100 KB script page (HTML with script blocks), the work
// the script page extension does for every request.
#include <benchmark/benchmark.h>

#include <string>

#include "script/engine/web_script.h"

namespace {

// One section of a product page: a heading, a table filled by a loop,
// conditions, assignments, calls and printed expressions.
std::string Section(int n) {
  const std::string k = std::to_string(n);
  // The row count is k mod 7 + 3, so it runs from 3 to 9. Section 1 gets 4 rows with prices 14,
  // 27, 40 and 53: only the last takes the "high" branch, and the total is 134, yet a count of 4
  // sends it to the "Small section" branch.
  return "<h2>Section " + k + "</h2>\r\n"
         "<% total" + k + " := 0;\r\n"
         "   count" + k + " := " + k + " mod 7 + 3;\r\n"
         "   title" + k + " := 'Items of section ' + '" + k + "'; %>\r\n"
         "<p class=\"intro\"><%= title" + k + " %> &mdash; <%= count" + k + " * 2 %> rows</p>\r\n"
         "<table>\r\n"
         "<% for i := 1 to count" + k + " do begin\r\n"
         "     price := (i * 13 + " + k + ") mod 100;\r\n"
         "     total" + k + " := total" + k + " + price;\r\n"
         "     if price > 50 then begin %>\r\n"
         "  <tr class=\"high\"><td><%= i %></td><td><%= price %></td></tr>\r\n"
         "<%   end else begin %>\r\n"
         "  <tr><td><%= i %></td><td><%= price %> (low)</td></tr>\r\n"
         "<%   end\r\n"
         "   end; %>\r\n"
         "</table>\r\n"
         "<% if (total" + k + " > 100) and not (count" + k + " = 4) then\r\n"
         "     SendLn('<p>Total: ', total" + k + ", '</p>')\r\n"
         "   else\r\n"
         "     Send('<p>Small section</p>');\r\n"
         "   n := 0;\r\n"
         "   while n < 3 do inc(n); { a comment }\r\n"
         "   repeat dec(n) until n <= 0 // another comment\r\n"
         "%>\r\n";
}

// Adds whole sections until the page is at least size bytes long, so it overshoots by up to one
// section plus the closing tags. Numbering from 1 gives each section its own total, count and
// title variables.
std::string Page(size_t size) {
  std::string page = "<html><head><title>Catalogue</title></head><body>\r\n";
  for (int n = 1; page.size() < size; ++n) page += Section(n);
  return page + "</body></html>\r\n";
}

void BM_Compile100KBPage(benchmark::State& state) {
  const std::string page = Page(100 * 1024);
  // Built once, outside the timed loop, so constructing the engine is not part of the measured
  // time.
  tarvel::TWebScript engine;
  engine.SetMode(tarvel::tmHtmlASP);
  for (auto _ : state) {
    engine.SetText(page);
    engine.Compile();
    // SkipWithError marks the run as failed but does not leave the loop, hence the break.
    if (engine.Msgs().HasErrors()) {
      state.SkipWithError(engine.Msgs().Items(0).FormattedText().c_str());
      break;
    }
  }
  // Uses the real page length, which is above the 100 KB asked for.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
  state.counters["page_bytes"] = double(page.size());
}
BENCHMARK(BM_Compile100KBPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
