#pragma once

namespace engine {
class World;
}

namespace game {

/// Registers the clips that work on their skill's timeline itself: the charge and the
/// action-speed clips.
void AddChargeKinds(engine::World& world);

}  // namespace game
