#pragma once
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace game {

/// The aiming the enemy gun drivers share, on the owner's physics step.
namespace enemy_gun {

/// Whether the final noFire, noMove or noSkill stat of `self` is above 0: the gun rests.
bool IsSilenced(const engine::GameObject& self);
/// The object in the tree variable "Target" of `self`, or null when the variable is missing,
/// is not an object variable, or holds none.
engine::GameObject* TreeTarget(const engine::GameObject& self);
/// Degrees of the vector from `from` to `to`, plus 180 when `self` is mirrored.
float AimAngle(const engine::GameObject& self, engine::Vec2 from, engine::Vec2 to);
/// Turns `gunPoint` by `fraction` of the shortest way toward `angle` degrees.
void TurnToward(engine::GameObject& gunPoint, float angle, float fraction);

}  // namespace enemy_gun
}  // namespace game
