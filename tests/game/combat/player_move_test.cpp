#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <string>

#include "engine/anim/sprite_animator.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/read_context.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_collider_2d.h"
#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/combat/platform.h"
#include "game/combat/player_input.h"
#include "game/combat/player_move_controller.h"
#include "game/combat/player_move_so.h"
#include "game/core/input_control_manager.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_world.h"
#include "tests/server/net_test_support.h"

using namespace engine;
using namespace game;

namespace {

constexpr int kGroundLayer = 8;
constexpr int kPlatformLayer = 10;

// The game as it starts, offline in the hub with its "TestHero", moved onto a small tile map far
// from the hub: a floor whose top is y = 0 from x 180 to 220, and a one-way platform at 205..209
// whose top is y = 3.
struct MoveWorld : ::testing::Test {
  testing_support::TempAssets data;
  std::unique_ptr<World> world;
  std::unique_ptr<game_testing::LogLines> log;
  GameObject* hero = nullptr;
  PlayerMoveController* move = nullptr;
  GameObject* platform = nullptr;

  void SetUp() override {
    world = game_testing::MakeGameWorld(data.root(),
                                        [&](World& w) { log = std::make_unique<game_testing::LogLines>(w); });
    hero = game_testing::StartInHub(*world);
    ASSERT_NE(hero, nullptr);

    GameObject& level = world->CreateObject("Level");
    level.SetLayer(kGroundLayer);
    auto& tiles = level.AddComponent<tilemap::Tilemap>();
    tiles.map.AddLayer("Middle");
    tiles.map.BoxFill("Middle", {180, -3}, {220, -1}, 1);
    level.AddComponent<tilemap::TilemapCollider2D>();
    platform = &world->CreateObject("Platform");
    platform->SetLayer(kPlatformLayer);
    platform->SetPosition({207, 2.5f, 0});
    platform->AddComponent<physics::BoxCollider2D>().SetSize({4, 1});
    platform->AddComponent<Platform>();

    move = hero->TryGet<PlayerMoveController>();
    ASSERT_NE(move, nullptr) << "the character template carries its movement";
    ASSERT_NE(move->stats(), nullptr);
    Place({195, 0.05f});
    world->Tick(30);
  }

  input::InputDevices& Devices() { return world->FindService<input::InputService>()->devices(); }
  void Place(Vec2 at) {
    hero->Get<physics::Rigidbody2D>().Teleport(at);
    hero->Get<physics::Rigidbody2D>().SetVelocity({});
  }
  float Y() const { return hero->Position().y; }
  float Vx() const { return hero->Get<physics::Rigidbody2D>().velocity().x; }
  void Key(const char* key, bool down) { Devices().Inject(std::string("<Keyboard>/") + key, down ? 1.0f : 0.0f); }
  // A base stat of the character, carried through to its final stats.
  void SetBaseStat(float EntityStats::*stat, float value) {
    auto& entity = hero->Get<Entity>();
    entity.groupStats.baseStats.*stat = value;
    entity.TotalStatsCheck();
    entity.EntityStatsCheck();
  }
  float Vy() const { return hero->Get<physics::Rigidbody2D>().velocity().y; }
  // One press and release of Space; whether it launched the character.
  bool PressJump() {
    const float before = Vy();
    Key("space", true);
    world->Tick();
    Key("space", false);
    world->Tick();
    return Vy() > before + 5;
  }
  // The on-screen touch stick, which reads as set.
  void Stick(Vec2 v) { Devices().Inject("<Joystick>/stick", v); }
  void SetControlType(ControlType type) { InputControlManager::instance()->controlType = type; }
};

}  // namespace

// The authored record, derived at load in order: the rates from the entered values, then those
// clamped to at most runMaxSpeed.
TEST_F(MoveWorld, TheAuthoredRecordDerivesFromTheWorldGravity) {
  const PlayerMoveSO& so = *move->stats();
  EXPECT_FLOAT_EQ(so.gravityStrength, -2 * 3.5f / (0.75f * 0.75f));
  EXPECT_FLOAT_EQ(so.gravityScale, so.gravityStrength / -9.81f);
  EXPECT_FLOAT_EQ(so.jumpForce, -so.gravityStrength * 0.75f);
  PlayerMoveSO fast = so;
  fast.runAcceleration = 20;
  fast.runDecceleration = 0;
  engine::reflect::ReadContext ctx{"Data/PlayerMove/Fast.json", "", false, {}};
  fast.Derive(-9.81f, ctx);
  EXPECT_FLOAT_EQ(fast.runAccelAmount, 50 * 20 / so.runMaxSpeed) << "from the value as entered";
  EXPECT_FLOAT_EQ(fast.runAcceleration, so.runMaxSpeed);
  EXPECT_FLOAT_EQ(fast.runDeccelAmount, 0);
  EXPECT_FLOAT_EQ(fast.runDecceleration, 0.01f);
}

// Values the movement would divide by, and values outside the authoring ranges, fail the file
// naming the field.
TEST_F(MoveWorld, ARecordThatCannotWorkFailsNamingTheField) {
  const struct {
    const char* field;
    void (*spoil)(PlayerMoveSO&, float& gravity);
  } cases[] = {
      {"runMaxSpeed", [](PlayerMoveSO& s, float&) { s.runMaxSpeed = 0; }},
      {"jumpTimeToApex", [](PlayerMoveSO& s, float&) { s.jumpTimeToApex = 0; }},
      {"gravity", [](PlayerMoveSO&, float& g) { g = 0; }},
      {"accelInAir", [](PlayerMoveSO& s, float&) { s.accelInAir = 1.5f; }},
      {"deccelInAir", [](PlayerMoveSO& s, float&) { s.deccelInAir = -0.1f; }},
      {"jumpHangGravityMult", [](PlayerMoveSO& s, float&) { s.jumpHangGravityMult = 2; }},
      {"coyoteTime", [](PlayerMoveSO& s, float&) { s.coyoteTime = 0.6f; }},
      {"jumpInputBufferTime", [](PlayerMoveSO& s, float&) { s.jumpInputBufferTime = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    PlayerMoveSO so = *move->stats();
    float gravity = -9.81f;
    c.spoil(so, gravity);
    engine::reflect::ReadContext ctx{"Data/PlayerMove/Bad.json", "", false, {}};
    try {
      so.Derive(gravity, ctx);
      ADD_FAILURE() << "loaded";
    } catch (const engine::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(LoadPlayerMoveSO(*world, "NoSuchHero"), nullptr);
  EXPECT_EQ(log->CountContaining("no movement record \"NoSuchHero\""), 1);
}

// The run reads x snapped by the control type's bound and only while the stick is not mostly
// up or down.
TEST_F(MoveWorld, GatherSnapsTheStick) {
  const struct {
    ControlType type;
    Vec2 stick;
    float x;
  } cases[] = {
      {ControlType::Controller, {0.1f, 0}, 0},     {ControlType::Controller, {0.2f, 0}, 1},
      {ControlType::Controller, {-0.2f, 0}, -1},   {ControlType::Joystick, {0.02f, 0}, 1},
      {ControlType::Joystick, {-0.02f, 0}, -1},    {ControlType::Joystick, {0.005f, 0}, 0},
      {ControlType::Controller, {0.3f, -0.92f}, 0}, {ControlType::Controller, {0.3f, 0.95f}, 0},
      {ControlType::Controller, {0.3f, 0.94f}, 1}, {ControlType::Controller, {0.4f, -0.85f}, 1},
  };
  for (const auto& c : cases) {
    Stick(c.stick);
    world->Tick();
    SetControlType(c.type);
    const FrameInput in = hero->Get<PlayerInput>().Gather();
    EXPECT_EQ(in.Move.x, c.x) << c.stick.x << "," << c.stick.y;
    EXPECT_FLOAT_EQ(in.Move.y, c.stick.y);
  }
  Stick({});
  Key("s", true);
  Key("d", true);
  world->Tick();
  SetControlType(ControlType::Keyboard);
  const FrameInput in = hero->Get<PlayerInput>().Gather();
  EXPECT_EQ(in.Move.x, 1) << "a keyboard diagonal still runs";
  EXPECT_LT(in.Move.y, -0.5f);
  EXPECT_FALSE(PressJump()) << "holding down blocks the jump";
}

// A held jump rises jumpHeight in jumpTimeToApex, within 3 % and one physics step.
TEST_F(MoveWorld, AHeldJumpReachesItsHeightInItsTime) {
  const float y0 = Y();
  Key("space", true);
  float top = y0;
  int topFrame = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    world->Tick();
    if (Y() > top) {
      top = Y();
      topFrame = frame;
    }
  }
  const PlayerMoveSO& so = *move->stats();
  EXPECT_NEAR(top - y0, so.jumpHeight, 0.03f * so.jumpHeight);
  EXPECT_NEAR(topFrame * 0.02f, so.jumpTimeToApex, 0.02f + 1e-4f);
}

// Releasing while rising raises gravity: the cut jump tops out well below the held one.
TEST_F(MoveWorld, ReleasingEarlyCutsTheJump) {
  const float y0 = Y();
  Key("space", true);
  world->Tick(3);
  Key("space", false);
  float top = y0;
  for (int i = 0; i < 60; ++i, world->Tick()) top = std::max(top, Y());
  EXPECT_LT(top - y0, 0.6f * move->stats()->jumpHeight);
  EXPECT_GT(top - y0, 0.5f);
}

// Jumps left: the stat + 1 from the ground; coyote time keeps the ground jump for a moment after
// leaving it, and walking off leaves every jump for the air.
TEST_F(MoveWorld, CoyoteTimeAndExtraJumps) {
  const struct {
    const char* what;
    float stat;
    int airFrames;  // frames in the air before the first press; -1: press from the ground
    std::vector<bool> jumps;
  } cases[] = {
      {"from the ground, no extra jump", 0, -1, {true, false}},
      {"from the ground, one extra jump", 1, -1, {true, true, false}},
      {"off a ledge within coyote time", 0, 2, {true, false}},
      {"off a ledge after coyote time", 0, 8, {true, false}},
      {"off a ledge after coyote time, one extra jump", 1, 8, {true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetBaseStat(&EntityStats::extraJump, c.stat);
    Place({195, 0.05f});
    world->Tick(20);
    ASSERT_GT(move->LastOnGroundTime, 0);
    if (c.airFrames >= 0) {
      Place({195, 15});
      world->Tick(c.airFrames);
    }
    std::vector<bool> got;
    for (std::size_t i = 0; i < c.jumps.size(); ++i) {
      got.push_back(PressJump());
      world->Tick(5);
    }
    EXPECT_EQ(got, c.jumps);
  }
}

// A press up to jumpInputBufferTime before landing jumps on landing; an older one does not.
TEST_F(MoveWorld, APressJustBeforeLandingIsBuffered) {
  SetBaseStat(&EntityStats::extraJump, 0);
  for (const float pressAbove : {0.3f, 2.5f}) {
    SCOPED_TRACE(pressAbove);
    Place({195, 0.05f});
    world->Tick(20);
    ASSERT_TRUE(PressJump());
    while (Vy() >= 0 || Y() > pressAbove) world->Tick();
    Key("space", true);
    world->Tick();
    Key("space", false);
    bool relaunched = false;
    for (int i = 0; i < 15 && !relaunched; ++i) {
      world->Tick();
      relaunched = Vy() > 5;
    }
    EXPECT_EQ(relaunched, pressAbove < 1);
  }
}

// Under noMove the body keeps 90 % of its run speed each step and cannot buffer a jump.
TEST_F(MoveWorld, NoMoveBrakesAndBlocksTheJump) {
  SetBaseStat(&EntityStats::noMove, 1);
  hero->Get<physics::Rigidbody2D>().SetVelocity({5, 0});
  world->Tick();
  EXPECT_NEAR(Vx(), 4.5f, 0.05f);
  world->Tick();
  EXPECT_NEAR(Vx(), 4.05f, 0.05f);
  EXPECT_FALSE(PressJump());
}

// Standing on a one-way platform: down past -0.45 on the keyboard, or -0.75 on the other
// devices, drops to the floor below.
TEST_F(MoveWorld, DownDropsThroughAPlatformPastTheDeviceThreshold) {
  const struct {
    ControlType type;
    float y;
    bool drops;
  } cases[] = {
      {ControlType::Keyboard, -0.5f, true},  {ControlType::Keyboard, -0.4f, false},
      {ControlType::Controller, -0.8f, true}, {ControlType::Controller, -0.7f, false},
      {ControlType::Joystick, -0.8f, true},  {ControlType::Joystick, -0.7f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.y);
    Place({207, 3.05f});
    world->Tick(30);
    ASSERT_NEAR(Y(), 3, 0.1f) << "stands on the platform";
    Stick({0, c.y});
    world->Tick();
    SetControlType(c.type);
    world->Tick(40);
    EXPECT_EQ(Y() < 1, c.drops) << Y();
    Stick({});
    world->Tick();
  }
}

// The drop's end is kept by the physics world, so a platform switched off mid-drop holds again
// once it is back.
TEST_F(MoveWorld, ADropEndsThoughThePlatformWasSwitchedOff) {
  Place({207, 3.05f});
  world->Tick(30);
  Key("s", true);
  world->Tick(2);
  ASSERT_TRUE(hero->Get<physics::Rigidbody2D>().isDroppingThroughPlatforms());
  platform->SetActive(false);
  Key("s", false);
  world->Tick(30);
  platform->SetActive(true);
  Place({207, 3.05f});
  world->Tick(30);
  EXPECT_NEAR(Y(), 3, 0.1f);
}

// A 30 degree slope rising to the right from x 185: standing still on it holds the character in
// place; walking down it brakes with drag 10.
TEST_F(MoveWorld, TheCharacterHoldsOnASlopeAndIsDraggedGoingDown) {
  GameObject& slope = world->CreateObject("Slope");
  slope.SetLayer(kGroundLayer);
  slope.SetPosition({185, 0, 0});
  slope.AddComponent<physics::PolygonCollider2D>().SetPoints({{0, 0}, {6, 0}, {6, 3.46f}});
  Place({188, 1.85f});
  world->Tick(40);
  const float x = hero->Position().x;
  EXPECT_GT(Y(), 1.5f) << "on the slope";
  world->Tick(50);
  EXPECT_NEAR(hero->Position().x, x, 0.05f) << "does not slide";
  EXPECT_EQ(hero->Get<physics::Rigidbody2D>().linearDrag, 0);
  Key("a", true);
  world->Tick(3);
  EXPECT_EQ(hero->Get<physics::Rigidbody2D>().linearDrag, 10);
  EXPECT_LT(hero->Position().x, x);
  Key("a", false);
}

// The animator under "View Container" follows the run and the jump; "Move Dir" tells running
// backwards from running the way the character faces.
TEST_F(MoveWorld, TheAnimationFollowsTheRunAndTheJump) {
  auto& animator = hero->FindChild("View Container/Sprite Main")->Get<anim::SpriteAnimator>();
  // The aim faces the body: the mouse at the right or the left edge of the screen.
  auto mouseAtEdge = [&](float x) {
    Devices().Inject("<Mouse>/position", Vec2{x, 360});
    world->Tick(3);
  };
  mouseAtEdge(1280);
  world->Tick(5);
  EXPECT_TRUE(animator.IsInState("Idle"));
  Key("d", true);
  world->Tick(5);
  EXPECT_TRUE(animator.IsInState("Run"));
  EXPECT_FLOAT_EQ(animator.GetFloat("Move Dir"), 1);
  mouseAtEdge(0);
  EXPECT_FLOAT_EQ(animator.GetFloat("Move Dir"), -1) << "running right while facing left";
  mouseAtEdge(1280);
  ASSERT_TRUE(PressJump());
  world->Tick(3);
  EXPECT_TRUE(animator.IsInState("Jump"));
  EXPECT_TRUE(animator.GetBool("Is Jump"));
  Key("d", false);
  world->Tick(120);
  EXPECT_TRUE(animator.IsInState("Idle")) << "landed and still";
  SetBaseStat(&EntityStats::actionSpeed, 1.5f);
  world->Tick();
  EXPECT_FLOAT_EQ(animator.GetFloat("Action Speed"), 1.5f);
}

// Two started games in one room: the host runs and jumps by its keys, and the guest's copy of
// the host's character follows from the host's transform stream. The copy is kinematic and left
// alone by the run: it neither falls nor is braked away from where its owner put it.
TEST(PlayerMoveCoop, TheHostsRunAndJumpReachTheGuestAndTheCopyDoesNotFall) {
  roomservice::testing::ServerThread server;
  testing_support::TempAssets hostData, guestData;
  auto host = game_testing::StartOnline(hostData.root(), "host", server.port());
  auto guest = game_testing::StartOnline(guestData.root(), "guest", server.port());
  ASSERT_TRUE(game_testing::HostAndJoin(*host, *guest, "move"));
  auto othersCopy = [](World&) -> GameObject* {
    auto players = NetworkManager::GetPlayers();
    return players.empty() ? nullptr : players.front();
  };
  ASSERT_TRUE(host->TickUntil([&](World& w) { return othersCopy(w) && !SceneLoadManager::instance()->isLoading(); },
                              "the guest's character on the host"));
  ASSERT_TRUE(guest->TickUntil([&](World& w) { return othersCopy(w) && !SceneLoadManager::instance()->isLoading(); },
                               "the guest in the hub"));
  host->TickFor(200);
  Vec3 hostAt;
  host->Do([&](World& w) {
    GameObject* mine = NetworkManager::GetMinePlayer();
    ASSERT_NE(mine, nullptr);
    auto& devices = w.FindService<input::InputService>()->devices();
    const Vec3 from = mine->Position();
    devices.Inject("<Keyboard>/d", 1.0f);
    w.Tick(25);
    devices.Inject("<Keyboard>/space", 1.0f);
    w.Tick(8);
    // The host stands still in mid-jump from here: its time stops, so its body holds where it
    // is while its frames go on between tasks and its last state, and the repeat of it a still
    // object sends, reach the guest. What the guest shows then is that state, eased in, and
    // not carried on: a stopped clock sends no speed.
    w.time().timeScale = 0;
    hostAt = mine->Position();
    EXPECT_GT(hostAt.x, from.x + 1) << "ran right";
    EXPECT_GT(hostAt.y, from.y + 0.5f) << "rising from the jump";
  });
  auto near = [&](World& w) {
    GameObject* copy = othersCopy(w);
    return copy && std::abs(copy->Position().x - hostAt.x) < 0.6f && std::abs(copy->Position().y - hostAt.y) < 0.6f;
  };
  EXPECT_TRUE(guest->TickUntil(near, "the copy where the host is"));
  guest->Do([&](World& w) {
    w.Tick(100);
    EXPECT_TRUE(near(w)) << "the copy stays in the air: no gravity on it, no run braking it";
    GameObject* copy = othersCopy(w);
    const auto* animator = copy->FindChild("View Container/Sprite Main")->TryGet<anim::SpriteAnimator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->GetBool("Is Move")) << "the host's animation parameters reach the copy";
    EXPECT_EQ(copy->Get<physics::Rigidbody2D>().bodyType, physics::BodyType::Kinematic);
    EXPECT_EQ(NetworkManager::GetMinePlayer()->Get<physics::Rigidbody2D>().bodyType, physics::BodyType::Dynamic);
  });
  host->Do([&](World&) {
    EXPECT_EQ(NetworkManager::GetMinePlayer()->Position(), hostAt) << "the host held still meanwhile";
  });
}
