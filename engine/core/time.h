#pragma once
#include <cstdint>

namespace engine {

/// The clock of one World. All values are in seconds.
struct Time {
  /// Game-time length of the current frame (scaled); inside a fixed step, the fixed step.
  float deltaTime = 0;
  /// Real length of the current frame.
  float unscaledDeltaTime = 0;
  /// Length of one fixed step in game time.
  float fixedDeltaTime = 0.02f;
  /// 0 stops fixed steps and game-time waits; real-time waits still run.
  float timeScale = 1;
  /// Game time since start (advances by deltaTime).
  double time = 0;
  /// Game time at the start of the current fixed step.
  double fixedTime = 0;
  /// Real time since start (advances by unscaledDeltaTime).
  double realtimeSinceStartup = 0;
  std::uint64_t frameCount = 0;
  /// True while fixed-step callbacks run.
  bool inFixedStep = false;
};

}  // namespace engine
