// Template pages per second without HTTP: the page producer alone (a
// handler that returns fixed text), and the whole TRVTags library through
// its entry point with the real tag vocabulary. The page is bench_page.tpl:
// about 10 KB of HTML with 50 tags.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "extensions/tags/page_producer.h"
#include "framework/core_contract/entry_points.h"
#include "framework/core_contract/records.h"
#include "rtl/platform/dynlib.h"

namespace tarvel {
namespace {

const std::string& BenchPage() {
  static const std::string page = [] {
    std::ifstream in(TARVEL_TAGS_BENCH_PAGE, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }();
  return page;
}

void CountPages(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BenchPage().size()));
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PageProducer(benchmark::State& state) {
  TPageProducer producer(nullptr);
  producer.OnHTMLTag = [](const std::string&, TStrings&, std::string& ReplaceText) {
    ReplaceText = "replaced";
  };
  for (auto _ : state) benchmark::DoNotOptimize(producer.Produce(BenchPage()));
  CountPages(state);
}
BENCHMARK(BM_PageProducer);

void BM_TRVTagsEntryPoint(benchmark::State& state) {
  DynLib library(ExecutableFolder() + "../lib/tarvel/TRVTags.so");
  auto proc = library.Function<TKxExtensionProc>("KxExtensionProc");
  TIdHTTPServer server;
  TIdHTTPRequestInfo request;
  request.Server = &server;
  for (auto _ : state) {
    TIdHTTPResponseInfo response;
    response.SetContentText(BenchPage());
    proc(nullptr, &request, &response);
    if (response.ResponseNo != 200) state.SkipWithError("the page failed");
    benchmark::DoNotOptimize(response.ContentText);
  }
  CountPages(state);
}
BENCHMARK(BM_TRVTagsEntryPoint);

}  // namespace
}  // namespace tarvel

BENCHMARK_MAIN();
