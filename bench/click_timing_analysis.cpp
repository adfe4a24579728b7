// Finds the clicks in a recording and prints one line of figures per take: their spacing, and,
// given the request times the driver logged, how much the request-to-sound latency varies.
// TICKWELL_LIST_INTERVALS=1 lists every interval as well.
// (Its mean cannot be read here: the null sink's monitor hands the recorder audio from before
// the recorder started.)
// Usage: click_timing_analysis TAKE.wav [REQUEST_LOG]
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: click_timing_analysis TAKE.wav [REQUEST_LOG]\n");
    return 2;
  }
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
  const Stats interval = statsOf(intervals);
  double median = interval.mean;
  if (!intervals.empty()) {
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    median = sorted[sorted.size() / 2];
  }
  // Against the take's median, since the sink's sample clock runs a little off the steady clock.
  // On the grid: within 0.05 ms of the median, or of it plus whole milliseconds (a beat the loop
  // noticed a tick late).
  // A quantum is PipeWire's: 256 frames of its 48 kHz graph, which it now and then drops or inserts.
  constexpr double kQuantumMs = 256 * 1000.0 / 48000;
  double worst = 0;
  int onMedian = 0, wholeMsOff = 0, quantum = 0, shortOnes = 0, dropouts = 0;
  for (const double v : intervals) {
    const double off = v - median;
    worst = std::max(worst, std::abs(off));
    const double quantumOff = std::abs(off) > kQuantumMs / 2 ? std::abs(off) - kQuantumMs : 1;
    if (std::abs(off) <= 0.05) {
      ++onMedian;
    } else if (off > 0 && std::abs(off - std::round(off)) <= 0.05) {
      ++wholeMsOff;
    } else if (std::abs(quantumOff) <= 0.05) {
      ++quantum;
    } else if (off < 0) {
      ++shortOnes;
    }
    if (v > median * 1.5) ++dropouts;  // a missing click, or a gap in the output
  }
  const double share = intervals.empty() ? 0 : 100.0 * onMedian / static_cast<double>(intervals.size());
  std::printf("clicks %zu  median %.3f ms  within 0.05 ms %.1f %%  whole ms late %d  a quantum off %d  short %d  "
              "other %zu  worst %.3f ms  dropouts %d",
              onsets.size(), median, share, wholeMsOff, quantum, shortOnes,
              intervals.size() - static_cast<std::size_t>(onMedian + wholeMsOff + quantum + shortOnes), worst, dropouts);
  if (std::getenv("TICKWELL_LIST_INTERVALS")) {
    for (std::size_t i = 0; i < intervals.size(); ++i) std::printf("\n  %zu %.3f", i + 1, intervals[i]);
  }

  if (argc > 2) {
    std::ifstream log(argv[2]);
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
