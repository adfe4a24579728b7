/*
 * Reads the standard steady clock as whole nanoseconds since its epoch.
 */
#include "core/steady_clock.h"

#include <chrono>

namespace tickwell {

std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace tickwell
