/*
 * Exercises the visual effects of combat from lookup to screen state: effect names, pooled
 * animations, shock wave, collapse, and the flash and outline of sprites. Two fixtures split the
 * work. EffectWorld supplies a World with assets, pool and effect manager for the effects that are
 * taken and returned, while OutlineTest uses a bare World with one parent and one child renderer.
 * In both, a test triggers an effect, advances a counted number of frames and reads the renderer's
 * properties, so the frame time and the Tick counts belong together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/effect_auto_destroy.h"
#include "game/combat/effect_collapse_handler.h"
#include "game/combat/effect_manager.h"
#include "game/combat/effect_shock_wave_handler.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/entity_state_sync.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/pooled_object.h"
#include "tests/game/combat/combat_test_support.h"
#include "tests/game/core/core_world.h"

using namespace engine;
using game::EffectManager;
using game::EffectSpriteOutline;
using game::EffectType;
using render::SpriteRenderer;

namespace {

// Reads the whole file under the assets directory in one go. A file that cannot be opened yields
// an empty string instead of an error.
std::string ReadAsset(const std::string& relative) {
  std::ifstream in(std::string(GAME_ASSETS_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

float Flash(const SpriteRenderer& r) { return r.properties.GetFloat("_FlashAmount"); }
// Falls back to -1, which is neither on (1) nor off (0), so an outline that was never written
// fails both checks.
float Outline(const SpriteRenderer& r) { return r.properties.GetFloat("_Outline", -1); }

TEST(EffectType, FindEffectNamesEveryMemberAndNothingElse) {
  const struct {
    // Held as a plain integer so that values that are no single flag, such as 96 = 32 | 64 and 0,
    // can be cast and looked up too.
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
  // The value is streamed into the message because several cases share the empty name.
  for (const auto& c : cases)
    EXPECT_EQ(EffectManager::FindEffect(static_cast<EffectType>(c.value)), c.state) << c.value;
}

// The effect template of the assets, with the effect manager in a core World.
struct EffectWorld : game_testing::CoreWorldTest {
  void SetUp() override {
    // The base comes first, since the lines below use its assets and World.
    CoreWorldTest::SetUp();
    assets.Write("Effect/EffectObject.json", ReadAsset("Effect/EffectObject.json"));
    // A small template written here fixes the size of 2 and the duration of 0.2 s that the shock
    // wave test counts on.
    assets.Write("Effect/ShockWave.json", R"({"name": "ShockWave", "components": [
        {"type": "SpriteRenderer"}, {"type": "EffectShockWaveHandler", "fields": {"size": 2, "duration": 0.2}}]})");
    // The types are registered before any template that names them is instantiated.
    game::RegisterEffectTypes(world->registry());
    world->CreateObject("EffectManager").AddComponent<EffectManager>();
    game::NetworkManager::StartOfflineMode();
    // One frame passes here, so the Ticks of a test count from after the manager's first frame.
    world->Tick();
  }
};

TEST_F(EffectWorld, TheTemplateHasAStateForEveryEffectName) {
  GameObject& effect = world->Instantiate("Effect/EffectObject");
  auto* animator = effect.Get<game::EffectAutoDestroy>().animator.Get();
  ASSERT_NE(animator, nullptr);
  // Walks the 31 positive single-bit values and skips those without a name, so a newly named flag
  // is covered without a change here.
  for (int shift = 0; shift < 31; ++shift) {
    const auto name = EffectManager::FindEffect(static_cast<EffectType>(std::int32_t{1} << shift));
    if (!name.empty()) {
      EXPECT_TRUE(animator->Play(name)) << name;
    }
  }
}

TEST_F(EffectWorld, ShownEffectReturnsToItsPoolAtNinetyNinePercent) {
  EffectManager::instance()->ShowLocalEffect("Effect_Explosion1", {1, 2, 0}, 0, false);
  // The search returns active objects, as the empty result after parking shows, so a size of one
  // means that just this effect is on display.
  auto effects = world->FindObjectsOfType<game::EffectAutoDestroy>();
  ASSERT_EQ(effects.size(), 1u);
  GameObject& effect = effects[0]->gameObject();
  auto& animator = *effects[0]->animator.Get();
  EXPECT_EQ(animator.currentState()->name, "Effect_Explosion1");
  // Stops playback so that the Ticks do not move the clip; the calls to Advance alone set its
  // position.
  animator.speed = 0;
  const float length = animator.currentState()->Length();
  // 98.5 percent is just short of the limit, and the Tick gives the effect a chance to return too
  // early.
  animator.Advance(length * 0.985f);
  world->Tick();
  EXPECT_TRUE(effect.activeSelf());
  // 0.985 + 0.006 = 0.991 of the length, just past the limit of 0.99.
  animator.Advance(length * 0.006f);
  world->Tick();
  EXPECT_FALSE(effect.activeSelf());
  // The object is inactive but not destroyed, which is why the reference taken earlier can still
  // be read.
  EXPECT_TRUE(effect.Get<game::PooledObject>().parked);

  EffectManager::instance()->ShowLocalEffect("No Such State", {}, 0, false);
  EXPECT_TRUE(world->FindObjectsOfType<game::EffectAutoDestroy>().empty()) << "an unknown state goes straight back";
  // The failed request is also reported, once and with the state's name.
  EXPECT_EQ(log->CountContaining("has no state \"No Such State\""), 1);
}

TEST_F(EffectWorld, ShockWaveRunsItsParametersAndReturnsItsCreatorAfterItsDuration) {
  GameObject* wave = game::NetworkManager::GetObject("Effect/ShockWave");
  ASSERT_NE(wave, nullptr);
  world->Tick(2);  // the start delay
  const auto& r = wave->Get<SpriteRenderer>();
  EXPECT_EQ(r.properties.GetFloat("_Size"), 2);
  // A tenth of the climb from -0.1 to 1 is 0.11, so the tolerance of 0.12 admits a wave that has
  // just begun.
  EXPECT_NEAR(r.properties.GetFloat("_WaveDistanceFromCenter"), -0.1f, 0.12f);
  // Nine frames in all, which at 0.02 s each is 0.18 s and still within the duration.
  world->Tick(7);
  EXPECT_TRUE(wave->activeSelf());
  // Thirteen frames leave room for the start delay on top of the wave's ten.
  world->Tick(4);
  EXPECT_FALSE(wave->activeSelf());
  EXPECT_EQ(r.properties.GetFloat("_WaveDistanceFromCenter"), 1);

  GameObject* again = game::NetworkManager::GetObject("Effect/ShockWave");
  ASSERT_EQ(again, wave) << "the pooled copy replays";
  world->Tick(2);
  // The earlier run left 1 on this renderer, so a low value proves that the replay started over.
  EXPECT_LT(r.properties.GetFloat("_WaveDistanceFromCenter"), 0.2f);
}

TEST_F(EffectWorld, CollapseHoldsThenRecoversToZeroOnItsOwnRenderer) {
  GameObject& o = world->CreateObject("Collapse");
  auto& r = o.AddComponent<SpriteRenderer>();
  auto& c = o.AddComponent<game::EffectCollapseHandler>();
  // Both times are set before the first Tick, so the effect runs with them: two frames of waiting
  // and ten of recovery.
  c.timeWaiting = 0.04f;
  c.timeRecover = 0.2f;
  world->Tick(2);
  EXPECT_EQ(r.properties.GetFloat("_a"), 4);
  world->Tick(3);
  // A straight line down from 4 would still be near 2.8 three frames into the recovery. The bounds
  // therefore demand that the value drops to 1 or less when the hold ends and fades from there.
  EXPECT_LE(r.properties.GetFloat("_a"), 1);
  EXPECT_GT(r.properties.GetFloat("_a"), 0.5f);
  // Seventeen frames are 0.34 s, past the 0.24 s of waiting and recovery together.
  world->Tick(12);
  EXPECT_EQ(r.properties.GetFloat("_a"), 0);
}

TEST_F(EffectWorld, EventOneFlashesTheHitEntityThroughItsOutline) {
  GameObject& o = world->CreateObject("Hit");
  auto& r = o.AddComponent<SpriteRenderer>();
  o.AddComponent<EffectSpriteOutline>();
  // Goes through the World's sink and not the component, so the test covers the lookup of the
  // outline on the hit object.
  game::BroadcastSinks::Of(*world).flashWhite(o);
  EXPECT_EQ(Flash(r), 1);
}

// An outlined object: a body and a child drawn above it.
struct OutlineTest : ::testing::Test {
  // A Tick is 0.01 s here, finer than the frames of EffectWorld, so a flash of 0.1 s spans ten of
  // them.
  World world{WorldOptions{.manualFrameTime = 0.01f, .logToStderr = false}};
  GameObject* object = nullptr;
  SpriteRenderer* body = nullptr;
  SpriteRenderer* arm = nullptr;

  void SetUp() override {
    game::RegisterCombatTypes(world.registry());
    object = &world.CreateObject("Outlined");
    body = &object->AddComponent<SpriteRenderer>();
    // 200 is above the limit of 180 for lowering the order and the arm's 150 is below it, so one
    // object covers both outcomes.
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
  // Comes while the first flash is still on; the older timer must not switch off the newer flash.
  outline.FlashWhite();
  world.Tick(8);
  EXPECT_EQ(Flash(*body), 1) << "0.13 s after the first, 0.08 s after the second";
  world.Tick(4);
  EXPECT_EQ(Flash(*body), 0);
  EXPECT_EQ(Flash(*arm), 0);
  // The stored coroutine is empty again once the flash has ended, so it also tells whether one is
  // running.
  EXPECT_FALSE(outline.currentFlashCoroutine);
}

TEST_F(OutlineTest, DisablingWritesTheOutlineOffAndEnablingWritesTheStoredOne) {
  auto& outline = object->AddComponent<EffectSpriteOutline>();
  outline.color = {1, 0, 0, 1};
  world.Tick();
  EXPECT_EQ(Outline(*body), 1);
  // The component holds channels from 0 to 1 and the renderer gets them as 0 to 255; the arm is
  // read to show that children are included.
  EXPECT_EQ(arm->properties.GetColor("_OutlineColor"), (render::Color{255, 0, 0, 255}));
  outline.FlashWhite();
  object->SetActive(false);
  EXPECT_EQ(Outline(*body), 0);
  EXPECT_EQ(Outline(*arm), 0);
  EXPECT_EQ(Flash(*body), 0) << "a flash cut short by the disable does not stay on";
  // The stored outline flag was not touched by the disable, so enabling can write it back without
  // a Tick.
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
  // Repeated runs must not lower the order again: it goes from 200 to 100 and stays.
  for (int i = 0; i < 3; ++i) entity.Initialize({0, 0, 0});
  world.Tick();
  EXPECT_EQ(body->orderInLayer, 100);
  EXPECT_EQ(arm->orderInLayer, 150) << "below 180 is left alone";
  EXPECT_FALSE(outline.outline) << "the owner starts with the outline off";
  EXPECT_EQ(Flash(*body), 0);
}

TEST_F(OutlineTest, TheLocalPlayersOwnCharacterKeepsItsOrder) {
  object->AddComponent<EffectSpriteOutline>();
  // Added before Initialize, so that the entity already counts as the local player's when its
  // order would be lowered.
  object->AddComponent<combat_test::TestPlayer>();
  object->AddComponent<game::Entity>().Initialize({0, 0, 0});
  EXPECT_EQ(body->orderInLayer, 200);
}

TEST_F(OutlineTest, OutlineKeysTravelThroughTheStateSync) {
  auto& outline = object->AddComponent<EffectSpriteOutline>();
  auto& sender = object->AddComponent<game::Entity>();
  outline.outline = true;
  outline.color = {0.5f, 0.25f, 1, 0.75f};
  game::EntityStateSync sync;
  net::ValueMap stats;
  sync.Build(sender, stats);
  EXPECT_EQ(stats.size(), 4u + 5u + 1u + 42u);
  EXPECT_EQ(*stats.at("outline").TryGet<float>(), 1);
  EXPECT_EQ(*stats.at("colorB").TryGet<float>(), 1);
  EXPECT_EQ(*stats.at("colorA").TryGet<float>(), 0.75f);
  outline.color.g = 0.5f;
  // Compared with the state of the first Build, only green differs, and the reused map holds
  // nothing else afterwards.
  sync.Build(sender, stats);
  EXPECT_EQ(stats.size(), 1u);
  EXPECT_EQ(*stats.at("colorG").TryGet<float>(), 0.5f);

  GameObject& copy = world.CreateObject("Copy");
  auto& copyOutline = copy.AddComponent<EffectSpriteOutline>();
  auto& receiver = copy.AddComponent<game::Entity>();
  copyOutline.color = {0.1f, 0.2f, 0.3f, 0.4f};
  const net::ValueMap received{{"outline", net::Value(0.0f)},
                               {"colorR", net::Value(std::nanf(""))},
                               {"colorG", net::Value(0.9f)},
                               {"colorB", net::Value(std::string("blue"))}};
  // Zero for the outline and 0.9 for green are taken; the NaN for red and the text for blue are
  // skipped and leave 0.1 and 0.3 standing.
  EXPECT_EQ(game::EntityStateSync::Apply(receiver, received), 2);
  EXPECT_FALSE(copyOutline.outline);
  EXPECT_EQ(copyOutline.color, (engine::Color{0.1f, 0.9f, 0.3f, 0.4f}));
}

}  // namespace
