// The cost of one pass of the main loop: idle (poll plus a stopped clock), the running clock alone,
// and one reading of the tick counter kept by the output's frames.
// Prints medians over repetitions; figures for the README, not assertions.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/program.h"
#include "assets/sound/frame_tick_counter.h"
#include "assets/sound/mixer_format.h"
#include "core/beat_clock.h"

namespace {

using namespace tickwell;

std::unique_ptr<AudioStream> noOutput(Mixer&) { return nullptr; }

void BM_IdleLoopPass(benchmark::State& state) {
  Program program([](const QUrl&) {}, noOutput);
  for (auto _ : state) program.runPass();
  program.shutdown();
}
BENCHMARK(BM_IdleLoopPass)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RunningLoopPass(benchmark::State& state) {
  Program program([](const QUrl&) {}, noOutput);
  program.clock().start(0);
  for (auto _ : state) program.runPass();  // shows the indicator picture on every pass
  program.shutdown();
}
BENCHMARK(BM_RunningLoopPass)->Repetitions(9)->ReportAggregatesOnly(true);

class FixedSettings final : public BeatSettingsSource {
 public:
  BeatSettings beatSettings() const override { return {}; }
};

void BM_RunningClockPass(benchmark::State& state) {
  const Mixer mixer(kOutputRate, ClickBank::kLatencyNs);
  const FrameTickCounter ticks(mixer);
  const FixedSettings settings;
  BeatClock clock(ticks);
  clock.setTempo(250);
  clock.start(ticks.now());
  for (auto _ : state) benchmark::DoNotOptimize(clock.pass(settings));
}
BENCHMARK(BM_RunningClockPass)->Repetitions(9)->ReportAggregatesOnly(true);

// What the loop pays for each reading of the tick counter kept by the output's frames.
void BM_FrameTickCounterRead(benchmark::State& state) {
  Mixer mixer(kOutputRate, ClickBank::kLatencyNs);
  std::vector<float> out(480 * 2);
  mixer.render(out.data(), 480, steadyNanoseconds());
  const FrameTickCounter ticks(mixer);
  for (auto _ : state) benchmark::DoNotOptimize(ticks.now());
}
BENCHMARK(BM_FrameTickCounterRead)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
