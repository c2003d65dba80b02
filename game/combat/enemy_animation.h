#pragma once
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}
namespace engine::anim {
class SpriteAnimator;
}
namespace engine::bt {
class BehaviorTree;
}

namespace game {

/// What the enemy animation drivers write, each from `self`, the enemy's root object.
namespace enemy_animation {

/// Whether this client drives the enemy's animation: it runs `self` (a missing self: no).
bool Drives(engine::Handle<engine::GameObject> self);
/// "Is Move": the horizontal speed of `self`'s body is at least 0.1 either way.
void SetIsMove(engine::anim::SpriteAnimator& anim, const engine::GameObject& self);
/// "Action Speed": the final actionSpeed of `self`'s Entity.
void SetActionSpeed(engine::anim::SpriteAnimator& anim, const engine::GameObject& self);
/// "Is Jump": the tree's "LastOnGroundTime" exists as a float and is below 0.
void SetIsJump(engine::anim::SpriteAnimator& anim, engine::bt::BehaviorTree* tree);

}  // namespace enemy_animation
}  // namespace game
