/*
 * Describes the bullet record to the reflection registry, field by field and under one shared
 * mark. GetStatsFields later picks the fields out by that mark.
 */
#include "game/combat/bullet_data.h"

#include "engine/reflect/registry.h"
#include "game/combat/entity_stats.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

std::vector<const engine::reflect::Field*> BulletData::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<BulletData>(registry);
}

void BulletData::Register(engine::reflect::Registry& registry) {
  // The tween type is registered along with the bullet, whose bulletTween field points to one.
  BulletTween::Register(registry);
  // Every field below is given this mark; one added without it would be missing from
  // GetStatsFields.
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  // The calls follow the declaration order of the struct. The two compiled expressions are left
  // out, as they are derived from the damageRatio and duration texts.
  registry.Record<BulletData>("BulletData", "game.BulletData")
      .Field("id", &BulletData::id, mark)
      .Field("prefab", &BulletData::prefab, mark)
      .Field("damageRatio", &BulletData::damageRatio, mark)
      .Field("procCoefficient", &BulletData::procCoefficient, mark)
      .Field("radius", &BulletData::radius, mark)
      .Field("moveSpeed", &BulletData::moveSpeed, mark)
      .Field("maxHitCount", &BulletData::maxHitCount, mark)
      .Field("hitTargetDelay", &BulletData::hitTargetDelay, mark)
      .Field("removeOnGround", &BulletData::removeOnGround, mark)
      .Field("hitFoe", &BulletData::hitFoe, mark)
      .Field("hitAlly", &BulletData::hitAlly, mark)
      .Field("tags", &BulletData::tags, mark)
      .Field("duration", &BulletData::duration, mark)
      .Field("bulletTween", &BulletData::bulletTween, mark)
      .Field("effectType", &BulletData::effectType, mark)
      .Field("OnCreate", &BulletData::OnCreate, mark)
      .Field("OnRemove", &BulletData::OnRemove, mark)
      .Field("OnHit", &BulletData::OnHit, mark);
}

}  // namespace game
