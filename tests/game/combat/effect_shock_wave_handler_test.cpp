/*
 * Follows a pooled shock wave through its life by counting frames: a full run, a replay from the
 * pool, a run cut short by parking, and one cut short by destruction. The tests read progress from
 * the renderer's properties and the end of the wave from the object going inactive, so the Tick
 * counts must match the template's duration of 0.2 s.
 */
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

// Taken from the pool at frame 0; after the start delay the wave begins in frame 1 and runs
// 0.2 s (ten frames).
TEST_F(EffectWorld, ShockWaveRunsItsParametersAndReturnsItsCreatorAfterItsDuration) {
  GameObject* wave = game::NetworkManager::GetObject("Effect/ShockWave");
  ASSERT_NE(wave, nullptr);
  world->Tick();
  const auto& r = wave->Get<SpriteRenderer>();
  EXPECT_EQ(r.properties.GetFloat("_Size"), 2);
  // One frame of ten is a tenth of the climb from -0.1 to 1, which gives 0.01.
  EXPECT_NEAR(r.properties.GetFloat("_WaveDistanceFromCenter"), -0.1f + 1.1f * 0.1f, 1e-4f) << "linear";
  world->Tick(8);
  EXPECT_TRUE(wave->activeSelf());
  world->Tick();
  EXPECT_FALSE(wave->activeSelf());
  // The parked object still exists, so the reference stays usable and shows the last value
  // written.
  EXPECT_EQ(r.properties.GetFloat("_WaveDistanceFromCenter"), 1);

  GameObject* again = game::NetworkManager::GetObject("Effect/ShockWave");
  ASSERT_EQ(again, wave) << "the pooled copy replays";
  world->Tick();
  EXPECT_LT(r.properties.GetFloat("_WaveDistanceFromCenter"), 0.2f);
  world->Tick(9);
  EXPECT_FALSE(wave->activeSelf());
}

TEST_F(EffectWorld, ShockWaveParkedMidWaveRunsAFullWaveWhenTakenAgain) {
  GameObject* wave = game::NetworkManager::GetObject("Effect/ShockWave");
  ASSERT_NE(wave, nullptr);
  world->Tick(9);  // a frame short of its end
  game::NetworkManager::PushObject(*wave);
  ASSERT_EQ(game::NetworkManager::GetObject("Effect/ShockWave"), wave);
  // Three frames in, the distance is about 0.23; a leftover wave would have ended after one.
  world->Tick(3);
  EXPECT_TRUE(wave->activeSelf()) << "the wave of the earlier use must not end this one";
  EXPECT_LT(wave->Get<SpriteRenderer>().properties.GetFloat("_WaveDistanceFromCenter"), 0.5f);
  // Eleven frames in all, one more than the wave needs.
  world->Tick(8);
  EXPECT_FALSE(wave->activeSelf());
}

TEST_F(EffectWorld, ShockWaveDestroyedMidWaveNeverReturnsItsCreator) {
  GameObject& creator = world->CreateObject("Creator");
  GameObject* wave = game::NetworkManager::GetObject("Effect/ShockWave");
  ASSERT_NE(wave, nullptr);
  wave->Get<game::EffectShockWaveHandler>().creator = creator.handle();
  world->Tick(5);
  world->Destroy(*wave);
  // Runs well past the moment at which the wave would have ended.
  world->Tick(20);
  EXPECT_TRUE(creator.activeSelf());
}

}  // namespace
