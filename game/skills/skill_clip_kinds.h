#pragma once

namespace engine {
class World;
}

namespace game {

/// Registers the game's target, spawning, damage, buff, modifier, skill-cast and record kinds
/// with their enums, before any skill record is read.
void AddSkillClipKinds(engine::World& world);

}  // namespace game
