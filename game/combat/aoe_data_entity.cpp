/*
 * Registers the spreadsheet form of an area effect, in which the tween and the hook lists are
 * plain text, and lists its marked fields through the registry.
 */
#include "game/combat/aoe_data_entity.h"

#include "engine/reflect/registry.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

std::vector<const engine::reflect::Field*> AoeDataEntity::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<AoeDataEntity>(registry);
}

// The field names match those AoeData registers, so a rename has to be made in both. No tween type
// is registered here, because aoeTween is a string in this record.
void AoeDataEntity::Register(engine::reflect::Registry& registry) {
  // Every field carries this mark, so the marked fields are the whole row.
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  using E = AoeDataEntity;
  registry.Record<E>("AoeDataEntity", "game.AoeDataEntity")
      .Field("id", &E::id, mark)
      .Field("prefab", &E::prefab, mark)
      .Field("damageRatio", &E::damageRatio, mark)
      .Field("procCoefficient", &E::procCoefficient, mark)
      .Field("radius", &E::radius, mark)
      .Field("moveSpeed", &E::moveSpeed, mark)
      .Field("removeOnGround", &E::removeOnGround, mark)
      .Field("hitFoe", &E::hitFoe, mark)
      .Field("hitAlly", &E::hitAlly, mark)
      .Field("duration", &E::duration, mark)
      .Field("tickTime", &E::tickTime, mark)
      .Field("aoeTween", &E::aoeTween, mark)
      .Field("OnCreate", &E::OnCreate, mark)
      .Field("OnRemove", &E::OnRemove, mark)
      .Field("OnTick", &E::OnTick, mark)
      .Field("OnEntityEnter", &E::OnEntityEnter, mark)
      .Field("OnEntityLeave", &E::OnEntityLeave, mark)
      .Field("OnBulletEnter", &E::OnBulletEnter, mark)
      .Field("OnBulletLeave", &E::OnBulletLeave, mark);
}

}  // namespace game
