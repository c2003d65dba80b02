/*
 * Finds the object that holds a given identity through a hash map instead of a walk over the
 * World. `Add` and `Remove` keep the map, `Find` filters an identity's entries through `EntityOf`
 * and the caller's test, and the two public finders fall back to a scan when more than one object
 * passes. Entries hold handles, so an object destroyed since is skipped at lookup.
 */
#include "game/core/uuid_index.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/core/entity_link.h"
#include "game/core/uuid.h"

namespace game {

using engine::GameObject;

// The object's own identity component, the first UUID it carries as the scans read it, on an
// object with an entity. The identity itself is not compared: SetID keeps every entry under
// its own text.
GameObject* UUIDIndex::EntityOf(const Entry& entry) {
  GameObject* o = entry.object.Get();
  UUID* uuid = entry.uuid.Get();
  if (!o || !uuid || o->isDestroyPending()) return nullptr;
  // The first component is compared directly, which spares the `TryGet` search in that case. A
  // second UUID on the same object fails both tests.
  if (o->components().front().get() != uuid && o->TryGet<UUID>() != uuid) return nullptr;
  // The entity handle from an earlier lookup is tried first; the components are searched again
  // only when it no longer resolves or its component is being destroyed.
  if (const engine::Component* e = entry.entity.Get(); e && !e->isDestroyPending()) return o;
  for (const auto& c : o->components())
    if (dynamic_cast<const EntityLink*>(c.get()) && !c->isDestroyPending()) {
      entry.entity = c->handle();
      return o;
    }
  return nullptr;
}

UUIDIndex& UUIDIndex::Of(engine::World& world) {
  if (auto* s = world.FindService<UUIDIndex>()) return *s;
  return world.AddService<UUIDIndex>();
}

void UUIDIndex::Add(const std::string& id, UUID& uuid) {
  if (id.empty()) return;
  const Entry entry{uuid.HandleAs<UUID>(), uuid.objectHandle(), {}};
  auto [it, added] = byId_.try_emplace(id, Entries{entry, {}});
  if (!added) it->second.more.push_back(entry);
}

void UUIDIndex::Remove(const std::string& id, engine::Handle<UUID> uuid) {
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  Entries& e = it->second;
  std::erase_if(e.more, [&](const Entry& x) { return x.uuid == uuid; });
  if (e.first.uuid == uuid) {
    if (e.more.empty()) {
      byId_.erase(it);
      return;
    }
    // `first` must hold an entry while the node exists, so the oldest of `more` moves up. With A,
    // B and C, removing A leaves B first and C in `more`.
    e.first = e.more.front();
    e.more.erase(e.more.begin());
  }
}

template <class Accept>
GameObject* UUIDIndex::Find(std::string_view id, Accept accept, bool& ambiguous) const {
  ambiguous = false;
  auto it = byId_.find(id);
  if (it == byId_.end()) return nullptr;
  GameObject* found = nullptr;
  auto consider = [&](const Entry& entry) {
    GameObject* o = EntityOf(entry);
    if (!o || !accept(*o)) return;
    // With two matches `found` ends as the last one, so it is no answer while `ambiguous` is set;
    // both callers scan again then.
    if (found) ambiguous = true;
    found = o;
  };
  consider(it->second.first);
  for (const Entry& entry : it->second.more) consider(entry);
  return found;
}

GameObject* UUIDIndex::FindActiveEntity(engine::World& world, std::string_view id) const {
  bool ambiguous = false;
  GameObject* found =
      Find(id, [](const GameObject& o) { return o.activeInHierarchy() && o.CompareTag("Entity"); }, ambiguous);
  // Two live objects sharing an identity: only the scan knows which comes first.
  return ambiguous ? ScanActiveEntity(world, id) : found;
}

GameObject* UUIDIndex::FindAnyEntity(engine::World& world, std::string_view id) const {
  bool ambiguous = false;
  GameObject* found = Find(id, [](const GameObject&) { return true; }, ambiguous);
  return ambiguous ? ScanAnyEntity(world, id) : found;
}

GameObject* UUIDIndex::ScanActiveEntity(engine::World& world, std::string_view id) {
  GameObject* found = nullptr;
  world.ForEachWithTag("Entity", [&](GameObject& o) {
    // The walk is not cut short; the `!found` test is what keeps the first match.
    if (!found && o.TryGet<EntityLink>())
      if (UUID* u = o.TryGet<UUID>(); u && u->ID() == id) found = &o;
  });
  return found;
}

GameObject* UUIDIndex::ScanAnyEntity(engine::World& world, std::string_view id) {
  for (UUID* u : world.FindObjectsOfType<UUID>(true)) {
    GameObject& o = u->gameObject();
    if (o.TryGet<UUID>() == u && o.TryGet<EntityLink>() && u->ID() == id) return &o;
  }
  return nullptr;
}

}  // namespace game
