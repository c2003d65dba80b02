/*
 * Fades the hit overlay linearly with frame time and stops at exactly 0.
 */
#include "game/ui/ui_hit_handler.h"

#include <algorithm>

#include "engine/core/world.h"

namespace game {

void UIHitHandler::Update() {
  if (strength > 0) strength = std::max(0.0f, strength - world().time().deltaTime / kFadeSeconds);
}

}  // namespace game
