#pragma once
#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/combat/base_action_module.h"
#include "game/run/coeff_manager.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// The teleporter of the boss scene, run by its owner (the master): once the boss is dead it
/// takes everybody to the next stage's level.
class TeleporterHandler : public engine::Component {
 public:
  static constexpr std::string_view kActivationSkill = "便利店冰箱_激活效果";
  static constexpr const char* kLevelScene = "LevelScene";
  /// The stage configurations beyond the fifth repeat the fifth.
  static constexpr int kLastConfiguration = 4;

  /// The activation skill once looked up.
  std::shared_ptr<const BaseActionModule> action;

  static void RegisterType(engine::reflect::Registry& registry);

  /// The stages a run of `mode` has: 1, 3 or 5.
  static int StageCap(GameMode mode);
  /// Starts `StartNextLevelCoroutine`.
  void StartNextLevel();
  /// One stage more (logged "当前阶段: <n>"), its configuration current, the run clock on, the
  /// activation skill on the teleporter, 4 s, then a new shared seed and the level scene, both
  /// with relay. Past the game mode's last stage (`StageCap`) the run ends for everybody instead.
  static engine::Routine StartNextLevelCoroutine(engine::Handle<TeleporterHandler> self);
};

}  // namespace game
