#include "assets/sound/server_silence_watch.h"

#include <algorithm>

namespace tickwell {

void ServerSilenceWatch::restart(std::int64_t leadNs, std::int64_t nowNs) {
  started_ = true;
  ceilingNs_ = leadNs;
  lastNs_ = nowNs;
  fallenSinceNs_ = -1;
}

bool ServerSilenceWatch::follow(std::int64_t leadNs, std::int64_t nowNs) {
  if (!started_) {
    restart(leadNs, nowNs);
    return false;
  }
  const std::int64_t drift = (nowNs - lastNs_) * kDriftPerSecondNs / 1'000'000'000;
  lastNs_ = nowNs;
  ceilingNs_ = std::max(leadNs, ceilingNs_ - drift);
  if (leadNs > ceilingNs_ - kFallNs) {
    fallenSinceNs_ = -1;
    return false;
  }
  if (fallenSinceNs_ < 0) {
    fallenSinceNs_ = nowNs;
    highestFallenNs_ = leadNs;
  }
  highestFallenNs_ = std::max(highestFallenNs_, leadNs);
  if (nowNs - fallenSinceNs_ < kLastingNs) return false;
  // The new level is where the position stays.
  ceilingNs_ = highestFallenNs_;
  fallenSinceNs_ = -1;
  return true;
}

}  // namespace tickwell
