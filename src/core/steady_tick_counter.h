#pragma once

#include <cstdint>

#include "core/tick_count.h"

namespace tickwell {

// The program's monotonic clock in nanoseconds.
std::int64_t steadyNanoseconds();

// The monotonic clock in milliseconds, taken modulo 2^32: the count where no output keeps time.
class SteadyTickCounter final : public TickCounter {
 public:
  TickCount now() const override;
  std::int64_t nsOfTick(TickCount tick) const override { return nsOfTickNear(tick, steadyNanoseconds()); }
};

}  // namespace tickwell
