/*
 * Reads the steady clock, both in nanoseconds and as 32-bit millisecond ticks.
 */
#include "core/steady_tick_counter.h"

#include <chrono>

namespace tickwell {

std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The cast keeps the millisecond count modulo 2^32.
TickCount SteadyTickCounter::now() const { return static_cast<TickCount>(steadyNanoseconds() / kNsPerMs); }

}  // namespace tickwell
