/*
 * Checks that an effect's flag value leads to the right animator state name, that the effect
 * template can play those names, and that a hit flash reaches a renderer. The lookup is tested as
 * a plain function without a World; the other tests use the EffectWorld fixture, which has the
 * template and the effect manager in place.
 */
#include <gtest/gtest.h>

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/effect_auto_destroy.h"
#include "game/combat/effect_manager.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/core/broadcast_sinks.h"
#include "tests/game/combat/effect_world.h"

using namespace engine;
using combat_test::EffectWorld;
using game::EffectManager;
using game::EffectSpriteOutline;
using game::EffectType;
using render::SpriteRenderer;

namespace {

TEST(EffectType, FindEffectNamesEveryMemberAndNothingElse) {
  // 2 and 4096 are single bits without a state and 96 is 32 | 64, so the lookup must match whole
  // values and not pick a name out of a combination.
  const struct {
    std::int32_t value;
    const char* state;
  } cases[] = {{2, ""},
               {32, "Effect_Entity Death"},
               {64, "Effect_Entity Spawn"},
               {96, ""},
               {128, "Effect_Entity Hit"},
               {4096, ""},
               {65536, "Effect_Mirtu Shield"},
               {2097152, "Effect_UnknownGuardianF Fire"},
               {536870912, "Effect_Chest Effect1"},
               {1073741824, "Effect_Chest Effect2"},
               {0, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(EffectManager::FindEffect(static_cast<EffectType>(c.value)), c.state) << c.value;
}

TEST_F(EffectWorld, TheTemplateHasAStateForEveryEffectName) {
  GameObject& effect = world->Instantiate("Effect/EffectObject");
  auto* animator = effect.Get<game::EffectAutoDestroy>().animator.Get();
  ASSERT_NE(animator, nullptr);
  // Shifts 0 to 30 give the positive single-bit values; bit 31 is the sign bit.
  for (int shift = 0; shift < 31; ++shift) {
    const auto name = EffectManager::FindEffect(static_cast<EffectType>(std::int32_t{1} << shift));
    if (!name.empty()) {
      EXPECT_TRUE(animator->Play(name)) << name;
    }
  }
}

TEST_F(EffectWorld, EventOneFlashesTheHitEntityThroughItsOutline) {
  GameObject& o = world->CreateObject("Hit");
  auto& r = o.AddComponent<SpriteRenderer>();
  o.AddComponent<EffectSpriteOutline>();
  // No Tick follows, so the flash has to be written within the call itself.
  game::BroadcastSinks::Of(*world).flashWhite(o);
  EXPECT_EQ(r.properties.GetFloat("_FlashAmount"), 1);
}

}  // namespace
