#include "assets/sound/server_silence_watch.h"

#include <algorithm>

namespace tickwell {

void ServerSilenceWatch::restart(std::int64_t leadNs, std::int64_t nowNs) {
  started_ = true;
  levelNs_ = leadNs;
  windowStartNs_ = nowNs;
  leadCount_ = 0;
}

bool ServerSilenceWatch::follow(std::int64_t leadNs, std::int64_t nowNs) {
  if (!started_) restart(leadNs, nowNs);
  if (leadCount_ < kMaxLeads) leads_[leadCount_++] = leadNs;
  const std::int64_t elapsed = nowNs - windowStartNs_;
  if (elapsed < kWindowNs) return false;

  const auto upperTenth = leads_.begin() + static_cast<std::ptrdiff_t>(leadCount_ * 9 / 10);
  std::nth_element(leads_.begin(), upperTenth, leads_.begin() + static_cast<std::ptrdiff_t>(leadCount_));
  const std::int64_t level = *upperTenth;
  windowStartNs_ = nowNs;
  leadCount_ = 0;
  const bool fell = level < levelNs_ - elapsed * kDriftPerSecondNs / 1'000'000'000 - kFallNs;
  levelNs_ = level;
  return fell;
}

}  // namespace tickwell
