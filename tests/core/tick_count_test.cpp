#include "core/tick_count.h"

#include <gtest/gtest.h>

namespace tickwell {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kWrap = std::int64_t{1} << 32;

struct TickCase {
  const char* what;
  std::int64_t tickMs;  // the full millisecond count the tick was taken at
  std::int64_t nowNs;
};

// The tick a beat was recorded at turns back into the start of its millisecond on the counter's
// time line, also when the 32-bit count wrapped between the beat and now.
TEST(TickCountTest, ATickIsTheStartOfItsMillisecondNearestNow) {
  const TickCase cases[] = {
      {"the same millisecond", 5000, 5000 * kMs + 700'000},
      {"a beat 1.5 ms ago", 5000, 5001 * kMs + 500'000},
      {"a beat just before the count wrapped", kWrap - 1, (kWrap + 2) * kMs},
      {"a beat right after the count wrapped", kWrap, (kWrap + 3) * kMs + 1},
      {"the second wrap", 2 * kWrap + 7, (2 * kWrap + 7) * kMs + 999'999},
      {"a time line that starts below zero", -3, -2 * kMs - 1},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nsOfTickNear(static_cast<TickCount>(c.tickMs), c.nowNs), c.tickMs * kMs);
  }
}

}  // namespace
}  // namespace tickwell
