#pragma once
#include <algorithm>
#include <cstdint>

namespace roomservice {

/// A token bucket: `rate` messages per second sustained, `burst` at once.
class RateLimiter {
 public:
  RateLimiter(int rate, int burst) : rate_(rate), burst_(burst), tokens_(burst) {}

  /// True when a message may pass at `nowMs` (a monotonic clock in milliseconds).
  bool Allow(std::uint64_t nowMs) {
    if (nowMs > lastMs_) {
      tokens_ = std::min<double>(burst_, tokens_ + static_cast<double>(nowMs - lastMs_) * rate_ / 1000.0);
      lastMs_ = nowMs;
    }
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

 private:
  int rate_;
  int burst_;
  double tokens_;
  std::uint64_t lastMs_ = 0;
};

}  // namespace roomservice
