/*
 * Describes the area effect record to the type registry, giving each field its name and the same
 * stat mark. Listing the stat fields goes back through that registry, so Register has to run on it
 * first.
 */
#include "game/combat/aoe_data.h"

#include "engine/reflect/registry.h"
#include "game/combat/entity_stats.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

std::vector<const engine::reflect::Field*> AoeData::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<AoeData>(registry);
}

void AoeData::Register(engine::reflect::Registry& registry) {
  // Comes first so that the tween type is registered before the aoeTween field refers to it.
  AoeTween::Register(registry);
  // One list holding a single mark, shared by all the fields below. A new stat field needs it too,
  // or GetStatsFields has no mark to find it by.
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  registry.Record<AoeData>("AoeData", "game.AoeData")
      .Field("id", &AoeData::id, mark)
      .Field("prefab", &AoeData::prefab, mark)
      .Field("damageRatio", &AoeData::damageRatio, mark)
      .Field("procCoefficient", &AoeData::procCoefficient, mark)
      .Field("radius", &AoeData::radius, mark)
      .Field("moveSpeed", &AoeData::moveSpeed, mark)
      .Field("removeOnGround", &AoeData::removeOnGround, mark)
      .Field("hitFoe", &AoeData::hitFoe, mark)
      .Field("hitAlly", &AoeData::hitAlly, mark)
      .Field("duration", &AoeData::duration, mark)
      .Field("tickTime", &AoeData::tickTime, mark)
      .Field("aoeTween", &AoeData::aoeTween, mark)
      .Field("OnCreate", &AoeData::OnCreate, mark)
      .Field("OnRemove", &AoeData::OnRemove, mark)
      .Field("OnTick", &AoeData::OnTick, mark)
      .Field("OnEntityEnter", &AoeData::OnEntityEnter, mark)
      .Field("OnEntityLeave", &AoeData::OnEntityLeave, mark)
      .Field("OnBulletEnter", &AoeData::OnBulletEnter, mark)
      .Field("OnBulletLeave", &AoeData::OnBulletLeave, mark);
}

}  // namespace game
