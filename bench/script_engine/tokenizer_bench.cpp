// Tokenizer throughput on a 100 KB script page (HTML with script blocks)
// and on 100 KB of plain script code, in bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "script/engine/tokenizer.h"

namespace tarvel {
namespace {

constexpr size_t kPageSize = 100 * 1024;

// One block of a typical page: markup, a loop with arithmetic, strings,
// character codes, comments, member calls, and printed expressions.
constexpr const char* kPageBlock =
    "<tr class=\"row\">\r\n  <td>Order list</td>\r\n"
    "<% { totals of this block }\r\n"
    "  for i := 1 to 10 do begin\r\n"
    "    total := total + price[i] * 1.15; // running sum\r\n"
    "    if (total > 1000) and not Done then\r\n"
    "      Send('<b>big order</b> ', i, #13#10)\r\n"
    "    else\r\n"
    "      SendLn('item #', i, ': ''', Names[i], '''');\r\n"
    "    Rows.Item(i).Caption := 'Row ' + IntToStr(i);\r\n"
    "    count := count + $FF div 16 - Length(Names[i]);\r\n"
    "  end; %>\r\n"
    "  <td>Total: <%= total %></td><td><%= FormatFloat('0.00', total / 3.5e2) %></td>\r\n"
    "</tr>\r\n";

constexpr const char* kCodeBlock =
    "{ totals of this block }\r\n"
    "for i := 1 to 10 do begin\r\n"
    "  total := total + price[i] * 1.15; // running sum\r\n"
    "  if (total > 1000) and not Done then Send('big order ', i, #13#10)\r\n"
    "  else SendLn('item #', i, ': ''', Names[i], '''');\r\n"
    "  Rows.Item(i).Caption := 'Row ' + IntToStr(i);\r\n"
    "  count := count + $FF div 16 - Length(Names[i]);\r\n"
    "end;\r\n";

std::string Repeated(const char* block) {
  std::string text;
  while (text.size() < kPageSize) text += block;
  return text;
}

void Tokenize(benchmark::State& state, const std::string& text, TTokenizerMode mode) {
  int64_t tokens = 0;
  for (auto _ : state) {
    TMsgs msgs;
    TTokenizer tokenizer(text, "*MainModule*", msgs, mode);
    TToken token;
    while (tokenizer.ReadToken(token)) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["tokens/page"] = double(tokens) / double(state.iterations());
}

void BM_TokenizeScriptPage(benchmark::State& state) {
  static const std::string page = Repeated(kPageBlock);
  Tokenize(state, page, tmHtmlASP);
}
BENCHMARK(BM_TokenizeScriptPage);

void BM_TokenizeScriptCode(benchmark::State& state) {
  static const std::string code = Repeated(kCodeBlock);
  Tokenize(state, code, tmNormal);
}
BENCHMARK(BM_TokenizeScriptCode);

// The parser interface as the compiler drives it: Peek, then Skip.
void BM_ParserInterface(benchmark::State& state) {
  static const std::string page = Repeated(kPageBlock);
  int64_t tokens = 0;
  for (auto _ : state) {
    TMsgs msgs;
    TTokenizer tokenizer(page, "*MainModule*", msgs, tmHtmlASP);
    while (tokenizer.HasToken()) {
      tokens += tokenizer.Peek(TTokenKind::Name);
      tokenizer.Skip();
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_ParserInterface);

}  // namespace
}  // namespace tarvel

BENCHMARK_MAIN();
