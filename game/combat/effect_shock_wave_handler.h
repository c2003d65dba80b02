#pragma once
#include "engine/core/component.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_handle.h"

namespace game {

/// A shock wave on its object's sprite, which Start gives the ShockWave material: each time the
/// object is enabled, "_Size" is set and "_WaveDistanceFromCenter" runs from -0.1 to 1 over
/// `duration` s of game time (nothing bends until it passes 0); then `creator` goes back to its
/// pool. The parameters are the renderer's own, so a pooled copy never changes another.
class EffectShockWaveHandler : public engine::Component {
 public:
  static constexpr float kStartDelay = 0.01f;
  static constexpr float kStartDistance = -0.1f;

  void Start() override;
  void OnEnable() override;
  /// Stops the wave where it is, so a pooled copy taken again is not sent back by the old one.
  void OnDisable() override;

  /// The object returned to its pool when the wave ends; unset means this object.
  engine::Handle<engine::GameObject> creator;
  float size = 1;
  float duration = 1;
  /// The renderer whose parameters the wave writes, found at start.
  engine::Handle<engine::render::SpriteRenderer> tempMaterial;
  /// The running wave, kept after it ends; owned by this object, so a wave whose object is
  /// destroyed (a pool clear) never sends `creator` back.
  engine::TweenHandle sequence;

  /// Sets the start values and runs the wave; the enable routine calls it after its delay.
  void BeginWave();
};

}  // namespace game
