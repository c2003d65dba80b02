#pragma once

namespace engine {
class World;
}

namespace game {

/// Adds the core service managers to the World's persistent scene, one object each named after
/// its manager: input actions and control type (InputControlManager), the save profile and
/// settings (ArchiveManager), the shared random stream (RandomManager) and music and sound
/// (AudioManager). Call once, after the engine services, so that the settings reach the window
/// and the mixer when the managers start.
void AddCoreManagers(engine::World& world);

}  // namespace game
