#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/effect_shock_wave_handler.h"
#include "game/core/network_manager.h"
#include "tests/game/combat/effect_world.h"

using namespace engine;
using combat_test::EffectWorld;
using render::SpriteRenderer;

namespace {

TEST_F(EffectWorld, ShockWaveRunsItsParametersAndReturnsItsCreatorAfterItsDuration) {
  GameObject* wave = game::NetworkManager::GetObject("Effect/ShockWave");
  ASSERT_NE(wave, nullptr);
  world->Tick(2);  // the start delay
  const auto& r = wave->Get<SpriteRenderer>();
  EXPECT_EQ(r.properties.GetFloat("_Size"), 2);
  EXPECT_NEAR(r.properties.GetFloat("_WaveDistanceFromCenter"), -0.1f, 0.12f);
  world->Tick(7);
  EXPECT_TRUE(wave->activeSelf());
  world->Tick(4);
  EXPECT_FALSE(wave->activeSelf());
  EXPECT_EQ(r.properties.GetFloat("_WaveDistanceFromCenter"), 1);

  GameObject* again = game::NetworkManager::GetObject("Effect/ShockWave");
  ASSERT_EQ(again, wave) << "the pooled copy replays";
  world->Tick(2);
  EXPECT_LT(r.properties.GetFloat("_WaveDistanceFromCenter"), 0.2f);
}

TEST_F(EffectWorld, ShockWaveParkedMidWaveRunsAFullWaveWhenTakenAgain) {
  GameObject* wave = game::NetworkManager::GetObject("Effect/ShockWave");
  ASSERT_NE(wave, nullptr);
  world->Tick(2);
  wave->Get<game::EffectShockWaveHandler>().sequence.Advance(0.17f);  // a step short of its end
  game::NetworkManager::PushObject(*wave);
  ASSERT_EQ(game::NetworkManager::GetObject("Effect/ShockWave"), wave);
  world->Tick(3);
  EXPECT_TRUE(wave->activeSelf()) << "the wave of the earlier use must not end this one";
  EXPECT_LT(wave->Get<SpriteRenderer>().properties.GetFloat("_WaveDistanceFromCenter"), 0.5f);
  world->Tick(12);
  EXPECT_FALSE(wave->activeSelf());
}

}  // namespace
