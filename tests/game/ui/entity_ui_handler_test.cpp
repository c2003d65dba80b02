/*
 * Checks when the bar above an entity is drawn and how wide it is. The fixture spawns one enemy,
 * and the tests write its stats directly, tick the world, then read the handler and the sprite
 * renderer on its "UI" child. Stat changes are read only after a tick, and the frames run since
 * the spawn or the last Initialize decide whether the bar may show yet.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_types.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/core_types.h"
#include "game/ui/entity_ui_handler.h"
#include "tests/game/combat/combat_test_support.h"

using combat_test::CombatWorld;
using game::Entity;
using game::EntityUIHandler;

namespace {

struct EntityBar : ::testing::Test {
  CombatWorld cw;
  engine::GameObject* enemy = nullptr;

  void SetUp() override {
    game::RegisterCoreTypes(cw.world.registry());
    engine::physics::RegisterPhysicsTypes(cw.world.registry());
    engine::render::RegisterRenderTypes(cw.world.registry());
    enemy = &cw.world.Instantiate("Entity/Enemy/TestEnemy", {0, 0, 0}, 0);
    cw.world.Tick();
  }
  Entity& entity() { return enemy->Get<Entity>(); }
  EntityUIHandler& bar() { return enemy->FindChild("UI")->Get<EntityUIHandler>(); }
  bool drawn() { return enemy->FindChild("UI")->Get<engine::render::SpriteRenderer>().enabled(); }
};

TEST_F(EntityBar, HiddenForASecondThenShownWhileHurt) {
  entity().groupStats.currentStats.hp = 40;
  // With the frame from SetUp, 46 frames of 0.02 s have run: 0.92 s, still inside the hidden
  // second. Ten more make 1.12 s.
  cw.world.Tick(45);
  EXPECT_FALSE(bar().isShow());
  EXPECT_FALSE(drawn());
  cw.world.Tick(10);
  EXPECT_TRUE(bar().isShow());
  EXPECT_TRUE(drawn());
  // 40 of 80 health gives half the width.
  EXPECT_FLOAT_EQ(enemy->FindChild("UI")->transform().localScale.x, 0.5f);
  // At full health, shield and no temporary health there is nothing to show.
  entity().groupStats.currentStats.hp = 80;
  cw.world.Tick();
  EXPECT_FALSE(bar().isShow());
  entity().groupStats.currentStats.tempHp = 5;
  cw.world.Tick();
  EXPECT_TRUE(bar().isShow());
  // A re-spawn hides it for another second.
  entity().Initialize({0, 0, 0});
  entity().groupStats.currentStats.hp = 10;
  cw.world.Tick();
  EXPECT_FALSE(bar().isShow());
}

TEST_F(EntityBar, BossesNeverPlayersAtOnce) {
  // Sixty frames are past the second an ordinary enemy waits, so only the boss flag can keep the
  // bar hidden.
  entity().groupStats.baseStats.isBoss = 1;
  entity().groupStats.currentStats.hp = 40;
  cw.world.Tick(60);
  EXPECT_FALSE(bar().isShow());

  entity().groupStats.baseStats.isBoss = 0;
  enemy->AddComponent<combat_test::TestPlayer>();
  entity().Initialize({0, 0, 0});
  cw.world.Tick(30);  // recomputed as a player
  entity().groupStats.currentStats.hp = 40;
  cw.world.Tick();
  // The timer is still under its second, so the bar did not come up by waiting.
  EXPECT_LT(bar().showTimer, 1);
  EXPECT_TRUE(bar().isShow());
}

// The bar keeps the entity and renderer it found; moved under another entity, or given a new
// renderer, it must follow what it sits on now.
TEST_F(EntityBar, FollowsTheEntityAndRendererItSitsOnNow) {
  engine::GameObject& other = cw.world.Instantiate("Entity/Enemy/TestEnemy", {3, 0, 0}, 0);
  entity().groupStats.currentStats.hp = 40;
  cw.world.Tick(55);
  ASSERT_TRUE(bar().isShow());
  engine::GameObject& ui = *enemy->FindChild("UI");
  ui.SetParent(&other);
  cw.world.Tick();
  EXPECT_FALSE(ui.Get<EntityUIHandler>().isShow()) << "the new owner is unhurt";
  other.Get<Entity>().groupStats.currentStats.hp = 20;
  cw.world.Tick();
  EXPECT_TRUE(ui.Get<EntityUIHandler>().isShow());
  EXPECT_FLOAT_EQ(ui.transform().localScale.x, 0.25f);

  // The handler gets a frame after the destroy before a replacement exists, so it must not use the
  // renderer it had kept.
  cw.world.Destroy(ui.Get<engine::render::SpriteRenderer>());
  cw.world.Tick();
  auto& fresh = ui.AddComponent<engine::render::SpriteRenderer>();
  // Switched off by hand, so it ends up enabled only if the handler finds it and turns it on.
  fresh.SetEnabled(false);
  cw.world.Tick();
  EXPECT_TRUE(fresh.enabled()) << "the new renderer is the bar now";
}

}  // namespace
