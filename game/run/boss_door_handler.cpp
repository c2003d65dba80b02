/*
 * Runs the opening of the door as a coroutine: the skill first, a wait of `kOpenDelay` seconds,
 * then the load of the boss scene.
 */
#include "game/run/boss_door_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/core/scene_load_manager.h"
#include "game/run/gate_support.h"

namespace game {

namespace {
constexpr float kOpenDelay = 4;
}  // namespace

void BossDoorHandler::RegisterType(engine::reflect::Registry& registry) {
  if (!registry.Get<BossDoorHandler>()) registry.Component<BossDoorHandler>("BossDoorHandler");
}

void BossDoorHandler::StartGame() { StartRoutine(StartGameCoroutine(HandleAs<BossDoorHandler>())); }

engine::Routine BossDoorHandler::StartGameCoroutine(engine::Handle<BossDoorHandler> self) {
  if (BossDoorHandler* door = self.Get()) door->action = ApplyGateSkill(kActivationSkill, door->gameObject());
  co_await engine::WaitForSeconds{kOpenDelay};
  // The door may be destroyed during the wait, so the handle is resolved again; without the door
  // no scene is loaded.
  if (!self.Get()) co_return;
  SceneLoadManager::OnLoadScene(SceneLoadManager::GetSceneData(kBossScene), true);
}

}  // namespace game
