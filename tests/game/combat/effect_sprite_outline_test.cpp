/*
 * Tests how EffectSpriteOutline writes flash and outline values to the renderers of an object and
 * its child, and how Entity::Initialize and EntityStateSync act on it. The fixture builds the
 * two-renderer object without an outline, and each test adds the component itself, then drives
 * time by Ticks of 0.01 s. Results are read back from the renderers' properties, their draw order
 * or the synced value map.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/combat_types.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/entity.h"
#include "game/combat/entity_state_sync.h"
#include "tests/game/combat/combat_test_support.h"

using namespace engine;
using game::EffectSpriteOutline;
using render::SpriteRenderer;

namespace {

float Flash(const SpriteRenderer& r) { return r.properties.GetFloat("_FlashAmount"); }
// The fallback of -1 tells a property that was never written from an outline written off as 0.
float Outline(const SpriteRenderer& r) { return r.properties.GetFloat("_Outline", -1); }

// An outlined object: a body and a child drawn above it.
struct OutlineTest : ::testing::Test {
  // With a hundredth of a second per Tick, the Tick counts below read directly as hundredths.
  World world{WorldOptions{.manualFrameTime = 0.01f, .logToStderr = false}};
  GameObject* object = nullptr;
  SpriteRenderer* body = nullptr;
  SpriteRenderer* arm = nullptr;

  void SetUp() override {
    game::RegisterCombatTypes(world.registry());
    object = &world.CreateObject("Outlined");
    body = &object->AddComponent<SpriteRenderer>();
    // The body's 200 and the arm's 150 lie on either side of the 180 from which Initialize lowers
    // the order.
    body->orderInLayer = 200;
    GameObject& child = world.CreateObject("Arm");
    child.SetParent(object);
    arm = &child.AddComponent<SpriteRenderer>();
    arm->orderInLayer = 150;
  }
};

TEST_F(OutlineTest, ASecondFlashRestartsTheFullTenthOfASecond) {
  auto& outline = object->AddComponent<EffectSpriteOutline>();
  outline.FlashWhite();
  EXPECT_EQ(Flash(*body), 1);
  EXPECT_EQ(Flash(*arm), 1);
  world.Tick(5);
  outline.FlashWhite();
  world.Tick(8);
  EXPECT_EQ(Flash(*body), 1) << "0.13 s after the first, 0.08 s after the second";
  // This makes 0.12 s since the second flash, past its tenth of a second.
  world.Tick(4);
  EXPECT_EQ(Flash(*body), 0);
  EXPECT_EQ(Flash(*arm), 0);
  EXPECT_FALSE(outline.currentFlashCoroutine);
}

TEST_F(OutlineTest, DisablingWritesTheOutlineOffAndEnablingWritesTheStoredOne) {
  auto& outline = object->AddComponent<EffectSpriteOutline>();
  outline.color = {1, 0, 0, 1};
  // Colour and outline reach the renderers in the frame update, so a Tick has to come before the
  // first read.
  world.Tick();
  EXPECT_EQ(Outline(*body), 1);
  EXPECT_EQ(arm->properties.GetColor("_OutlineColor"), (render::Color{255, 0, 0, 255}));
  // Starts a flash that is still running when the object is disabled.
  outline.FlashWhite();
  object->SetActive(false);
  EXPECT_EQ(Outline(*body), 0);
  EXPECT_EQ(Outline(*arm), 0);
  EXPECT_EQ(Flash(*body), 0) << "a flash cut short by the disable does not stay on";
  // Disabling and enabling write at once, with no Tick in between, while a changed field waits for
  // the next one.
  object->SetActive(true);
  EXPECT_EQ(Outline(*body), 1);
  outline.outline = false;
  world.Tick();
  EXPECT_EQ(Outline(*arm), 0);
}

TEST_F(OutlineTest, InitializeSinksTheAuthoredOrderOnceHoweverOftenItRuns) {
  auto& outline = object->AddComponent<EffectSpriteOutline>();
  outline.FlashWhite();
  auto& entity = object->AddComponent<game::Entity>();
  // The first run takes the body from 200 to 100, and the other two must leave it there.
  for (int i = 0; i < 3; ++i) entity.Initialize({0, 0, 0});
  world.Tick();
  EXPECT_EQ(body->orderInLayer, 100);
  EXPECT_EQ(arm->orderInLayer, 150) << "below 180 is left alone";
  EXPECT_FALSE(outline.outline) << "the owner starts with the outline off";
  // Only 0.01 s has passed, so the flash did not run out: Initialize ended it.
  EXPECT_EQ(Flash(*body), 0);
}

TEST_F(OutlineTest, TheLocalPlayersOwnCharacterKeepsItsOrder) {
  object->AddComponent<EffectSpriteOutline>();
  // The player component has to be present before Initialize, which is where the order is lowered;
  // without it the same 200 becomes 100.
  object->AddComponent<combat_test::TestPlayer>();
  object->AddComponent<game::Entity>().Initialize({0, 0, 0});
  EXPECT_EQ(body->orderInLayer, 200);
}

TEST_F(OutlineTest, OutlineKeysTravelThroughTheStateSync) {
  const auto key = [](std::string_view name) { return std::string(game::EntityStateSync::FieldKey(name)); };
  auto& outline = object->AddComponent<EffectSpriteOutline>();
  auto& sender = object->AddComponent<game::Entity>();
  outline.outline = true;
  outline.color = {0.5f, 0.25f, 1, 0.75f};
  game::EntityStateSync sync;
  net::ValueMap stats;
  sync.Build(sender, stats);
  // The first Build has nothing earlier to compare with and writes the full state, 53 entries.
  EXPECT_EQ(stats.size(), 4u + 5u + 1u + 42u + 1u);  // with the full message's mark
  EXPECT_EQ(*stats.at(key("outline")).TryGet<float>(), 1);
  EXPECT_EQ(*stats.at(key("colorB")).TryGet<float>(), 1);
  EXPECT_EQ(*stats.at(key("colorA")).TryGet<float>(), 0.75f);
  outline.color.g = 0.5f;
  sync.Build(sender, stats);
  // The same map is passed again and ends with the one changed channel, so Build does not leave
  // old entries in it.
  EXPECT_EQ(stats.size(), 1u);
  EXPECT_EQ(*stats.at(key("colorG")).TryGet<float>(), 0.5f);

  GameObject& copy = world.CreateObject("Copy");
  auto& copyOutline = copy.AddComponent<EffectSpriteOutline>();
  auto& receiver = copy.AddComponent<game::Entity>();
  copyOutline.color = {0.1f, 0.2f, 0.3f, 0.4f};
  const net::ValueMap received{{key("outline"), net::Value(0.0f)},
                               {key("colorR"), net::Value(std::nanf(""))},
                               {key("colorG"), net::Value(0.9f)},
                               {key("colorB"), net::Value(std::string("blue"))}};
  // Of the four entries, the NaN and the string are refused one by one without spoiling the rest,
  // which leaves two applied.
  EXPECT_EQ(game::EntityStateSync::Apply(receiver, received), 2);
  EXPECT_FALSE(copyOutline.outline);
  // Red and blue keep their old values because their entries were refused, and alpha because it
  // was not sent.
  EXPECT_EQ(copyOutline.color, (engine::Color{0.1f, 0.9f, 0.3f, 0.4f}));
}

}  // namespace
