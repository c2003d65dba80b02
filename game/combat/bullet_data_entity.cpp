/*
 * Describes the spreadsheet form of a bullet to the reflection registry, with the mark by which
 * GetStatsFields collects the fields.
 */
#include "game/combat/bullet_data_entity.h"

#include "engine/reflect/registry.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

std::vector<const engine::reflect::Field*> BulletDataEntity::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<BulletDataEntity>(registry);
}

void BulletDataEntity::Register(engine::reflect::Registry& registry) {
  // One list serves all the fields, so they carry the same mark.
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  using E = BulletDataEntity;
  // The names and their order match those BulletData registers, so a field renamed or added there
  // needs the same change here. Types may differ: tags, bulletTween and the three hook lists are
  // strings here, which is why no tween type is registered first.
  registry.Record<E>("BulletDataEntity", "game.BulletDataEntity")
      .Field("id", &E::id, mark)
      .Field("prefab", &E::prefab, mark)
      .Field("damageRatio", &E::damageRatio, mark)
      .Field("procCoefficient", &E::procCoefficient, mark)
      .Field("radius", &E::radius, mark)
      .Field("moveSpeed", &E::moveSpeed, mark)
      .Field("maxHitCount", &E::maxHitCount, mark)
      .Field("hitTargetDelay", &E::hitTargetDelay, mark)
      .Field("removeOnGround", &E::removeOnGround, mark)
      .Field("hitFoe", &E::hitFoe, mark)
      .Field("hitAlly", &E::hitAlly, mark)
      .Field("tags", &E::tags, mark)
      .Field("duration", &E::duration, mark)
      .Field("bulletTween", &E::bulletTween, mark)
      .Field("effectType", &E::effectType, mark)
      .Field("OnCreate", &E::OnCreate, mark)
      .Field("OnRemove", &E::OnRemove, mark)
      .Field("OnHit", &E::OnHit, mark);
}

}  // namespace game
