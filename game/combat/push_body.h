#pragma once
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace game {

/// How long (s of game time) a pushed player character flies free before its run control pulls
/// its speed back; without it the next physics step would brake the push away.
inline constexpr float kPushedPlayerSeconds = 0.3f;

/// One impulse on `target`'s body, if it has one; a player character's mover leaves the body to
/// the push for `kPushedPlayerSeconds`.
void PushBody(engine::GameObject& target, engine::Vec2 impulse);

}  // namespace game
