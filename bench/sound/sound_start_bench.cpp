// How long a sound waits between the service taking its request and its first
// bytes going into the audio stream (the service itself runs every 50 ms, which
// comes on top). Two outputs side by side: a recording stream that always has
// 20 ms free (the device's own cost), and QAudioSink into a private PulseAudio
// null sink (the whole Qt path; a null sink takes data in 100 ms blocks, so
// its figures are an upper bound of what a sound card shows). Target: at most
// 20 ms.

#include "sound/qtsounddevice.h"
#include "null_audio_server.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <numeric>

namespace {

// The sound output module of this build (the program finds it beside itself).
std::unique_ptr<TAudioPort> OpenBuiltModule(TAudioFailure &failure) {
  return OpenAudioModulePort({OSTREL_AUDIO_MODULE_FILE}, failure);
}

using TSteady = std::chrono::steady_clock;

class TRecordingPort : public TAudioPort {
public:
  int64_t BytesFree() override { return 882; }
  int64_t Write(const char *data, int64_t size) override {
    benchmark::DoNotOptimize(data);
    return size;
  }
  bool Failed() override { return false; }
};

void WaitForTone(TQtSoundDevice &device, int64_t before) {
  const auto deadline = TSteady::now() + std::chrono::seconds(10);
  while (device.ToneBytesWritten() == before && TSteady::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void WaitRealMs(int ms) {
  const auto until = TSteady::now() + std::chrono::milliseconds(ms);
  while (TSteady::now() < until)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void MeasureStartDelay(benchmark::State &state, TQtSoundDevice &device, int quietMs) {
  TSoundService service(device);
  service.SoundOn = true;
  // The first sound opens the stream and synthesises its wave; later ones
  // are what a user hears during a game. A null sink only starts taking data
  // at the end of its first 2 s block.
  int64_t warmUpBytes = 0;
  for (int sound = 0; sound < SoundCount; ++sound) {
    service.PlaySoundNow(static_cast<TSound>(sound));
    warmUpBytes +=
        static_cast<int64_t>(MakeWave(static_cast<TSound>(sound)).size()) - WaveToneOffset;
    const auto deadline = TSteady::now() + std::chrono::seconds(10);
    while (device.ToneBytesWritten() < warmUpBytes && TSteady::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  WaitRealMs(quietMs);

  std::vector<double> delaysMs;
  int sound = 0;
  for (auto _ : state) {
    const int64_t before = device.ToneBytesWritten();
    const auto start = TSteady::now();
    service.RequestSound(static_cast<TSound>(sound++ % SoundCount));
    service.Service();
    WaitForTone(device, before);
    const std::chrono::duration<double> delay = TSteady::now() - start;
    state.SetIterationTime(delay.count());
    delaysMs.push_back(delay.count() * 1000);
    if (device.ToneBytesWritten() == before) {
      state.SkipWithError("the stream took no sound within 10 s");
      return;
    }
    WaitRealMs(quietMs);
  }
  std::sort(delaysMs.begin(), delaysMs.end());
  // The 95th percentile judges: on a shared machine the maximum is set by
  // whoever else had the processor.
  const double p95 = delaysMs[delaysMs.size() * 95 / 100];
  state.counters["median_ms"] = delaysMs[delaysMs.size() / 2];
  state.counters["p95_ms"] = p95;
  state.counters["max_ms"] = delaysMs.back();
  state.counters["p95_within_20ms"] = p95 <= 20 ? 1 : 0;
}

void StartDelayRecordingStream(benchmark::State &state) {
  TQtSoundDevice device(nullptr,
                        [](TAudioFailure &) { return std::make_unique<TRecordingPort>(); });
  MeasureStartDelay(state, device, 0);
}
BENCHMARK(StartDelayRecordingStream)->UseManualTime()->Unit(benchmark::kMicrosecond);

void StartDelayQtSinkNullServer(benchmark::State &state) {
  TNullAudioServer server;
  std::string why;
  if (!server.Start(why)) {
    state.SkipWithError(why.c_str());
    for (auto _ : state) {
    }
    return;
  }
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  std::string note;
  TQtSoundDevice device([&](const std::string &text) { note = text; }, OpenBuiltModule);
  MeasureStartDelay(state, device, 150);
  if (!note.empty())
    state.SkipWithError(note.c_str());
}
BENCHMARK(StartDelayQtSinkNullServer)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
