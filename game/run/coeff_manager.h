#pragma once
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "game/core/manager_instances.h"

namespace game {

/// The run-state manager. Its static values outlive any instance, so they live in the
/// World's `CoeffManager::Statics`; the static accessors read the current World's.
class CoeffManager : public BoundManager<CoeffManager> {
 public:
  /// Statue points of the current stage; the boss door opens at 3 or more.
  int curStatue = 0;

  /// The run's static values of one World.
  struct Statics : engine::Service {
    bool isStart = false;  ///< the run clock runs while set
    float TimeInSeconds = 0;
    float StagesCompleted = 1;
    float DifficultyValue = 1;
    float EnemyLevel = 1;
    float Coeff = 1;
    float PlayerCount = 1;
  };

  /// The current World's statics, added on first use. Needs a current World.
  static Statics& statics() {
    engine::World& world = *engine::World::Current();
    if (auto* s = world.FindService<Statics>()) return *s;
    return world.AddService<Statics>();
  }
};

}  // namespace game
