#pragma once

#include <cstdint>

namespace tickwell {

// Milliseconds from a tick counter that wraps at 2^32.
using TickCount = std::uint32_t;

inline constexpr std::int64_t kNsPerMs = 1'000'000;

// Milliseconds from `earlier` to `later`, right across a wrap of the counter.
constexpr std::int32_t elapsedTicks(TickCount earlier, TickCount later) {
  return static_cast<std::int32_t>(later - earlier);
}

// The start, in nanoseconds of a counter's own time line, of the millisecond `tick`: the
// occurrence nearest `nowNs`, so that a wrap of the 32-bit count between the two changes nothing.
constexpr std::int64_t nsOfTickNear(TickCount tick, std::int64_t nowNs) {
  const std::int64_t nowMs = nowNs >= 0 ? nowNs / kNsPerMs : (nowNs - kNsPerMs + 1) / kNsPerMs;
  return (nowMs + elapsedTicks(static_cast<TickCount>(nowMs), tick)) * kNsPerMs;
}

class TickCounter {
 public:
  virtual ~TickCounter() = default;
  virtual TickCount now() const = 0;
  // Where on the counter's own time line, in nanoseconds, the millisecond `tick` began (the
  // occurrence nearest the count): the time a click of that tick is placed at.
  virtual std::int64_t nsOfTick(TickCount tick) const = 0;
};

}  // namespace tickwell
