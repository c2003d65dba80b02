#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/buff_data.h"

namespace game {

/// One spreadsheet row of a buff (`BuffData`): its 26 fields in the same order, with the icon,
/// the tags and the twelve hook lists as text cells. Only the import tool reads it; every field
/// is marked.
struct BuffDataEntity {
  std::string id;
  std::string buffName;
  std::string description;
  std::string icon;
  std::int32_t iconPriority = 0;
  std::int32_t priority = 0;
  std::int32_t maxStack = 1;
  std::string tags;
  std::string damageColor = "#FFFFFF";
  bool isForever = false;
  std::string duration = "0";
  float tickTime = 0;
  BuffUpdateTimeEnum buffUpdateTime = BuffUpdateTimeEnum::Add;
  BuffRemoveStackUpdateEnum buffRemoveStackUpdate = BuffRemoveStackUpdateEnum::Clear;
  std::string OnCreate, OnRemove, OnTick, OnHit, OnBeHurt, OnKill, OnBeKill, OnCrit, OnLevelUp, OnMissile, OnSkill,
      OnReloadAmmo;

  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
