#include "game/ui/entity_ui_handler.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/entity.h"

namespace game {

namespace {

// The kept component when it still stands for what TryGet<T> on `object` finds, else the
// lookup again (kept when found).
template <class T>
T* Kept(engine::Handle<T>& kept, engine::GameObject& object) {
  T* t = kept.Get();
  if (t && !t->isDestroyPending() && t->objectHandle() == object.handle()) return t;
  t = object.TryGet<T>();
  kept = t ? t->template HandleAs<T>() : engine::Handle<T>();
  return t;
}

}  // namespace

void EntityUIHandler::Start() { showTimer = 1; }

void EntityUIHandler::Update() {
  showTimer -= world().time().deltaTime;
  engine::GameObject* owner = gameObject().parent();
  const Entity* entity = owner ? Kept(entity_, *owner) : nullptr;
  if (!entity) return;
  const EntityStats& m = entity->groupStats.entityStats;
  const CurrentStats& c = entity->groupStats.currentStats;
  const bool hurt = c.hp < m.maxHp || c.shield < m.maxShield || c.tempHp > 0;
  // The plain reads first: whether the entity is a player's character is a component lookup.
  isShow_ = m.isBoss <= 0 && hurt && (showTimer < 0 || entity->IsPlayerCharacter());
  if (auto* bar = Kept(bar_, gameObject())) {
    bar->SetEnabled(isShow_);
    gameObject().transform().localScale.x = m.maxHp > 0 ? std::clamp(c.hp / m.maxHp, 0.0f, 1.0f) : 0.0f;
  }
}

}  // namespace game
