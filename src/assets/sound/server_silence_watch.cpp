#include "assets/sound/server_silence_watch.h"

#include <algorithm>
#include <utility>

namespace tickwell {

void ServerSilenceWatch::restart(std::int64_t leadNs, std::int64_t nowNs) {
  started_ = true;
  levelNs_ = leadNs;
  levelIsAWindow_ = false;
  windowStartNs_ = nowNs;
  leadCount_ = 0;
}

ServerSilenceWatch::Step ServerSilenceWatch::follow(std::int64_t leadNs, std::int64_t nowNs) {
  if (!started_) restart(leadNs, nowNs);
  if (leadCount_ < kMaxLeads) leads_[leadCount_++] = leadNs;
  const std::int64_t elapsed = nowNs - windowStartNs_;
  if (elapsed < kWindowNs) return Step::None;

  const auto upperTenth = leads_.begin() + static_cast<std::ptrdiff_t>(leadCount_ * 9 / 10);
  std::nth_element(leads_.begin(), upperTenth, leads_.begin() + static_cast<std::ptrdiff_t>(leadCount_));
  const std::int64_t level = *upperTenth;
  windowStartNs_ = nowNs;
  leadCount_ = 0;
  const std::int64_t allowed = elapsed * kDriftPerSecondNs / 1'000'000'000 + kFallNs;
  const std::int64_t before = std::exchange(levelNs_, level);
  // A restart's level is one lead, not a window's upper tenth, which lies higher where requests
  // come in parts: only a window's level is a base for a rise.
  const bool baseIsAWindow = std::exchange(levelIsAWindow_, true);
  if (level < before - allowed) return Step::Fell;
  return baseIsAWindow && level > before + allowed ? Step::Rose : Step::None;
}

}  // namespace tickwell
