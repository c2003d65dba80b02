#pragma once
#include <string>
#include <vector>

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

/// One spreadsheet row of an area effect (`AoeData`): the same fields by name, with the tween
/// and the hook lists as text cells. Only the import tool reads it; every field is marked.
struct AoeDataEntity {
  std::string id;
  std::string prefab;
  float damageRatio = 1;
  float procCoefficient = 1;
  float radius = 2;
  float moveSpeed = 0;
  bool removeOnGround = false;
  bool hitFoe = true;
  bool hitAlly = false;
  float duration = 5;
  float tickTime = 0;
  std::string aoeTween;
  std::string OnCreate, OnRemove, OnTick, OnEntityEnter, OnEntityLeave, OnBulletEnter, OnBulletLeave;

  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
