#include "game/core/core_managers.h"

#include "engine/core/world.h"
#include "game/core/archive_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/input_control_manager.h"
#include "game/core/manager_instances.h"
#include "game/core/random_manager.h"

namespace game {

void AddCoreManagers(engine::World& world) {
  // Added here, outside any pass over the services, rather than by the first manager to wake.
  ManagerInstances::Of(world);
  const int active = world.activeScene();
  world.SetActiveScene(engine::World::kPersistentScene);
  world.CreateObject("InputControlManager").AddComponent<InputControlManager>();
  world.CreateObject("ArchiveManager").AddComponent<ArchiveManager>();
  world.CreateObject("RandomManager").AddComponent<RandomManager>();
  world.CreateObject("AudioManager").AddComponent<AudioManager>();
  world.SetActiveScene(active);
}

}  // namespace game
