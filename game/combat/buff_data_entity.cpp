/*
 * Describes the flat row form of a buff to the reflection registry and reads its field list back
 * from there, so Register comes first. The two enum fields use types that BuffData::Register adds;
 * nothing here registers them.
 */
#include "game/combat/buff_data_entity.h"

#include "engine/reflect/registry.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

std::vector<const engine::reflect::Field*> BuffDataEntity::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<BuffDataEntity>(registry);
}

void BuffDataEntity::Register(engine::reflect::Registry& registry) {
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  using E = BuffDataEntity;
  // The names and their order repeat those of BuffData by hand, so a field added or renamed there
  // needs the same change here. The hook lists are spelled out because the table in BuffData
  // points at members of BuffData and cannot address this type.
  registry.Record<E>("BuffDataEntity", "game.BuffDataEntity")
      .Field("id", &E::id, mark)
      .Field("buffName", &E::buffName, mark)
      .Field("description", &E::description, mark)
      .Field("icon", &E::icon, mark)
      .Field("iconPriority", &E::iconPriority, mark)
      .Field("priority", &E::priority, mark)
      .Field("maxStack", &E::maxStack, mark)
      .Field("tags", &E::tags, mark)
      .Field("damageColor", &E::damageColor, mark)
      .Field("isForever", &E::isForever, mark)
      .Field("duration", &E::duration, mark)
      .Field("tickTime", &E::tickTime, mark)
      .Field("buffUpdateTime", &E::buffUpdateTime, mark)
      .Field("buffRemoveStackUpdate", &E::buffRemoveStackUpdate, mark)
      .Field("OnCreate", &E::OnCreate, mark)
      .Field("OnRemove", &E::OnRemove, mark)
      .Field("OnTick", &E::OnTick, mark)
      .Field("OnHit", &E::OnHit, mark)
      .Field("OnBeHurt", &E::OnBeHurt, mark)
      .Field("OnKill", &E::OnKill, mark)
      .Field("OnBeKill", &E::OnBeKill, mark)
      .Field("OnCrit", &E::OnCrit, mark)
      .Field("OnLevelUp", &E::OnLevelUp, mark)
      .Field("OnMissile", &E::OnMissile, mark)
      .Field("OnSkill", &E::OnSkill, mark)
      .Field("OnReloadAmmo", &E::OnReloadAmmo, mark);
}

}  // namespace game
