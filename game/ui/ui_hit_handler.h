#pragma once
#include "engine/core/component.h"

namespace game {

/// The screen's hit overlay. Keeps its strength, 0 (none) to 1, until the canvas UI draws it.
class UIHitHandler : public engine::Component {
 public:
  /// Seconds the overlay takes to fade from full strength to none.
  static constexpr float kFadeSeconds = 0.5f;

  float strength = 0;

  /// Full strength at once, then a linear fade; a new call restarts it.
  void PlayOnHit() { strength = 1; }
  void Update() override;
};

}  // namespace game
