// The dash clip on the shipped hero and on a plain body, in the hub as the game starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/input/input_service.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "tests/game/skills/skill_game.h"

namespace {

using Json = nlohmann::ordered_json;
using engine::physics::Rigidbody2D;
using skill_test::AddSkill;
using skill_test::SkillTimeline;

constexpr float kSpeed = 30;

// Builds skills with one dash clip of 0.2 seconds inside a 0.5 second timeline, which leaves time
// after the clip to see what it restores.
struct DashClip : skill_test::SkillGame {
  engine::input::InputDevices& Devices() { return world->FindService<engine::input::InputService>()->devices(); }

  std::shared_ptr<const game::SkillModelData> Dash(const std::string& path) {
    // Static, so ids go on counting across the tests of one run and never repeat.
    static int skills = 0;
    return AddSkill(*world, Json::parse(R"({"id": "dash)" + std::to_string(++skills) + R"(", "timeLine": )" +
                                        SkillTimeline(R"([{"kind": "Dash", "start": 0, "duration": 0.2,
                                            "skillTargetType": "Target", "dashSpeed": )" +
                                                          std::to_string(kSpeed) + R"(, "path": ")" + path + R"("}])",
                                                      0.5) +
                                        "}"));
  }
};

// The way the dash goes: a body that is no player character follows its facing whatever is
// held; a player follows its move input, else its facing, or the child at `path`.
TEST_F(DashClip, TheDirectionComesFromFacingInputOrPath) {
  engine::GameObject& hero = *game::NetworkManager::GetMinePlayer();
  // Turned by 90 degrees, the child's own right points straight up, which is why the row with a
  // path expects (0, 1).
  world->CreateObject("Dash Point", &hero).transform().localRotation = 90;
  auto& crate = world->CreateObject("Crate");
  crate.SetPosition({100, 40, 0});
  crate.AddComponent<engine::physics::BoxCollider2D>();
  // An unusual value, so getting it back after the dash cannot be mistaken for a reset to a
  // default of 1.
  crate.AddComponent<Rigidbody2D>().gravityScale = 1.5f;
  auto& caster = Caster("Caster");
  world->Tick();
  const struct {
    const char* name;
    engine::GameObject* dasher;
    // The sign gives the direction and the amount is the size: the crate's 2 and -2 must survive
    // the dash as they are.
    float facing;
    const char* key;
    const char* path;
    engine::Vec2 dir;
  } rows[] = {
      {"not a player, holding left", &crate, 2, "<Keyboard>/a", "", {1, 0}},
      {"not a player, facing left", &crate, -2, "", "", {-1, 0}},
      {"player, no input", &hero, -1, "", "", {-1, 0}},
      {"player, holding left", &hero, 1, "<Keyboard>/a", "", {-1, 0}},
      {"player, holding right", &hero, -1, "<Keyboard>/d", "", {1, 0}},
      {"player, a path", &hero, 1, "", "Dash Point", {0, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& body = row.dasher->Get<Rigidbody2D>();
    // Every row starts from the same spot and at rest, so neither the place nor the speed of the
    // previous dash carries over.
    row.dasher->SetPosition({100, 40, 0});
    body.SetVelocity({});
    row.dasher->transform().localScale.x = row.facing;
    if (*row.key) Devices().Inject(row.key, 1);
    world->Tick();
    // Read before the cast, because the dash sets the body's gravity to 0 while it lasts.
    const float gravity = body.gravityScale;
    Fire(*Dash(row.path), caster, {row.dasher->handle()});
    EXPECT_GT((body.velocity() - row.dir * kSpeed).Length(), 1) << "the first frame only chooses";
    world->Tick();
    // Dividing by the dash speed leaves a unit direction, so the tolerance of 0.1 allows 3 units
    // of speed on each axis.
    const engine::Vec2 v = body.velocity() / kSpeed;
    EXPECT_NEAR(v.x, row.dir.x, 0.1f);
    EXPECT_NEAR(v.y, row.dir.y, 0.1f);
    EXPECT_EQ(body.gravityScale, 0);
    if (row.dasher == &crate) {
      EXPECT_EQ(row.dasher->transform().localScale.x, row.facing) << "facing and size kept";
    }
    // Long enough to pass the end of the clip at 0.2, where gravity is handed back.
    world->Tick(20);
    if (row.dasher == &crate) {
      EXPECT_EQ(body.gravityScale, gravity) << "gravity back once the clip is left";
    }
    // A key left down would steer the player in the rows that follow.
    if (*row.key) Devices().Inject(row.key, 0);
  }
}

// The shipped Utility skill: once it has charged, Shift while holding left dashes the hero left,
// faster than it runs.
TEST_F(DashClip, TheHerosUtilityDashesTheWayItIsHeld) {
  engine::GameObject& hero = *game::NetworkManager::GetMinePlayer();
  auto& body = hero.Get<Rigidbody2D>();
  auto& handler = hero.Get<game::SkillModelHandler>();
  // The handler may have no Utility skill to give yet, so a missing one counts as not charged.
  const auto charged = [&] {
    const game::SkillModelInfo* utility = handler.FindSkillModel(game::SkillModelType::Utility);
    return utility && utility->curStack > 0;
  };
  // Stops after 600 ticks at the latest, so a skill that never charges fails the assertion below
  // instead of hanging the test.
  for (int i = 0; i < 600 && !charged(); ++i) world->Tick();
  ASSERT_TRUE(charged());
  Devices().Inject("<Keyboard>/a", 1);
  Devices().Inject("<Keyboard>/shift", 1);
  // Left is negative x, so the smallest value is the fastest moment to the left. Keeping it over
  // 12 ticks spares the test from knowing in which one the dash begins.
  float fastest = 0;
  for (int i = 0; i < 12; ++i) {
    world->Tick();
    fastest = std::min(fastest, body.velocity().x);
  }
  EXPECT_LT(fastest, -20);
  Devices().Inject("<Keyboard>/shift", 0);
  Devices().Inject("<Keyboard>/a", 0);
}

}  // namespace
