/*
 * Times three layers of the server-text path on the same sample transcript. The first classifies
 * whole lines. The second runs the connection's byte-to-item processing. The third runs the
 * filtering and line cutting alone, with a sink that only adds up bytes. Classification reports
 * lines per second and the two stream stages report bytes per second, so their costs can be
 * compared.
 */
#include "ics/classify.h"
#include "ics/events.h"
#include "net/connection.h"
#include "transcript.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ClassifyLine(benchmark::State &state) {
  // The transcript is built before timing starts and one event is reused for every line, so only
  // ClassifyLine is inside the loop.
  const std::vector<std::string> lines = SampleTranscript();
  TIcsEvent event;
  for (auto _ : state) {
    for (const std::string &line : lines) {
      ClassifyLine(line, event);
      benchmark::DoNotOptimize(event.Kind);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_ClassifyLine);

// The loop's work on the same transcript in 8192-byte reads, with the
// items taken as the session takes them.
void BM_ProcessIncoming(benchmark::State &state) {
  const std::string stream = SampleStream();
  TIcsNet net;
  TNetItem item;
  for (auto _ : state) {
    // The stream is cut at fixed 8192-byte offsets, so a chunk may end in the middle of a line or
    // a prompt.
    for (size_t at = 0; at < stream.size(); at += 8192) {
      net.ProcessIncoming(std::string_view(stream).substr(at, 8192));
      while (net.PopItem(item))
        benchmark::DoNotOptimize(item.Text.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ProcessIncoming);

// Filtering and cutting alone, without the items.
void BM_IncomingText(benchmark::State &state) {
  // A sink that only adds up the sizes of lines and prompts and ignores pings, so its own work
  // adds almost nothing to the timing.
  class TCounter : public TIncomingSink {
  public:
    void OnPing() override {}
    void OnLine(std::string_view text) override { Bytes += text.size(); }
    void OnPrompt(std::string_view text) override { Bytes += text.size(); }
    size_t Bytes = 0;
  };
  const std::string stream = SampleStream();
  TIncomingText incoming;
  TCounter counter;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += 8192)
      incoming.Feed(std::string_view(stream).substr(at, 8192), counter);
    benchmark::DoNotOptimize(counter.Bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_IncomingText);

} // namespace

BENCHMARK_MAIN();
