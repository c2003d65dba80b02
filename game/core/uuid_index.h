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

  void Add(const std::string& id, UUID& uuid);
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
  // Lookups are bound by memory reads: each entry keeps the handles a check needs, and the
  // usual single holder of an identity sits in the map node itself.
  struct Entry {
    engine::Handle<UUID> uuid;
    engine::Handle<engine::GameObject> object;
    mutable engine::Handle<engine::Component> entity;  // the entity component as last found
  };
  struct Entries {
    Entry first;
    std::vector<Entry> more;
  };
  /// The entry's object when its UUID is that object's identity on an entity, else null.
  static engine::GameObject* EntityOf(const Entry& entry);
  template <class Accept>
  engine::GameObject* Find(std::string_view id, Accept accept, bool& ambiguous) const;

  std::unordered_map<std::string, Entries, Hash, std::equal_to<>> byId_;
};

}  // namespace game
