#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/sprite_animation.h"
#include "engine/core/component.h"

namespace engine::reflect {
class Registry;
}

namespace engine::anim {

/// Plays named frame states on the sprite renderer of its own object, advanced by game time
/// each frame. Normalized time counts passes through the current state: 0 at its start, 1 at
/// the end of its last frame, and on beyond 1 (a looping state wraps its frames, not the time).
class SpriteAnimator : public Component {
 public:
  std::vector<SpriteAnimation> states;
  /// The state played when the object wakes; empty shows nothing until `Play`.
  std::string defaultState;
  /// Multiplies the game time the animator advances by.
  float speed = 1;

  void Awake() override;
  void Update() override;

  /// Starts the named state from its first frame; false (and nothing changes) when no state
  /// has that name.
  bool Play(std::string_view stateName);
  /// Moves the current state on by `seconds` and shows its frame.
  void Advance(float seconds);

  /// The playing state, or null before any state was played.
  const SpriteAnimation* currentState() const;
  float normalizedTime() const;
  /// Index of the frame shown now, -1 with no state or no frames.
  int frameIndex() const;

 private:
  void ShowFrame();

  int current_ = -1;
  float time_ = 0;
};

/// Registers the animator and its state record (and the sprite descriptor they use) once.
void RegisterAnimTypes(reflect::Registry& registry);

}  // namespace engine::anim
