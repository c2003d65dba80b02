#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/effect_type.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

/// One spreadsheet row of a bullet (`BulletData`): the same fields by name, with the tags, the
/// tween and the hook lists as text cells. Only the import tool reads it; every field is marked.
struct BulletDataEntity {
  std::string id;
  std::string prefab;
  std::string damageRatio = "1";
  float procCoefficient = 1;
  float radius = 0.5f;
  float moveSpeed = 1;
  std::int32_t maxHitCount = 1;
  float hitTargetDelay = 0;
  bool removeOnGround = true;
  bool hitFoe = true;
  bool hitAlly = false;
  std::string tags;
  std::string duration = "5";
  std::string bulletTween;
  EffectType effectType = EffectType::None;
  std::string OnCreate, OnRemove, OnHit;

  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
