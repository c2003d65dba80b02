#include "game/core/uuid_index.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/core/entity_link.h"
#include "game/core/uuid.h"

namespace game {

using engine::GameObject;

namespace {

bool ActiveEntity(const UUID& uuid) {
  const GameObject& o = uuid.gameObject();
  return o.activeInHierarchy() && o.CompareTag("Entity");
}

}  // namespace

// The object's own identity component, the first UUID it carries as the scans read it, on an
// object with an entity. The identity itself is not compared: SetID keeps every entry under
// its own text.
bool UUIDIndex::IsEntityIdentity(const UUID& uuid) {
  const GameObject& o = uuid.gameObject();
  if (o.isDestroyPending()) return false;
  if (o.components().front().get() != &uuid && o.TryGet<UUID>() != &uuid) return false;
  if (const engine::Component* e = uuid.entityCache_.Get(); e && !e->isDestroyPending()) return true;
  for (const auto& c : o.components())
    if (dynamic_cast<const EntityLink*>(c.get()) && !c->isDestroyPending()) {
      uuid.entityCache_ = c->handle();
      return true;
    }
  return false;
}

UUIDIndex& UUIDIndex::Of(engine::World& world) {
  if (auto* s = world.FindService<UUIDIndex>()) return *s;
  return world.AddService<UUIDIndex>();
}

void UUIDIndex::Add(const std::string& id, engine::Handle<UUID> uuid) {
  if (id.empty()) return;
  byId_[id].push_back(uuid);
}

void UUIDIndex::Remove(const std::string& id, engine::Handle<UUID> uuid) {
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  std::erase(it->second, uuid);
  if (it->second.empty()) byId_.erase(it);
}

GameObject* UUIDIndex::FindActiveEntity(engine::World& world, std::string_view id) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) return nullptr;
  GameObject* found = nullptr;
  int matches = 0;
  for (auto h : it->second)
    if (UUID* u = h.Get(); u && ActiveEntity(*u) && IsEntityIdentity(*u)) {
      found = &u->gameObject();
      ++matches;
    }
  // Two live objects sharing an identity: only the scan knows which comes first.
  return matches > 1 ? ScanActiveEntity(world, id) : found;
}

GameObject* UUIDIndex::FindAnyEntity(engine::World& world, std::string_view id) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) return nullptr;
  GameObject* found = nullptr;
  int matches = 0;
  for (auto h : it->second)
    if (UUID* u = h.Get(); u && IsEntityIdentity(*u)) {
      found = &u->gameObject();
      ++matches;
    }
  return matches > 1 ? ScanAnyEntity(world, id) : found;
}

GameObject* UUIDIndex::ScanActiveEntity(engine::World& world, std::string_view id) {
  for (GameObject* o : world.FindGameObjectsWithTag("Entity"))
    if (o->TryGet<EntityLink>())
      if (UUID* u = o->TryGet<UUID>(); u && u->ID() == id) return o;
  return nullptr;
}

GameObject* UUIDIndex::ScanAnyEntity(engine::World& world, std::string_view id) {
  for (UUID* u : world.FindObjectsOfType<UUID>(true)) {
    GameObject& o = u->gameObject();
    if (o.TryGet<UUID>() == u && o.TryGet<EntityLink>() && u->ID() == id) return &o;
  }
  return nullptr;
}

}  // namespace game
