#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/combat/base_action_module.h"
#include "game/combat/bullet_tween.h"
#include "game/combat/compiled_expression.h"
#include "game/combat/effect_type.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

/// An authored bullet, from "Data/Bullet". Every field is a marked stat field of the record.
/// The hook lists name their modules as {"type": kind, "id": record id} (see ActionModuleResolver).
struct BulletData {
  std::string id;
  std::string prefab;             ///< template name under "Entity/Bullet/"; also names the pool
  std::string damageRatio = "1";  ///< expression over the creator; a hit deals it × the creator's attack
  float procCoefficient = 1;
  float radius = 0.5f;     ///< of the hit circle, world units
  float moveSpeed = 1;     ///< initial speed, world units per second
  std::int32_t maxHitCount = 1;
  float hitTargetDelay = 0;  ///< game seconds before one target can be hit again
  bool removeOnGround = true;
  bool hitFoe = true;
  bool hitAlly = false;
  std::vector<std::string> tags;  ///< each "火箭" multiplies the damage by 3 + the creator's rocketDamage / 100
  std::string duration = "5";     ///< expression over the creator, evaluated at spawn: lifetime in seconds
  std::shared_ptr<const BulletTween> bulletTween;
  EffectType effectType = EffectType::None;
  ActionModuleList OnCreate, OnRemove, OnHit;

  /// Filled at load; records made in code leave them empty and evaluate the text at each use.
  CompiledExpression damageRatioExpression, durationExpression;

  /// The marked fields in declaration order.
  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
