#include "game/ui/entity_ui_handler.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/entity.h"

namespace game {

void EntityUIHandler::Start() { showTimer = 1; }

void EntityUIHandler::Update() {
  showTimer -= world().time().deltaTime;
  engine::GameObject* owner = gameObject().parent();
  const Entity* entity = owner ? owner->TryGet<Entity>() : nullptr;
  if (!entity) return;
  const EntityStats& m = entity->groupStats.entityStats;
  const CurrentStats& c = entity->groupStats.currentStats;
  const bool hurt = c.hp < m.maxHp || c.shield < m.maxShield || c.tempHp > 0;
  isShow_ = (entity->IsPlayerCharacter() || showTimer < 0) && m.isBoss <= 0 && hurt;
  if (auto* bar = gameObject().TryGet<engine::render::SpriteRenderer>()) {
    bar->SetEnabled(isShow_);
    gameObject().transform().localScale.x = m.maxHp > 0 ? std::clamp(c.hp / m.maxHp, 0.0f, 1.0f) : 0.0f;
  }
}

}  // namespace game
