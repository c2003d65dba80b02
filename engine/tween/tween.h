#pragma once
#include <functional>

namespace engine {

/// A float moved linearly from one value to another over a duration. The owner advances it by
/// the time it goes by (game time for effects that follow the game's speed); the setter sees
/// every value and the completion callback runs once, after the final value. Killing stops it
/// where it is, without the callback.
class Tween {
 public:
  Tween() = default;
  Tween(float from, float to, float duration, std::function<void(float)> setter);

  Tween& OnComplete(std::function<void()> callback);
  /// Moves on by `seconds`; a zero or negative duration lands on the final value at the first step.
  void Advance(float seconds);
  void Kill();

  bool active() const { return active_; }
  bool complete() const { return complete_; }
  float value() const;

 private:
  float from_ = 0;
  float to_ = 0;
  float duration_ = 0;
  float elapsed_ = 0;
  bool active_ = false;
  bool complete_ = false;
  std::function<void(float)> setter_;
  std::function<void()> onComplete_;
};

}  // namespace engine
