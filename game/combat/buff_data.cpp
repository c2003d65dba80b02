/*
 * Describes the authored buff record to the reflection registry and ties its hook lists to the
 * BuffHook enum. One table of member pointers serves both the Hook lookup and the loop that
 * registers the lists, so the two cannot disagree on order. GetStatsFields reads from a registry,
 * so it is meant for one that Register has already filled.
 */
#include "game/combat/buff_data.h"

#include "engine/reflect/registry.h"
#include "game/combat/entity_stats.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

const std::array<ActionModuleList BuffData::*, kBuffHookCount>& BuffData::HookMembers() {
  // The enum value is the index, so the order must match BuffHook: slot 2 holds OnTick. Too few
  // entries would still compile and leave null member pointers at the end, which Hook would then
  // dereference.
  static constexpr std::array<ActionModuleList BuffData::*, kBuffHookCount> kMembers = {
      &BuffData::OnCreate, &BuffData::OnRemove,  &BuffData::OnTick,    &BuffData::OnHit,
      &BuffData::OnBeHurt, &BuffData::OnKill,    &BuffData::OnBeKill,  &BuffData::OnCrit,
      &BuffData::OnLevelUp, &BuffData::OnMissile, &BuffData::OnSkill, &BuffData::OnReloadAmmo,
  };
  return kMembers;
}

std::vector<const engine::reflect::Field*> BuffData::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<BuffData>(registry);
}

void BuffData::Register(engine::reflect::Registry& registry) {
  registry.Enum<BuffUpdateTimeEnum>("BuffUpdateTimeEnum",
                                    {{"Add", BuffUpdateTimeEnum::Add},
                                     {"Replace", BuffUpdateTimeEnum::Replace},
                                     {"Keep", BuffUpdateTimeEnum::Keep}},
                                    "game.BuffUpdateTimeEnum");
  registry.Enum<BuffRemoveStackUpdateEnum>(
      "BuffRemoveStackUpdateEnum",
      {{"Clear", BuffRemoveStackUpdateEnum::Clear}, {"Reduce", BuffRemoveStackUpdateEnum::Reduce}},
      "game.BuffRemoveStackUpdateEnum");
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  auto record = registry.Record<BuffData>("BuffData", "game.BuffData");
  record.Field("id", &BuffData::id, mark)
      .Field("buffName", &BuffData::buffName, mark)
      .Field("description", &BuffData::description, mark)
      .Field("icon", &BuffData::icon, mark)
      .Field("iconPriority", &BuffData::iconPriority, mark)
      .Field("priority", &BuffData::priority, mark)
      .Field("maxStack", &BuffData::maxStack, mark)
      .Field("tags", &BuffData::tags, mark)
      .Field("damageColor", &BuffData::damageColor, mark)
      .Field("isForever", &BuffData::isForever, mark)
      .Field("duration", &BuffData::duration, mark)
      .Field("tickTime", &BuffData::tickTime, mark)
      .Field("buffUpdateTime", &BuffData::buffUpdateTime, mark)
      .Field("buffRemoveStackUpdate", &BuffData::buffRemoveStackUpdate, mark);
  // Takes each name from BuffHookName by index, so a hook added to the enum, its names and the
  // table is registered without an edit here.
  for (std::size_t i = 0; i < HookMembers().size(); ++i)
    record.Field(std::string(BuffHookName(static_cast<BuffHook>(i))), HookMembers()[i], mark);
}

}  // namespace game
