/*
 * Runs the collapse handler on a bare object and reads "_a" from the sprite renderer beside it: 4
 * during the hold, then a fall from at most 1 down to 0.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/combat_types.h"
#include "game/combat/effect_collapse_handler.h"

using namespace engine;
using render::SpriteRenderer;

namespace {

TEST(EffectCollapseHandler, HoldsThenRecoversToZeroOnItsOwnRenderer) {
  World world(WorldOptions{.logToStderr = false});
  game::RegisterCombatTypes(world.registry());
  GameObject& o = world.CreateObject("Collapse");
  auto& r = o.AddComponent<SpriteRenderer>();
  auto& c = o.AddComponent<game::EffectCollapseHandler>();
  c.timeWaiting = 0.04f;
  c.timeRecover = 0.2f;
  world.Tick(2);
  EXPECT_EQ(r.properties.GetFloat("_a"), 4);
  world.Tick(3);
  // Five ticks in, the value has dropped from 4 to between 0.5 and 1, so the recovery does not
  // pass through the range above 1.
  EXPECT_LE(r.properties.GetFloat("_a"), 1);
  EXPECT_GT(r.properties.GetFloat("_a"), 0.5f);
  world.Tick(12);
  EXPECT_EQ(r.properties.GetFloat("_a"), 0);
}

TEST(EffectCollapseHandler, ARecoveryCutShortDoesNotRunOverTheNextHold) {
  World world(WorldOptions{.logToStderr = false});
  game::RegisterCombatTypes(world.registry());
  GameObject& o = world.CreateObject("Collapse");
  auto& r = o.AddComponent<SpriteRenderer>();
  auto& c = o.AddComponent<game::EffectCollapseHandler>();
  c.timeWaiting = 0.1f;
  c.timeRecover = 1;
  world.Tick(8);  // into the recovery
  ASSERT_LT(r.properties.GetFloat("_a"), 1);
  // Switching off and on restarts the hold. A recovery still running from before would overwrite
  // the 4 with a value below 1 within these three ticks.
  o.SetActive(false);
  o.SetActive(true);
  world.Tick(3);
  EXPECT_EQ(r.properties.GetFloat("_a"), 4) << "held, not written by the earlier recovery";
}

}  // namespace
