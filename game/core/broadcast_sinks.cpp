/*
 * Gives a World its sink table, adding it on the first request.
 */
#include "game/core/broadcast_sinks.h"

#include "engine/core/world.h"

namespace game {

BroadcastSinks& BroadcastSinks::Of(engine::World& world) {
  if (auto* s = world.FindService<BroadcastSinks>()) return *s;
  return world.AddService<BroadcastSinks>();
}

}  // namespace game
