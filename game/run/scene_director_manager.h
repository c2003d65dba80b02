#pragma once
#include "game/core/manager_instances.h"

namespace game {

/// The enemy and interactable directors. Holds the director's flag until the directors spend
/// credits.
class SceneDirectorManager : public BoundManager<SceneDirectorManager> {
 public:
  /// Enemies are bought and spawned while set.
  bool isEnemyDirector = false;

  /// Clears the director's flag. Nothing without a bound instance.
  static void StopEnemyDirector() {
    if (SceneDirectorManager* m = instance()) m->isEnemyDirector = false;
  }
};

}  // namespace game
