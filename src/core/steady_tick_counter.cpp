#include "core/steady_tick_counter.h"

#include <chrono>

namespace tickwell {

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;
}

std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TickCount SteadyTickCounter::now() const { return static_cast<TickCount>(steadyNanoseconds() / kNsPerMs); }

std::int64_t steadyNsOfTick(TickCount tick, std::int64_t nowNs) {
  const std::int64_t nowMs = nowNs / kNsPerMs;
  return (nowMs + elapsedTicks(static_cast<TickCount>(nowMs), tick)) * kNsPerMs;
}

}  // namespace tickwell
