/*
 * Turns a frame rate into a fixed period and sleeps off what is left of it. Wait asks NextWait for
 * the time still to go, and NextWait moves the stored deadline on with each call, so call it once
 * a frame.
 */
#include "engine/render/frame_pacer.h"

#include <thread>

namespace engine::render {

FramePacer::FramePacer(double framesPerSecond) { SetRate(framesPerSecond); }

void FramePacer::SetRate(double framesPerSecond) {
  period_ = framesPerSecond > 0
                ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond))
                : Clock::duration::zero();
  started_ = false;
}

FramePacer::Clock::duration FramePacer::NextWait(Clock::time_point now) {
  if (period_ == Clock::duration::zero()) return Clock::duration::zero();
  if (!started_) {
    started_ = true;
    next_ = now + period_;
    return Clock::duration::zero();
  }
  if (now >= next_) {
    // Late: start over from now instead of owing frames.
    next_ = now + period_;
    return Clock::duration::zero();
  }
  const Clock::duration wait = next_ - now;
  // Steps from the old deadline, not from `now`, so small sleep errors don't add up: at a 10 ms
  // period, deadline 100 and now 94 give a wait of 6 and a next deadline of 110.
  next_ += period_;
  return wait;
}

void FramePacer::Wait() {
  const Clock::duration wait = NextWait(Clock::now());
  if (wait > Clock::duration::zero()) std::this_thread::sleep_for(wait);
}

}  // namespace engine::render
