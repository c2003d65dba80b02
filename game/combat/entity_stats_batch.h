#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/service.h"
#include "engine/net/value.h"

namespace engine {
class World;
}

namespace game {

/// The state messages this client's entities owe the others in one frame, sent together at the
/// frame's end: one "SyncUpdateEntitiesStats" call on the local character's view carries, for
/// each entity in rising view order, its view id less the one before (the first as it is), then
/// the name, stats and buffs that "SyncUpdateEntityStats" would carry, so that a call's header
/// goes once a frame rather than once an entity. The character's view is on every client in the
/// room for as long as this client is, so no entity's message waits on another's view.
class EntityStatsBatch : public engine::Service {
 public:
  static constexpr std::size_t kStride = 4;
  /// Most entities one call carries; more go in further calls.
  static constexpr std::size_t kMaxEntities = 16;

  /// The World's batch, made on first use.
  static EntityStatsBatch& Of(engine::World& world);
  explicit EntityStatsBatch(engine::World& world) : world_(world) {}

  /// Queues the message of the entity on `viewId` for the frame's end; false (nothing queued
  /// and nothing moved) when this client has no character view to send it on.
  bool Queue(std::int32_t viewId, engine::net::Value&& name, engine::net::ValueMap&& stats,
             engine::net::ValueMap&& buffs);
  /// Sends what was queued. Entities no longer ours by now are left out.
  void EndFrame() override;

 private:
  struct Entry {
    std::int32_t viewId = 0;
    engine::net::Value name;
    engine::net::ValueMap stats, buffs;
  };

  engine::World& world_;
  std::vector<Entry> queued_;  // reused every frame
};

}  // namespace game
