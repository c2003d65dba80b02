// Aiming and reloading of the shipped character, in the game as it starts offline in the hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/entity.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/modified_stats_handler.h"
#include "game/combat/player_rotate_gun.h"
#include "game/core/camera_manager.h"
#include "game/core/input_control_manager.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_world.h"

using namespace engine;
using namespace game;

namespace {

struct AimWorld : ::testing::Test {
  testing_support::TempAssets data;
  std::unique_ptr<World> world;
  std::unique_ptr<game_testing::LogLines> log;
  GameObject* hero = nullptr;
  PlayerRotateGun* aim = nullptr;

  void SetUp() override {
    world = game_testing::MakeGameWorld(data.root(), [&](World& w) { log = std::make_unique<game_testing::LogLines>(w); });
    NetworkManager::StartOfflineMode();
    for (int i = 0; i < 30 && (SceneLoadManager::instance()->isLoading() || !NetworkManager::GetMinePlayer()); ++i)
      world->Tick();
    hero = NetworkManager::GetMinePlayer();
    ASSERT_NE(hero, nullptr);
    aim = hero->TryGet<PlayerRotateGun>();
    ASSERT_NE(aim, nullptr) << "the character template carries its aiming";
    world->Tick(60);  // landed, the camera settled
  }

  input::InputDevices& Devices() { return world->FindService<input::InputService>()->devices(); }
  void SetControlType(ControlType type) { InputControlManager::instance()->controlType = type; }
  float Facing() const { return hero->transform().localScale.x; }
  // The mouse over a world point `offset` from the character, kept there as the camera moves.
  void MouseAt(Vec2 offset, int steps = 3) {
    for (int i = 0; i < steps; ++i) {
      const auto view = render::SteadyView(*CameraManager::GetMainCamera());
      Devices().Inject("<Mouse>/position", view.WorldToScreenPoint(hero->Position().xy() + offset));
      world->Tick();
    }
  }
  void Sticks(Vec2 right, Vec2 left, int steps = 3) {
    Devices().Inject("<Gamepad>/rightStick", right);
    Devices().Inject("<Gamepad>/leftStick", left);
    world->Tick(steps);
  }
  // The gun's aim as a world direction: its x axis, mirrored by the body's facing, then turned.
  Vec2 GunDirection() const {
    const float r = hero->FindChild("View Container/Gun Point")->Rotation() * kDegToRad;
    return Vec2{std::cos(r), std::sin(r)} * Facing();
  }
  // Where the gun is turning to: the aim's angle from the right, mirrored by the facing.
  Vec2 AimDirection() const {
    const float r = aim->rotateGun.z * kDegToRad;
    return Vec2{std::cos(r), std::sin(r)} * Facing();
  }
  // A base stat of the character, carried through to its final stats.
  void SetBaseStat(float EntityStats::*stat, float value) {
    auto& entity = hero->Get<Entity>();
    entity.groupStats.baseStats.*stat = value;
    entity.TotalStatsCheck();
    entity.EntityStatsCheck();
  }
  static bool Along(Vec2 a, Vec2 b) { return Vec2::Dot(a, b) > 0.98f * std::sqrt(a.SqrLength() * b.SqrLength()); }
  render::SpriteRenderer& Gauge() const {
    return UIManager::GetFrontSight()->FindChild("FrontSight Filled")->Get<render::SpriteRenderer>();
  }
  ModifiedStatsInfo* ReloadModifier() const {
    return hero->Get<ModifiedStatsHandler>().FindModifiedStats(PlayerRotateGun::kReloadModifier);
  }
};

}  // namespace

// The mouse aims under the keyboard: the body faces the mouse's side, and a mouse exactly above
// or below faces it left; the gun turns toward the mouse and the sight eases to it.
TEST_F(AimWorld, TheMouseTurnsTheBodyTheGunAndTheSight) {
  SetControlType(ControlType::Keyboard);
  const struct {
    Vec2 mouse;
    float facing;
  } cases[] = {
      {{4, 0.5f}, 1}, {{3, 3}, 1}, {{-4, 1}, -1}, {{3, -2}, 1}, {{0, 4}, -1}, {{2, -0.5f}, 1}, {{0, -4}, -1},
  };
  for (const auto& c : cases) {
    MouseAt(c.mouse, 30);
    EXPECT_EQ(Facing(), c.facing) << c.mouse.x << "," << c.mouse.y;
    EXPECT_TRUE(Along(GunDirection(), c.mouse)) << c.mouse.x << "," << c.mouse.y;
  }
  MouseAt({5, 2}, 40);
  const Vec2 sight =
      render::SteadyView(*CameraManager::GetMainCamera()).ScreenToWorldPoint(UIManager::GetFrontSight()->Position().xy());
  const Vec2 gun = hero->FindChild("View Container/Gun Point")->Position().xy();
  EXPECT_NEAR(sight.x, gun.x + 5, 0.05f) << "the gun point plus the mouse's offset from the body";
  EXPECT_NEAR(sight.y, gun.y + 2, 0.05f);
}

// The right stick aims under a gamepad; pushed less than half way, or straight up, it falls
// back to the movement stick; with both idle the aim stays.
TEST_F(AimWorld, TheRightStickAimsWithTheMovementStickAsFallback) {
  SetControlType(ControlType::Controller);
  const struct {
    const char* what;
    Vec2 right, left;
    Vec2 expected;
    float facing;
  } cases[] = {
      {"right stick left", {-1, 0}, {}, {-1, 0}, -1},
      {"right stick up-right", {0.7f, 0.7f}, {}, {1, 1}, 1},
      {"a light right stick leaves the left stick's way", {0.3f, 0.3f}, {-1, -0.2f}, {-1, -0.2f}, -1},
      {"straight up counts as idle", {0, 1}, {0.3f, -1}, {0.3f, -1}, 1},
      {"both idle: the aim stays", {}, {}, {0.3f, -1}, 1},
  };
  for (const auto& c : cases) {
    Sticks(c.right, c.left, 30);
    EXPECT_EQ(Facing(), c.facing) << c.what;
    EXPECT_TRUE(Along(GunDirection(), c.expected)) << c.what;
  }
  Sticks({}, {});
}

// On touch, an idle aim stick aims at the nearest hostile within 25; one beyond, or one parked
// between two queries, leaves the aim on the movement stick.
TEST_F(AimWorld, TouchAimsAtTheNearestHostileWithin25) {
  SetControlType(ControlType::Joystick);
  const Vec3 at = hero->Position();
  GameObject& near = world->Instantiate("Entity/Enemy/TestDummy", at + Vec3{-10, 3, 0}, 0);
  const auto toward = [&] { return (near.Position() - hero->Position()).xy(); };
  Devices().Inject("<Joystick>/stick", Vec2{0.2f, -0.99f});
  world->Tick(40);
  EXPECT_TRUE(Along(GunDirection(), toward())) << "at the hostile";
  EXPECT_EQ(Facing(), -1);
  near.SetPosition(at + Vec3{-30, 3, 0});
  world->Tick(40);
  EXPECT_TRUE(Along(GunDirection(), {0.2f, -0.99f})) << "beyond 25: the movement stick";
  near.SetPosition(at + Vec3{-10, 3, 0});
  world->Tick(40);
  ASSERT_TRUE(Along(GunDirection(), toward()));
  near.SetActive(false);
  world->Tick();
  EXPECT_TRUE(Along(AimDirection(), {0.2f, -0.99f})) << "a parked target is none at once";
  Devices().Inject("<Joystick>/stick", Vec2{});
}

// A reload takes max(0.1, ammoTime): the gauge fills as it runs (empty until the last hundredth
// with an ammo time of 0), the reload modifier blocks firing until the magazine is full again.
TEST_F(AimWorld, AReloadFillsTheGaugeAndTheMagazine) {
  Entity& entity = hero->Get<Entity>();
  const struct {
    float ammoTime;
    int steps;
  } cases[] = {{1.5f, 75}, {0, 5}};
  for (const auto& c : cases) {
    SetBaseStat(&EntityStats::ammoTime, c.ammoTime);
    entity.groupStats.currentStats.ammo = 0;
    aim->WeaponReloadAmmo();
    ASSERT_NE(ReloadModifier(), nullptr);
    int steps = 0;
    for (; steps < 200 && aim->reloadAmmoTimer > 0; ++steps) {
      if (c.ammoTime == 0 && steps > 0) {
        EXPECT_LE(Gauge().fillAmount, 0) << "step " << steps;
      }
      world->Tick();
      EXPECT_EQ(entity.groupStats.currentStats.ammo, 0) << "step " << steps;
    }
    EXPECT_NEAR(steps, c.steps, 1);
    EXPECT_NEAR(Gauge().fillAmount, 1, 0.02f);
    EXPECT_GT(entity.groupStats.entityStats.noFire, 0) << "no firing while reloading";
    world->Tick();
    EXPECT_EQ(entity.groupStats.currentStats.ammo, entity.groupStats.entityStats.maxAmmo);
    EXPECT_EQ(ReloadModifier(), nullptr);
  }
}

// A menu freezes the reload; a restart counts from the top; without the reload modifier the
// reload still runs, with one line.
TEST_F(AimWorld, AMenuFreezesTheReloadAndAMissingModifierIsSkipped) {
  Entity& entity = hero->Get<Entity>();
  SetBaseStat(&EntityStats::ammoTime, 0.5f);
  aim->WeaponReloadAmmo();
  world->Tick(10);
  const float left = aim->reloadAmmoTimer;
  EXPECT_NEAR(left, 0.3f, 1e-3f);
  UIManager::instance()->isUIMode = true;
  world->Tick(50);
  EXPECT_FLOAT_EQ(aim->reloadAmmoTimer, left);
  UIManager::instance()->isUIMode = false;
  aim->WeaponReloadAmmo();
  EXPECT_FLOAT_EQ(aim->reloadAmmoTimer, 0.5f) << "a new call restarts the count";

  auto& records = EntityStatsManager::instance()->modifiedStatsDatasList;
  std::erase_if(records, [](const auto& r) { return r->id == PlayerRotateGun::kReloadModifier; });
  world->Tick(40);
  entity.groupStats.currentStats.ammo = 0;
  log->Clear();
  aim->WeaponReloadAmmo();
  EXPECT_EQ(log->CountContaining("reload modifier"), 1);
  world->Tick(30);
  EXPECT_EQ(entity.groupStats.currentStats.ammo, entity.groupStats.entityStats.maxAmmo);
}

// Weapons blocked: the gun is hidden, and the aim goes on.
TEST_F(AimWorld, NoWeaponHidesTheGunOnly) {
  SetControlType(ControlType::Keyboard);
  SetBaseStat(&EntityStats::noWeapon, 1);
  MouseAt({-4, 2}, 30);
  EXPECT_EQ(hero->FindChild("View Container/Gun Point")->transform().localScale.x, 0);
  EXPECT_EQ(Facing(), -1);
  EXPECT_TRUE(Along(GunDirection(), {-4, 2}));
}
