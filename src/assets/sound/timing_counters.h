#pragma once

#include <atomic>
#include <cstdint>

namespace tickwell {

// The events that can put a click anywhere but on the frame of its beat, counted as they happen,
// so that every such click can be accounted for. Written and read from any thread.
struct TimingCounters {
  std::atomic<std::uint64_t> lateVoices{0};     // reached the output after their frame, and started at once
  std::atomic<std::uint64_t> droppedVoices{0};  // so late, or cut off by a silence, that they were not played
  std::atomic<std::uint64_t> underflows{0};     // the output ran dry
  std::atomic<std::uint64_t> serverSilences{0}; // the server put silence in without saying so
  std::atomic<std::uint64_t> serverSkips{0};    // the server took frames ahead of time: skipped or queued them
  std::atomic<std::uint64_t> restarts{0};       // the output started afresh after a silence
  std::atomic<std::uint64_t> realignments{0};   // the tick counter moved its offset to the output
  std::atomic<std::uint64_t> moves{0};          // the server moved the stream to another device
};

inline void count(std::atomic<std::uint64_t>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t read(const std::atomic<std::uint64_t>& counter) { return counter.load(std::memory_order_relaxed); }

}  // namespace tickwell
