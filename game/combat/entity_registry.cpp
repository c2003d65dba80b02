/*
 * Keeps enabled entities in sorted lists for the target and player searches. Add only queues an
 * entry; a visit first runs FilePending, which sorts the queue into one list per faction and the
 * player list, then CatchUp, which corrects what changed without a call to the registry. Entries
 * hold handles and are ordered by creation order, which the binary searches and the merge of both
 * lists depend on.
 */
#include "game/combat/entity_registry.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "game/combat/entity.h"
#include "game/combat/entity_roles.h"
#include "game/core/entity_link.h"

namespace game {

EntityRegistry& EntityRegistry::Of(engine::World& world) {
  if (auto* s = world.FindService<EntityRegistry>()) return *s;
  return world.AddService<EntityRegistry>();
}

// Places the entry after those of equal order: 5 put into 3, 5, 8 lands just before the 8.
void EntityRegistry::Insert(List& list, const Entry& entry) {
  const auto at = std::upper_bound(list.begin(), list.end(), entry.order,
                                   [](std::uint64_t order, const Entry& e) { return order < e.order; });
  list.insert(at, entry);
}

EntityRegistry::List::iterator EntityRegistry::Find(List& list, std::uint64_t order, engine::Handle<Entity> entity) {
  auto it = std::lower_bound(list.begin(), list.end(), order,
                             [](const Entry& e, std::uint64_t o) { return e.order < o; });
  // Two entities on one object share its order.
  for (; it != list.end() && it->order == order; ++it)
    if (it->entity == entity) return it;
  return list.end();
}

void EntityRegistry::Add(Entity& entity) {
  const engine::GameObject& o = entity.gameObject();
  pending_.push_back(Entry{o.creationOrder(), o.handle(), entity.HandleAs<Entity>()});
}

void EntityRegistry::Remove(const Entity& entity) {
  const std::uint64_t order = entity.gameObject().creationOrder();
  const engine::Handle<Entity> handle = entity.HandleAs<Entity>();
  if (auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Entry& e) { return e.entity == handle; });
      it != pending_.end()) {
    pending_.erase(it);
    return;
  }
  if (auto it = Find(players_, order, handle); it != players_.end()) players_.erase(it);
  // Both lists are searched, because the faction field may have changed since filing and no longer
  // tell which list holds the entry.
  for (List& list : lists_)
    if (auto it = Find(list, order, handle); it != list.end()) {
      list.erase(it);
      return;
    }
}

void EntityRegistry::FilePending() {
  for (const Entry& entry : pending_) {
    const Entity* entity = entry.entity.Get();
    const engine::GameObject* o = entry.object.Get();
    if (!entity || !o) continue;
    // A shot is never a target: only a box collider makes an entity one.
    if (o->TryGet<ShotEntityRole>() && !o->TryGet<engine::physics::BoxCollider2D>()) continue;
    List& list = lists_[Index(entity->factionsType)];
    if (Find(list, entry.order, entry.entity) != list.end()) continue;
    Insert(list, entry);
    if (o->TryGet<PlayerMoveLink>()) Insert(players_, entry);
  }
  pending_.clear();
}

// The faction field must already hold the new value, since it picks the home list. An entity that
// is only queued is not found here and gets its list in FilePending. The player list is not split
// by faction, so it needs no change.
void EntityRegistry::Refile(const Entity& entity) {
  const std::uint64_t order = entity.gameObject().creationOrder();
  const engine::Handle<Entity> handle = entity.HandleAs<Entity>();
  List& home = lists_[Index(entity.factionsType)];
  List& other = lists_[1 - Index(entity.factionsType)];
  if (auto it = Find(other, order, handle); it != other.end()) {
    const Entry entry = *it;
    other.erase(it);
    Insert(home, entry);
  }
}

void EntityRegistry::CatchUp(const engine::World& world) {
  const engine::Time& time = world.time();
  // A change in either value starts a new scan, so two fixed steps within one frame each get one,
  // while further visits in the same step return here.
  if (time.frameCount == caughtUpFrame_ && time.fixedTime == caughtUpStep_) return;
  caughtUpFrame_ = time.frameCount;
  caughtUpStep_ = time.fixedTime;
  for (std::size_t from = 0; from < lists_.size(); ++from) {
    List& list = lists_[from];
    for (std::size_t i = 0; i < list.size();) {
      const Entity* entity = list[i].entity.Get();
      if (!entity || Index(entity->factionsType) == from) {
        ++i;
        continue;
      }
      const Entry entry = list[i];
      // The next entry slides into position i, so i stays put. An entry moved from list 0 to list
      // 1 is met again there and left alone, since its faction now matches.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      Insert(lists_[1 - from], entry);
    }
  }
  // Merged back into creation order; the list keeps its storage.
  players_.clear();
  ForEachEntry([&](const Entry& e) {
    if (const engine::GameObject* o = e.object.Get(); o && o->TryGet<PlayerMoveLink>()) players_.push_back(e);
  });
}

}  // namespace game
