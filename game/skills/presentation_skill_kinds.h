#pragma once

namespace engine {
class World;
}

namespace game {

/// Registers the skill kinds that present a skill: camera shakes and framing, effects, sounds,
/// the look of sprites and the binding of animation tracks.
void AddPresentationSkillKinds(engine::World& world);

}  // namespace game
