#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "game/combat/base_action_module.h"
#include "game/combat/buff_hook.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

/// What re-applying a held buff does to its timer.
enum class BuffUpdateTimeEnum : std::int32_t {
  Add = 0,      ///< a fresh duration is added to what is left
  Replace = 1,  ///< the timer restarts at a fresh duration
  Keep = 2,     ///< the timer is unchanged
};

/// What one removal step does.
enum class BuffRemoveStackUpdateEnum : std::int32_t {
  Clear = 0,   ///< the whole buff goes
  Reduce = 1,  ///< one stack goes; the buff leaves with its last stack
};

/// An authored buff, from "Data/Buff". Every field is a marked stat field of the record.
/// The hook lists name their modules as {"type": kind, "id": record id} (see ActionModuleResolver).
struct BuffData {
  // Not an aggregate: g++ 12 misreads the aggregate initialization of the nested sprite as
  // reading uninitialized text.
  BuffData() = default;

  std::string id;
  std::string buffName;     ///< the token "buff.name"
  std::string description;  ///< shown by the interface; may hold tokens and expression blocks
  engine::render::Sprite icon;
  std::int32_t iconPriority = 0;  ///< icon order in the interface, higher first; sent in the state sync
  std::int32_t priority = 0;      ///< order in the handler's list, ascending
  std::int32_t maxStack = 1;
  std::vector<std::string> tags;
  std::string damageColor = "#FFFFFF";
  bool isForever = false;
  std::string duration = "0";  ///< expression text, seconds
  float tickTime = 0;          ///< seconds between OnTick runs; 0 or less: never from the tick pass
  BuffUpdateTimeEnum buffUpdateTime = BuffUpdateTimeEnum::Add;
  BuffRemoveStackUpdateEnum buffRemoveStackUpdate = BuffRemoveStackUpdateEnum::Clear;
  ActionModuleList OnCreate, OnRemove, OnTick, OnHit, OnBeHurt, OnKill, OnBeKill, OnCrit, OnLevelUp, OnMissile, OnSkill,
      OnReloadAmmo;

  /// The members of the hook lists, indexed by BuffHook.
  static const std::array<ActionModuleList BuffData::*, kBuffHookCount>& HookMembers();
  const ActionModuleList& Hook(BuffHook hook) const { return this->*HookMembers()[static_cast<std::size_t>(hook)]; }
  ActionModuleList& Hook(BuffHook hook) { return this->*HookMembers()[static_cast<std::size_t>(hook)]; }

  /// The marked fields in declaration order: all 26 of them.
  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  /// Registers the two enums and the record, every field marked "StatsField".
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
