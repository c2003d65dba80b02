#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "game/core/core_managers.h"
#include "tests/engine/core/temp_assets.h"

using namespace engine;

namespace {

// The game's managers give its World the particle step: a system made afterwards plays and
// runs on the game's frames without anything else set up.
TEST(GameStart, ParticleSystemsRunInTheGamesWorld) {
  testing_support::TempAssets data;
  World world(WorldOptions{.dataDir = data.root(), .logToStderr = false});
  world.MakeCurrent();
  game::AddGameManagers(world);
  ASSERT_NE(world.registry().FindByName("ParticleSystem"), nullptr) << "templates can carry one";

  GameObject& o = world.CreateObject("Sparks");
  o.SetActive(false);
  auto& system = o.AddComponent<particles::ParticleSystem>();
  system.settings.rateOverTime = 0;
  system.settings.bursts = {{0, 12, 1, 0.1f}};
  system.settings.startLifetime = {0.1f, 0.1f};
  system.settings.loop = false;
  system.settings.duration = 0.2f;
  int stopped = 0;
  system.onStopped = [&] { ++stopped; };
  o.SetActive(true);
  world.Tick();
  EXPECT_EQ(system.particleCount(), 12);
  world.Tick(15);
  EXPECT_EQ(system.particleCount(), 0);
  EXPECT_EQ(stopped, 1);
}

}  // namespace
