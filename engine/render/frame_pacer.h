#pragma once
#include <chrono>

namespace engine::render {

/// Holds frames to a target rate by sleeping, whatever the display does: presents may block
/// for vertical sync, or not at all, or (under a virtual display) for an arbitrary time; the
/// pacer counts that time as part of the frame. A frame that runs late starts a new schedule
/// rather than rushing the next ones to catch up.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// `framesPerSecond` ≤ 0 turns pacing off.
  explicit FramePacer(double framesPerSecond = 60);

  void SetRate(double framesPerSecond);
  /// How long to sleep at `now` before the next frame starts; updates the schedule.
  Clock::duration NextWait(Clock::time_point now);
  /// Sleeps until the next frame should start.
  void Wait();

 private:
  Clock::duration period_{};
  Clock::time_point next_{};
  bool started_ = false;
};

}  // namespace engine::render
