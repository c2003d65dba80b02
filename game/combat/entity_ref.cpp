/*
 * Turns a game object into a value that can travel in a remote call, and such a value back into a
 * local object. A view id goes out as an integer and an identity as text, so the value's type
 * alone tells the lookup where to search. A reference that matches nothing yields an empty handle.
 */
#include "game/combat/entity_ref.h"

#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/core/uuid.h"
#include "game/core/uuid_index.h"

namespace game {

engine::net::Value EntityRefOf(const engine::GameObject* object) {
  if (!object) return {};
  // A view whose id is 0 has no number to send, so the object falls through to its identity.
  if (const auto* view = object->TryGet<engine::net::NetworkView>(); view && view->viewId() != 0)
    return engine::net::Value(view->viewId());
  if (const auto* id = object->TryGet<UUID>()) return engine::net::Value(id->ID());
  return {};
}

engine::net::Value EntityRefOf(engine::Handle<engine::GameObject> object) { return EntityRefOf(object.Get()); }

engine::Handle<engine::GameObject> FindEntityRef(const engine::net::Value& ref) {
  if (const std::int32_t* viewId = ref.TryGet<std::int32_t>()) {
    const auto* service = engine::net::NetworkService::Current();
    engine::net::NetworkView* view = service && *viewId != 0 ? service->FindView(*viewId) : nullptr;
    return view ? view->gameObject().handle() : engine::Handle<engine::GameObject>();
  }
  const std::string* id = ref.TryGet<std::string>();
  engine::World* world = engine::World::Current();
  // The length limit comes before the index search, so over-long text never reaches it.
  if (!id || id->empty() || id->size() > UUID::kMaxIdBytes || !world) return {};
  engine::GameObject* found = UUIDIndex::Of(*world).FindAnyEntity(*world, *id);
  return found ? found->handle() : engine::Handle<engine::GameObject>();
}

bool IsEntityRef(const engine::net::Value& ref) {
  if (ref.IsNull() || ref.Is<std::int32_t>()) return true;
  const std::string* id = ref.TryGet<std::string>();
  return id && id->size() <= UUID::kMaxIdBytes;
}

}  // namespace game
