#pragma once
// A headless World with its tween service, stepped by a manual clock of `frameTime` seconds.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/tween/tween_service.h"

namespace tween_test {

inline std::unique_ptr<engine::World> MakeWorld(float frameTime, std::uint64_t seed = 7) {
  auto world = std::make_unique<engine::World>(
      engine::WorldOptions{.manualFrameTime = frameTime, .randomSeed = seed, .logToStderr = false});
  world->MakeCurrent();
  engine::TweenService::Of(*world);
  return world;
}

}  // namespace tween_test
