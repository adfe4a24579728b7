// Finds the clicks in a recording and prints one line of figures per take: each interval judged
// against the beat's length at BPM, and, given the request times the driver logged, how much the
// request-to-sound latency varies; given the machine's stalls (bench/machine_stalls' list), how
// many of the intervals that are not exact end in a beat that fell due in one; given the times at
// which pipewire-pulse logged a graph cycle the recorder missed, how many of the short or moved
// intervals end near one.
// TICKWELL_LIST_INTERVALS=1 lists every interval as well. (The latency's mean cannot be read here:
// the null sink's monitor hands the recorder audio from before the recorder started.)
// Usage: click_timing_analysis TAKE.wav BPM [REQUEST_LOG|-] [STALL_LIST [RECORDER_MISSES]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "assets/regular_file.h"
#include "assets/sound/wav_reader.h"
#include "click_onsets.h"

namespace {

struct Stats {
  double mean = 0, std = 0, min = 0, max = 0;
};

Stats statsOf(const std::vector<double>& values) {
  Stats s;
  if (values.empty()) return s;
  s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
  for (const double v : values) s.std += (v - s.mean) * (v - s.mean);
  s.std = std::sqrt(s.std / static_cast<double>(values.size()));
  s.min = *std::min_element(values.begin(), values.end());
  s.max = *std::max_element(values.begin(), values.end());
  return s;
}

// Exact: the beat's length to within 0.05 ms (a sample at 20 kHz). Whole ms late: longer by
// whole milliseconds, a beat the loop noticed a tick late. Lost: a gap of two beats or more.
// Short: shorter than the beat. Moved: longer by anything else (a click off its frame, or
// silence the server put in).
enum class Judged { Exact, WholeMsLate, Lost, Short, Moved };

Judged judged(double intervalMs, double beatMs) {
  const double off = intervalMs - beatMs;
  if (std::abs(off) <= 0.05) return Judged::Exact;
  if (off < 0) return Judged::Short;
  if (intervalMs >= 1.5 * beatMs) return Judged::Lost;
  if (std::abs(off - std::round(off)) <= 0.05) return Judged::WholeMsLate;
  return Judged::Moved;
}

struct Stall {
  double beganMs, lengthMs;
};

std::vector<Stall> readStalls(const char* path) {
  std::ifstream list(path);
  std::vector<Stall> stalls;
  for (double began = 0, length = 0; list >> began >> length;) stalls.push_back({began * 1000, length});
  return stalls;
}

// The stall list's times count from the watch's start, the beats' from the first click heard; the
// first beat comes a few ms after the watch starts (the start press goes through xdotool and the X
// server), so a beat due at `dueMs` may have fallen due up to 25 ms later on the watch's clock.
bool fellDueInAStall(double dueMs, const std::vector<Stall>& stalls) {
  return std::any_of(stalls.begin(), stalls.end(),
                     [&](const Stall& s) { return s.beganMs <= dueMs + 25 && s.beganMs + s.lengthMs >= dueMs - 5; });
}

// The list's times count from just before the recorder starts, the beats' from the first click
// heard; pipewire-pulse logs a missed cycle when the recorder comes back. In 10 quiet takes through
// PipeWire each short interval ended within 0.15 s of such a line.
bool nearARecorderMiss(double heardMs, const std::vector<double>& missesMs) {
  return std::any_of(missesMs.begin(), missesMs.end(), [&](double at) { return std::abs(at - heardMs) <= 250; });
}

// One "at_s cycles" a line.
std::vector<double> readRecorderMissesMs(const char* path) {
  std::ifstream list(path);
  std::vector<double> times;
  for (double at = 0, cycles = 0; list >> at >> cycles;) times.push_back(at * 1000);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: click_timing_analysis TAKE.wav BPM [REQUEST_LOG|-] [STALL_LIST [RECORDER_MISSES]]\n");
    return 2;
  }
  const double beatMs = 60000 / std::atoi(argv[2]);
  const auto bytes = tickwell::readRegularFile(argv[1], 1 << 30);
  const auto take = bytes ? tickwell::readWav(*bytes) : std::nullopt;
  if (!take || take->channels != 1) {
    std::fprintf(stderr, "click_timing_analysis: %s is no mono WAV recording\n", argv[1]);
    return 1;
  }
  const double rate = take->sampleRate;
  const auto onsets = tickwell::testing::findOnsets(take->samples, 0.05f, static_cast<std::size_t>(rate / 50));

  std::vector<double> intervals;
  for (std::size_t i = 1; i < onsets.size(); ++i) intervals.push_back((onsets[i].frame - onsets[i - 1].frame) * 1000.0 / rate);
  int exact = 0, wholeMsLate = 0, lost = 0, shortOnes = 0, moved = 0;
  double worst = 0;
  for (const double v : intervals) {
    worst = std::max(worst, std::abs(v - beatMs));
    switch (judged(v, beatMs)) {
      case Judged::Exact: ++exact; break;
      case Judged::WholeMsLate: ++wholeMsLate; break;
      case Judged::Lost: lost += static_cast<int>(std::lround(v / beatMs)) - 1; break;
      case Judged::Short: ++shortOnes; break;
      case Judged::Moved: ++moved; break;
    }
  }
  const double share = intervals.empty() ? 0 : 100.0 * exact / static_cast<double>(intervals.size());
  std::printf("clicks %zu  exact %.1f %%  whole ms late %d  lost %d  short %d  moved %d  worst %.3f ms", onsets.size(), share,
              wholeMsLate, lost, shortOnes, moved, worst);
  if (std::getenv("TICKWELL_LIST_INTERVALS")) {
    for (std::size_t i = 0; i < intervals.size(); ++i) std::printf("\n  %zu %.3f", i + 1, intervals[i]);
  }

  if (argc > 4) {
    const auto stalls = readStalls(argv[4]);
    const auto recorderMissesMs = argc > 5 ? readRecorderMissesMs(argv[5]) : std::vector<double>{};
    int odd = 0, atAStall = 0, shortOrMoved = 0, atARecorderMiss = 0;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
      const Judged judgement = judged(intervals[i], beatMs);
      if (judgement == Judged::Exact) continue;
      ++odd;
      const double off = intervals[i] - beatMs;
      const double heardMs = (onsets[i + 1].frame - onsets[0].frame) * 1000.0 / rate;
      atAStall += fellDueInAStall(heardMs - std::max(off, 0.0), stalls);
      if (judgement != Judged::Short && judgement != Judged::Moved) continue;
      ++shortOrMoved;
      atARecorderMiss += nearARecorderMiss(heardMs, recorderMissesMs);
    }
    std::printf("  at a machine stall %d of %d", atAStall, odd);
    if (argc > 5) std::printf("  short or moved at a cycle the recorder missed %d of %d", atARecorderMiss, shortOrMoved);
  }

  if (argc > 3 && std::string(argv[3]) != "-") {
    std::ifstream log(argv[3]);
    std::vector<double> requestsNs;
    for (double at = 0; log >> at;) requestsNs.push_back(at);
    // Latency up to a constant: the time a click is heard, less its request time.
    std::vector<double> latencies;
    for (std::size_t i = 0; i < std::min(requestsNs.size(), onsets.size()); ++i) {
      latencies.push_back((onsets[i].frame * 1e9 / rate - (requestsNs[i] - requestsNs[0])) / 1e6);
    }
    const Stats latency = statsOf(latencies);
    std::printf("  requests %zu  latency peak-to-peak %.3f ms", requestsNs.size(), latency.max - latency.min);
  }
  std::printf("\n");
  return 0;
}
