#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/combat/aoe_tween.h"
#include "game/combat/base_action_module.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

/// An authored area effect, from "Data/Aoe". Every field is a marked stat field of the record.
/// An area deals no damage itself: its hooks get the damage record it prepares at creation.
/// The hook lists name their modules as {"type": kind, "id": record id} (see ActionModuleResolver).
struct AoeData {
  std::string id;
  std::string prefab;     ///< template name under "Entity/Aoe/"; also names the pool
  float damageRatio = 1;  ///< the record's damage = this × the creator's attack at spawn
  float procCoefficient = 1;
  float radius = 2;     ///< world units
  float moveSpeed = 0;  ///< initial speed of the movement record, world units per second
  bool removeOnGround = false;
  bool hitFoe = true;
  bool hitAlly = false;
  float duration = 5;  ///< lifetime, seconds
  float tickTime = 0;  ///< seconds between two runs of OnTick
  std::shared_ptr<const AoeTween> aoeTween;
  ActionModuleList OnCreate, OnRemove, OnTick, OnEntityEnter, OnEntityLeave, OnBulletEnter, OnBulletLeave;

  /// The marked fields in declaration order.
  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
