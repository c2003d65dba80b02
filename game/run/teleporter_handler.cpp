/*
 * Advances the run from one stage to the next in a routine that works mostly on state shared
 * through the statics of CoeffManager and RandomRoomManager. The stage count is settled first,
 * because both the end-of-run test and the choice of room configuration depend on it. The scene
 * change comes last, after a wait that the teleporter must outlive.
 */
#include "game/run/teleporter_handler.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "game/core/random_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "game/run/gate_support.h"
#include "game/run/random_room_manager.h"

namespace game {

namespace {
constexpr float kStartDelay = 4;
}  // namespace

void TeleporterHandler::RegisterType(engine::reflect::Registry& registry) {
  if (!registry.Get<TeleporterHandler>()) registry.Component<TeleporterHandler>("TeleporterHandler");
}

void TeleporterHandler::StartNextLevel() { StartRoutine(StartNextLevelCoroutine(HandleAs<TeleporterHandler>())); }

int TeleporterHandler::StageCap(GameMode mode) {
  switch (mode) {
    case GameMode::DemoMode: return 1;
    case GameMode::NormalMode: return 3;
    case GameMode::DilatationMode: return 5;
  }
  return 3;
}

engine::Routine TeleporterHandler::StartNextLevelCoroutine(engine::Handle<TeleporterHandler> self) {
  auto& run = CoeffManager::statics();
  const CoeffManager* coeff = CoeffManager::instance();
  // Without a bound CoeffManager the normal mode's cap of 3 applies: a count of 2 still advances
  // to 3, and the next call ends the run.
  const int cap = StageCap(coeff ? coeff->gameMode : GameMode::NormalMode);
  // The last stage's teleporter ends the run; no stage past it is announced or set up.
  if (run.StagesCompleted + 1 > static_cast<float>(cap)) {
    run.StagesCompleted = static_cast<float>(cap);
    CharactersManager::ForceGameover();
    co_return;
  }
  run.StagesCompleted += 1;
  engine::LogInfo("当前阶段: {}", run.StagesCompleted);
  if (RandomRoomManager* rooms = RandomRoomManager::instance(); rooms && !rooms->roomInfoList.empty()) {
    // Counts start at 1 and indices at 0, so stage 1 reads entry 0 and stage 7 reads entry 4; a
    // list of three entries lowers that to 2.
    const int index = std::clamp(static_cast<int>(run.StagesCompleted) - 1, 0, kLastConfiguration);
    RandomRoomManager::statics().roomInfo =
        rooms->roomInfoList[std::min<std::size_t>(static_cast<std::size_t>(index), rooms->roomInfoList.size() - 1)];
  }
  run.isStart = true;
  if (TeleporterHandler* teleporter = self.Get())
    teleporter->action = ApplyGateSkill(kActivationSkill, teleporter->gameObject());
  co_await engine::WaitForSeconds{kStartDelay};
  // The object may be destroyed during the wait, so the handle is resolved again; the stage count
  // stays raised even then.
  if (!self.Get()) co_return;
  if (RandomManager* random = RandomManager::instance())
    random->UpdateRandomQueue(random->Dequeue(RandomManager::kFreshSeedMin, RandomManager::kFreshSeedMax), true);
  SceneLoadManager::OnLoadScene(SceneLoadManager::GetSceneData(kLevelScene), true);
}

}  // namespace game
