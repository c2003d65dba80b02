#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/combat/base_action_module.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// The boss door at the end of a level, run by its owner (the master): once opened it plays
/// its activation skill and, 4 s later, takes everybody into the boss scene.
class BossDoorHandler : public engine::Component {
 public:
  static constexpr std::string_view kActivationSkill = "Boss大门_激活效果";
  static constexpr const char* kBossScene = "Boss1Scene";

  /// The activation skill once looked up.
  std::shared_ptr<const BaseActionModule> action;

  static void RegisterType(engine::reflect::Registry& registry);

  /// Starts `StartGameCoroutine`.
  void StartGame();
  /// The activation skill on the door, 4 s, then the boss scene with relay.
  static engine::Routine StartGameCoroutine(engine::Handle<BossDoorHandler> self);
};

}  // namespace game
