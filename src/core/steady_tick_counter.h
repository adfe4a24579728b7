#pragma once

#include <cstdint>

#include "core/tick_count.h"

namespace tickwell {

// The program's monotonic clock in nanoseconds. Beats, click requests and audio callbacks are
// all timed by it.
std::int64_t steadyNanoseconds();

// The monotonic clock in milliseconds, taken modulo 2^32.
class SteadyTickCounter final : public TickCounter {
 public:
  TickCount now() const override;
};

// The monotonic time at which the counter turned to `tick`: the occurrence nearest `nowNs`, so
// that a wrap of the 32-bit count between the two changes nothing.
std::int64_t steadyNsOfTick(TickCount tick, std::int64_t nowNs);

}  // namespace tickwell
