#pragma once

namespace engine {
class World;
}

namespace game {

/// Registers the enemy behaviour tasks with the World's behaviour-tree service and the enemy
/// components with its registry. Needs the service; once per World.
void RegisterEnemyTypes(engine::World& world);

}  // namespace game
