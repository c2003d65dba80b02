#include "game/combat/entity_command.h"

#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "game/combat/entity.h"
#include "game/combat/entity_registry.h"
#include "game/core/network_manager.h"

namespace game {
namespace {

constexpr const char* kEntityTag = "Entity";
// Where the sort puts an inactive player: behind everyone in any real scene.
constexpr float kInactiveDistance = 999999.0f;

float Distance(const engine::GameObject& a, const engine::GameObject& b) {
  return (a.Position() - b.Position()).Length();
}

// The nearest object that `walk` offers and `keep(object, distance)` accepts. The first of
// the nearest wins, so ties keep the walk's order: creation order, as the tag search's.
template <class Walk, class Keep>
engine::Handle<engine::GameObject> Nearest(const engine::GameObject& from, Walk&& walk, Keep&& keep) {
  const engine::GameObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  // Read once: the search never moves anything.
  const engine::Vec3 at = from.Position();
  walk([&](const engine::GameObject& o) {
    const float d = (at - o.Position()).Length();
    if (d < bestDistance && keep(o, d)) {
      bestDistance = d;
      best = &o;
    }
  });
  return best ? best->handle() : engine::Handle<engine::GameObject>{};
}

// Every active object tagged "Entity", shots included.
auto TaggedEntities(const engine::GameObject& from) {
  return [&from](auto&& visit) { from.world().ForEachWithTag(kEntityTag, visit); };
}

bool IsNamed(const engine::GameObject& o, const std::string& name) {
  if (name.empty()) return true;
  const Entity* entity = o.TryGet<Entity>();
  return entity && entity->entityName.find(name) != std::string::npos;
}

bool HasBox(const engine::GameObject& o) { return o.TryGet<engine::physics::BoxCollider2D>() != nullptr; }

}  // namespace

bool EntityCommand::IsTaggedLive(const engine::GameObject& o) {
  return o.activeInHierarchy() && !o.isDestroyPending() && o.CompareTag(kEntityTag);
}

engine::GameObject* EntityCommand::ResolveTarget(engine::Handle<engine::GameObject> target) {
  if (target) return target.Get();
  return NetworkManager::GetMinePlayer();
}

engine::Handle<engine::GameObject> EntityCommand::GetEntityThreat(engine::Handle<engine::GameObject> target) {
  const engine::GameObject* self = ResolveTarget(target);
  const Entity* entity = self ? self->TryGet<Entity>() : nullptr;
  if (!entity) return {};
  // The highest threat of another faction; of equal threats the one listed first.
  const EntityThreat::Entry* best = nullptr;
  for (const EntityThreat::Entry& entry : entity->entityThreat.threatList) {
    if (best && !(entry.second > best->second)) continue;
    const engine::GameObject* other = entry.first.Get();
    if (!other || !other->activeInHierarchy()) continue;
    const Entity* otherEntity = other->TryGet<Entity>();
    if (otherEntity && otherEntity->factionsType != entity->factionsType) best = &entry;
  }
  return best ? best->first : engine::Handle<engine::GameObject>{};
}

engine::Handle<engine::GameObject> EntityCommand::GetNearEntity(std::string name,
                                                                engine::Handle<engine::GameObject> target) {
  const engine::GameObject* self = ResolveTarget(target);
  if (!self) return {};
  return Nearest(*self, TaggedEntities(*self), [&](const engine::GameObject& o, float) { return IsNamed(o, name); });
}

engine::Handle<engine::GameObject> EntityCommand::GetNearEnemy(std::string name,
                                                               engine::Handle<engine::GameObject> target,
                                                               float distance) {
  const engine::GameObject* self = ResolveTarget(target);
  if (!self) return {};
  return Nearest(*self, TaggedEntities(*self), [&](const engine::GameObject& o, float d) {
    const Entity* entity = o.TryGet<Entity>();
    // A NaN bound keeps nothing: every comparison with it fails.
    return IsNamed(o, name) && HasBox(o) && !(entity && entity->IsPlayerCharacter()) && d <= distance;
  });
}

engine::Handle<engine::GameObject> EntityCommand::GetNearEnemyTarget(engine::Handle<engine::GameObject> target,
                                                                     FactionsType factionsType, float distance) {
  const engine::GameObject* self = ResolveTarget(target);
  if (!self) return {};
  engine::World& world = self->world();
  // The registry offers the faction's entities alone; what the tag search would skip is
  // skipped here too.
  const auto ofFaction = [&](auto&& visit) {
    EntityRegistry::Of(world).ForEachOfFaction(world, factionsType, [&](const engine::GameObject& o) {
      if (IsTaggedLive(o)) visit(o);
    });
  };
  return Nearest(*self, ofFaction, [&](const engine::GameObject& o, float d) {
    // The distance first: it rules out most of the crowd without a component lookup.
    if (!(d <= distance) || &o == self) return false;
    const Entity* entity = o.TryGet<Entity>();
    return entity && entity->factionsType == factionsType && HasBox(o);
  });
}

void EntityCommand::EntityNearBubbleSort(const engine::GameObject& creator, std::span<engine::GameObject*> list) {
  const std::size_t n = list.size();
  if (n < 2) return;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t j = 0; j + 1 < n - i; ++j) {
      const float next = Distance(creator, *list[j + 1]);
      const float here = list[j]->activeInHierarchy() ? Distance(creator, *list[j]) : kInactiveDistance;
      if (next < here) std::swap(list[j], list[j + 1]);
    }
  }
}

}  // namespace game
