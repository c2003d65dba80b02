#include "engine/tween/tween.h"

#include <algorithm>
#include <utility>

namespace engine {

Tween::Tween(float from, float to, float duration, std::function<void(float)> setter)
    : from_(from), to_(to), duration_(duration), active_(true), setter_(std::move(setter)) {}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

float Tween::value() const {
  if (!(duration_ > 0)) return elapsed_ > 0 || complete_ ? to_ : from_;
  const float t = std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
  return from_ + (to_ - from_) * t;
}

void Tween::Advance(float seconds) {
  if (!active_ || !(seconds >= 0)) return;
  elapsed_ += seconds;
  const bool done = !(duration_ > 0) || elapsed_ >= duration_;
  if (done) {
    active_ = false;
    complete_ = true;
  }
  if (setter_) setter_(value());
  // Moved out first: the callback may start a new tween in this one's place.
  if (done && onComplete_) {
    auto callback = std::move(onComplete_);
    onComplete_ = {};
    callback();
  }
}

void Tween::Kill() {
  active_ = false;
  onComplete_ = {};
}

}  // namespace engine
