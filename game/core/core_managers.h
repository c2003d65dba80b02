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

/// The rest of a running game's persistent scene, after AddCoreManagers: the core, combat and
/// physics types, the physics service, the network client with the combat remote calls, and
/// one object each for the UI hub, the run state, the character, the directors, the level
/// generator, the items, the camera, scene loading and the network manager. Call once, before
/// the first frame. Switching to offline mode then joins the room "Offline" and loads the hub.
void AddGameManagers(engine::World& world);

}  // namespace game
