// Plays the metronome through the real beat clock, tick counter, ClickBank and audio output, with
// no window, in the same never-sleeping loop as the program, and logs each click's time on the
// output's time line.
// Usage: click_timing_driver BPM SECONDS LEAD_IN_SECONDS REQUEST_LOG [server|portaudio]
//   (run from the repository root; the output is the program's own unless told PortAudio)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "assets/sound/click_bank.h"
#include "assets/sound/click_scheduler.h"
#include "core/beat_clock.h"
#include "assets/sound/frame_tick_counter.h"
#include "assets/sound/portaudio_output.h"
#include "assets/sound/system_output.h"

namespace {

using namespace tickwell;

class FourFourWithAccent final : public BeatSettingsSource {
 public:
  BeatSettings beatSettings() const override { return {4, true, 0}; }
};

void spinFor(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: click_timing_driver BPM SECONDS LEAD_IN_SECONDS REQUEST_LOG [server|portaudio]\n");
    return 2;
  }
  const int bpm = std::atoi(argv[1]);
  const double seconds = std::atof(argv[2]);
  const double leadIn = std::atof(argv[3]);

  const bool portAudio = argc == 6 && std::string(argv[5]) == "portaudio";
  ClickBank clicks(portAudio ? OutputOpener(openPortAudioOutput) : OutputOpener(openSystemOutput));
  if (!clicks.openAudioOutput()) {
    std::fprintf(stderr, "click_timing_driver: no audio output\n");
    return 1;
  }
  constexpr int kRealMetronome = 0;
  clicks.loadClick(accentSlot(kRealMetronome), std::string(kClickSounds[kRealMetronome].accentFile));
  clicks.loadClick(normalSlot(kRealMetronome), std::string(kClickSounds[kRealMetronome].normalFile));
  spinFor(leadIn);  // lets the output settle before the first click

  const FrameTickCounter ticks(clicks.mixer());
  const FourFourWithAccent settings;
  BeatClock clock(ticks);
  clock.setTempo(bpm);
  ClickScheduler scheduler(clicks, clock, ticks, settings);
  std::vector<std::int64_t> requests;
  requests.reserve(4096);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  clock.start(ticks.now());
  while (std::chrono::steady_clock::now() < end) {
    const BeatPass pass = clock.pass(settings);
    if (pass.click) {
      const std::int64_t beatNs = ticks.nsOfTick(clock.lastBeatTick());
      requests.push_back(beatNs);
      scheduler.playBeat(*pass.click);
    }
  }
  spinFor(1.0);  // the last click rings out
  const TimingCounters& counted = clicks.mixer().counters();
  const auto shown = [](const std::atomic<std::uint64_t>& counter) { return static_cast<unsigned long long>(read(counter)); };
  std::printf("lag %.1f ms  late voices %llu of %zu  dropped %llu  underflows %llu  server silences %llu  server skips %llu  "
              "restarts %llu  realigned %llu  ",
              clicks.latencySeconds() * 1e3, shown(counted.lateVoices), requests.size(), shown(counted.droppedVoices),
              shown(counted.underflows), shown(counted.serverSilences), shown(counted.serverSkips), shown(counted.restarts),
              shown(counted.realignments));
  std::fflush(stdout);
  clicks.releaseAllClicks();

  std::ofstream log(argv[4]);
  for (const std::int64_t at : requests) log << at << '\n';
  return 0;
}
