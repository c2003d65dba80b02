#pragma once

namespace engine {
class World;
}

namespace game {

/// Registers the skill kinds that drive the interface: the quest, the message bar, the boss
/// bar, the reticle's pulse and the screen transitions.
void AddInterfaceSkillKinds(engine::World& world);

}  // namespace game
