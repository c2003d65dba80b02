/*
 * Fixes a bullet's lifetime once, at its spawn, by evaluating the record's duration expression
 * against whoever fired it.
 */
#include "game/combat/bullet_info.h"

#include <utility>

#include "engine/core/game_object.h"
#include "game/combat/entity.h"
#include "game/combat/placeholder_type.h"

namespace game {

BulletInfo::BulletInfo(std::shared_ptr<const BulletData> bulletData_, engine::Handle<engine::GameObject> creator_)
    : bulletData(std::move(bulletData_)), creator(creator_) {
  const engine::GameObject* owner = creator.Get();
  const PlaceholderType context(owner ? owner->TryGet<Entity>() : nullptr);
  // Reads the member, since the parameter was moved from; without a record the timer stays 0.
  if (bulletData) durationTimer = bulletData->durationExpression.Evaluate(bulletData->duration, &context).value_or(0.0f);
}

}  // namespace game
