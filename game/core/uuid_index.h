#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/service.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace game {

class UUID;

/// Every `UUID` of one World by its identity, beside the scans that the finders are specified
/// by: a lookup gives the same object as the scan, without walking every object.
class UUIDIndex : public engine::Service {
 public:
  static UUIDIndex& Of(engine::World& world);

  void Add(const std::string& id, engine::Handle<UUID> uuid);
  void Remove(const std::string& id, engine::Handle<UUID> uuid);

  /// The first active object tagged "Entity", in the engine's order, that carries an entity
  /// and whose UUID is `id`; null when none.
  engine::GameObject* FindActiveEntity(engine::World& world, std::string_view id) const;
  /// The first object, inactive ones included, that carries an entity and whose UUID is `id`.
  engine::GameObject* FindAnyEntity(engine::World& world, std::string_view id) const;

  /// The same answers by walking the objects, as the finders are specified.
  static engine::GameObject* ScanActiveEntity(engine::World& world, std::string_view id);
  static engine::GameObject* ScanAnyEntity(engine::World& world, std::string_view id);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static bool IsEntityIdentity(const UUID& uuid);
  std::unordered_map<std::string, std::vector<engine::Handle<UUID>>, Hash, std::equal_to<>> byId_;
};

}  // namespace game
