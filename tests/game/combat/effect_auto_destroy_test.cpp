/*
 * Plays pooled effects through the shared manager and checks when they go back: a known state at
 * 99 percent of its length, an unknown one at once.
 */
#include <gtest/gtest.h>

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "game/combat/effect_auto_destroy.h"
#include "game/combat/effect_manager.h"
#include "game/core/pooled_object.h"
#include "tests/game/combat/effect_world.h"

using namespace engine;
using combat_test::EffectWorld;
using game::EffectManager;

namespace {

TEST_F(EffectWorld, ShownEffectReturnsToItsPoolAtNinetyNinePercent) {
  EffectManager::instance()->ShowLocalEffect("Effect_Explosion1", {1, 2, 0}, 0, false);
  auto effects = world->FindObjectsOfType<game::EffectAutoDestroy>();
  ASSERT_EQ(effects.size(), 1u);
  GameObject& effect = effects[0]->gameObject();
  auto& animator = *effects[0]->animator.Get();
  EXPECT_EQ(animator.currentState()->name, "Effect_Explosion1");
  // With speed 0 the ticks no longer move the animation, so only the Advance calls below set its
  // progress: 0.985 first, then 0.985 + 0.006 = 0.991, just past 0.99.
  animator.speed = 0;
  const float length = animator.currentState()->Length();
  animator.Advance(length * 0.985f);
  world->Tick();
  EXPECT_TRUE(effect.activeSelf());
  animator.Advance(length * 0.006f);
  world->Tick();
  EXPECT_FALSE(effect.activeSelf());
  EXPECT_TRUE(effect.Get<game::PooledObject>().parked);

  EffectManager::instance()->ShowLocalEffect("No Such State", {}, 0, false);
  // The first effect is already parked and inactive, so an empty result covers both.
  EXPECT_TRUE(world->FindObjectsOfType<game::EffectAutoDestroy>().empty()) << "an unknown state goes straight back";
  EXPECT_EQ(log->CountContaining("has no state \"No Such State\""), 1);
}

}  // namespace
