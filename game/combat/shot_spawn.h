#pragma once
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"

namespace game {

/// A pooled shot object (a bullet or an area) taken for its creator.
template <class Handler>
struct ShotObject {
  engine::GameObject* object = nullptr;  ///< null when nothing was taken
  Handler* handler = nullptr;
  Entity* entity = nullptr;
  const Entity* owner = nullptr;  ///< the creator's
};

/// Takes a pooled networked object of template `path`, owned here, for the shot of record `id`
/// that `creator` makes. Nothing (one log line under `tag`) when the creator is gone, inactive
/// or no entity, or the template is missing or lacks a Handler or an Entity.
template <class Handler>
ShotObject<Handler> TakeShotObject(engine::GameObject* creator, std::string_view id, std::string_view path,
                                   std::string_view tag) {
  ShotObject<Handler> shot;
  shot.owner = creator && !creator->isDestroyPending() ? creator->TryGet<Entity>() : nullptr;
  if (!shot.owner || !creator->activeInHierarchy()) {
    engine::LogWarning("[{}] {} made without a creator: nothing spawned", tag, id);
    return {};
  }
  engine::World* world = engine::World::Current();
  if (!world || !world->assets().HasTemplate(path)) {
    engine::LogError("[{}] {}: no template {}: nothing spawned", tag, id, path);
    return {};
  }
  engine::GameObject* object = NetworkManager::GetNetworkObject(path);
  if (!object) return {};
  shot.handler = object->TryGet<Handler>();
  shot.entity = object->TryGet<Entity>();
  if (!shot.handler || !shot.entity) {
    engine::LogError("[{}] {} lacks its handler or an Entity: not spawned", tag, path);
    NetworkManager::PushObject(*object);
    return {};
  }
  shot.object = object;
  return shot;
}

/// TakeShotObject of the template `folder` + `prefab`, the path built in `kept`, a manager's
/// buffer that keeps its capacity, so a spawn allocates no path once warm. The buffer is taken
/// while in use: a spawn nested in this one (from a hook) starts with a fresh one.
template <class Handler>
ShotObject<Handler> TakeShotObject(engine::GameObject* creator, std::string_view id, std::string_view folder,
                                   std::string_view prefab, std::string* kept, std::string_view tag) {
  std::string path = kept ? std::move(*kept) : std::string();
  path.assign(folder).append(prefab);
  ShotObject<Handler> shot = TakeShotObject<Handler>(creator, id, path, tag);
  if (kept) *kept = std::move(path);
  return shot;
}

}  // namespace game
