#pragma once

namespace engine {
class World;
}

namespace game {

/// Registers the condition kinds of the World's skills: their clips on the skill track (the
/// near-entity test only in the instant lists) and their condition modules.
void AddConditionKinds(engine::World& world);

}  // namespace game
