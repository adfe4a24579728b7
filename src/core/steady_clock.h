#pragma once

#include <cstdint>

namespace tickwell {

// The program's monotonic clock in nanoseconds: what the output's requests and the tick counter's
// interpolation between them are timed by.
std::int64_t steadyNanoseconds();

}  // namespace tickwell
