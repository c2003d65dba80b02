// The action clips that turn, despawn or calm their targets, on a skill timeline as the game
// registers them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/box_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/entity.h"
#include "game/combat/push_body.h"
#include "game/combat/summon_handler.h"
#include "tests/game/skills/skill_game.h"

namespace {

using Json = nlohmann::ordered_json;
using skill_test::AddSkill;
using skill_test::SkillTimeline;

// Plays timeline clips that flip, push, hold, teleport, shake or despawn objects and checks the
// state they leave on their targets. Play wraps one clip in a new skill, fires it with an explicit
// target list and ticks 15 frames, so the result can be read as soon as it returns. The tests that
// watch single frames while a clip runs build their skill themselves and call Fire. Entity makes
// the tagged targets that carry a game::Entity; the other targets are plain objects or the local
// player's character.
struct MovementClips : skill_test::SkillGame {
  engine::GameObject& Entity(const std::string& name) {
    engine::GameObject& o = world->CreateObject(name);
    o.SetTag("Entity");
    o.AddComponent<game::Entity>().groupStats.baseStats.maxHp = 100;
    return o;
  }

  /// Plays one clip (a JSON object) at time 0 for `caster` with the target list.
  void Play(engine::GameObject& caster, const std::string& clip, const game::SkillTargets& targets) {
    // Static, so the count runs on through later calls: the ids are move1, move2 and so on, and
    // two calls do not register different skills under one id.
    static int skills = 0;
    auto skill = AddSkill(*world, Json::parse(R"({"id": "move)" + std::to_string(++skills) + R"(", "timeLine": )" +
                                              SkillTimeline("[" + clip + "]", 0.2) + "}"));
    Fire(*skill, caster, targets);
    // APushedPlayerFliesUntilItsRunTakesOver subtracts these 15 frames from its own wait, so the
    // two numbers have to change together.
    world->Tick(15);
  }
  // Rounds up, so the frames cover at least the time asked for: 0.05 s at a deltaTime of 0.02
  // gives 3 frames, not 2.
  int Frames(float seconds) const { return int(std::ceil(seconds / world->time().deltaTime)); }
};

TEST_F(MovementClips, EntityPushDespawnsEnemiesAndSummonsButNeverPlayers) {
  auto& caster = Caster("Caster");
  auto& enemy = Entity("Enemy");
  auto& summon = Entity("Summon");
  summon.AddComponent<game::SummonHandler>();
  engine::GameObject& hero = *game::NetworkManager::GetMinePlayer();
  auto& bare = world->CreateObject("Bare");
  world->Tick();
  // One list holds all four kinds of target, so the clip has to judge them one by one: enemy and
  // summon go inactive, the local player's character stays, and an object without a game::Entity
  // is passed over without harm to the others.
  Play(caster, R"({"kind": "EntityPush", "start": 0, "skillTargetType": "Target"})",
       {enemy.handle(), hero.handle(), summon.handle(), bare.handle()});
  EXPECT_FALSE(enemy.activeSelf());
  EXPECT_FALSE(summon.activeSelf());
  EXPECT_TRUE(hero.activeSelf());
  EXPECT_TRUE(bare.activeSelf());
}

TEST_F(MovementClips, SummonsPushDespawnsEverySummonAndNothingElse) {
  auto& caster = Caster("Caster");
  auto& enemy = Entity("Enemy");
  auto& a = Entity("A");
  a.AddComponent<game::SummonHandler>();
  auto& b = Entity("B");
  b.AddComponent<game::SummonHandler>();
  world->Tick();
  // The target list is empty, so the clip has to find the summons itself. All three objects come
  // from the same helper; the SummonHandler is what sets A and B apart from Enemy.
  Play(caster, R"({"kind": "SummonsPush", "start": 0})", {});
  EXPECT_TRUE(enemy.activeSelf());
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
}

// Only the sign of x changes: a body drawn at twice its size stays that size.
TEST_F(MovementClips, ForcedFlipTurnsTheTargetsAndKeepsTheirSize) {
  auto& caster = Caster("Caster");
  auto& big = world->CreateObject("Big");
  big.transform().localScale = {-2, 3, 4};
  auto& small = world->CreateObject("Small");
  small.transform().localScale = {0.5f, 1, 1};
  // The rows run in order on the same two objects, so each starts from the scales the one before
  // it left. With flip left out x comes out positive: -2 becomes 2 and 0.5 stays. Flip -1 then
  // gives -2 and -0.5, which the row with flip 0 finds and ends with. The kind is spelled three
  // ways, and all three have to load as this clip.
  const struct {
    const char* clip;
    engine::Vec3 big;
    engine::Vec3 small;
  } rows[] = {
      {R"({"kind": "ForcedFilpSkill", "start": 0, "skillTargetType": "Target"})", {2, 3, 4}, {0.5f, 1, 1}},
      {R"({"kind": "ForcedFlipSkill", "start": 0, "skillTargetType": "Target", "flip": -1})", {-2, 3, 4}, {-0.5f, 1, 1}},
      {R"({"kind": "ForcedFilp", "start": 0, "skillTargetType": "Target", "flip": 0})", {-2, 3, 4}, {-0.5f, 1, 1}},
  };
  for (const auto& row : rows) {
    Play(caster, row.clip, {big.handle(), small.handle()});
    const engine::Vec3 b = big.transform().localScale;
    const engine::Vec3 s = small.transform().localScale;
    // Exact comparison works because changing a sign loses no precision, and arrays let gtest
    // compare and print all three parts at once.
    EXPECT_EQ((std::array{b.x, b.y, b.z}), (std::array{row.big.x, row.big.y, row.big.z})) << row.clip;
    EXPECT_EQ((std::array{s.x, s.y, s.z}), (std::array{row.small.x, row.small.y, row.small.z})) << row.clip;
  }
}

TEST_F(MovementClips, BeHurtTimerRestartsTheShieldsWait) {
  auto& caster = Caster("Caster");
  auto& target = Entity("Target");
  world->Tick();
  // 4 is far above the limit checked below, so the timer can pass only if the clip set it back.
  // The limit is 0.5 and not 0 because the timer counts on during the frames Play ticks.
  target.Get<game::Entity>().beHurtTimer = 4;
  Play(caster, R"({"kind": "BeHurtTimerSkill", "start": 0, "skillTargetType": "Target"})", {target.handle()});
  EXPECT_LT(target.Get<game::Entity>().beHurtTimer, 0.5f) << "counted again from 0";
}

// Only the horizontal speed goes, in every frame of the clip: a falling body keeps falling.
TEST_F(MovementClips, StopMoveHoldsTheBodyStillSidewaysWhileItFalls) {
  auto& caster = Caster("Caster");
  auto& faller = world->CreateObject("Faller");
  faller.SetPosition({0, 100, 0});
  faller.AddComponent<engine::physics::BoxCollider2D>();
  auto& body = faller.AddComponent<engine::physics::Rigidbody2D>();
  world->Tick();
  auto skill = AddSkill(*world, Json::parse(R"({"id": "stop", "timeLine": )" +
                                            SkillTimeline(R"([{"kind": "StopMove", "start": 0, "duration": 0.3,
                                                "skillTargetType": "Target"}])", 0.5) + "}"));
  Fire(*skill, caster, {faller.handle()});
  for (int frame = 0; frame < 10; ++frame) {
    // The sideways speed is given back before each tick, so a clip that stopped the body just once
    // would fail on the second frame. The y speed is handed back as it was, so that the fall can
    // build up from frame to frame.
    body.SetVelocity({5, body.velocity().y});
    world->Tick();
    EXPECT_EQ(body.velocity().x, 0) << "frame " << frame;
  }
  EXPECT_LT(body.velocity().y, -1);
  // Ten more frames carry the world past the clip's 0.3 s, after which the same sideways speed has
  // to survive a tick. Asking for more than 4 rather than exactly 5 leaves room for a small loss
  // in the physics step.
  world->Tick(10);
  body.SetVelocity({5, body.velocity().y});
  world->Tick();
  EXPECT_GT(body.velocity().x, 4) << "past the clip's end";
}

// Each target's own facing turns its push, the direction's length scales it, a path of one
// character (one Chinese character is three bytes) counts as none, and a child at a path of two
// characters or more gives the direction by its rotation.
TEST_F(MovementClips, PushTurnsEachTargetByItsOwnFacingAndKeepsTheDirectionsLength) {
  auto& caster = Caster("Caster");
  std::vector<engine::GameObject*> bodies;
  // The facing of -2 beside -1 shows that its sign counts and not its size: both get the same
  // impulse in each row below.
  for (float facing : {1.0f, -1.0f, -2.0f}) {
    auto& o = world->CreateObject("Body " + std::to_string(bodies.size()));
    // The bodies stand 20 units apart and have no gravity, so neither contact with each other nor
    // a fall adds to the velocity that is later read as the impulse.
    o.SetPosition({100 + 20.0f * bodies.size(), 200, 0});
    o.transform().localScale.x = facing;
    o.AddComponent<engine::physics::BoxCollider2D>();
    o.AddComponent<engine::physics::Rigidbody2D>().gravityScale = 0;
    // Both children are turned by 90 degrees, so following the path "G" would give {0, 3} in its
    // row where {6, 3} is expected.
    for (const char* child : {"G", "GP"}) world->CreateObject(child, &o).transform().localRotation = 90;
    bodies.push_back(&o);
  }
  world->Tick();
  using V = engine::Vec2;
  // The impulse is direction times force: [2, 1] * 3 = {6, 3}. With isEntityDirection a
  // left-facing body turns x alone, to {-6, 3}. The child at "GP", rotated by 90 degrees, replaces
  // the direction with {0, 1}, giving {0, 3}, and there a left facing turns the whole vector, to
  // {0, -3}. A path that finds no child, with no direction given, pushes nothing. isReverse
  // negates both parts: {-6, 3} becomes {6, -3}.
  const struct {
    const char* settings;
    std::array<V, 3> impulses;
  } rows[] = {
      {R"("direction": [2, 1], "force": 3)", {V{6, 3}, V{6, 3}, V{6, 3}}},
      {R"("direction": [2, 1], "force": 3, "isEntityDirection": true)", {V{6, 3}, V{-6, 3}, V{-6, 3}}},
      {R"("direction": [2, 1], "force": 3, "path": "G")", {V{6, 3}, V{6, 3}, V{6, 3}}},
      {R"("direction": [2, 1], "force": 3, "path": "枪", "isEntityDirection": true)",
       {V{6, 3}, V{-6, 3}, V{-6, 3}}},
      {R"("direction": [2, 1], "force": 3, "path": "GP")", {V{0, 3}, V{0, 3}, V{0, 3}}},
      {R"("force": 3, "path": "GP", "isEntityDirection": true)", {V{0, 3}, V{0, -3}, V{0, -3}}},
      {R"("force": 3, "path": "Nothing")", {V{}, V{}, V{}}},
      {R"("direction": [-2, 1], "force": 3, "isReverse": true)", {V{6, -3}, V{6, -3}, V{6, -3}}},
  };
  for (const auto& row : rows) {
    // The rows share the three bodies and an impulse adds to the speed a body already has, so what
    // the last row left is cleared first.
    for (auto* o : bodies) o->Get<engine::physics::Rigidbody2D>().SetVelocity({});
    Play(caster, std::string(R"({"kind": "PushSkill", "start": 0, "skillTargetType": "Target", )") + row.settings + "}",
         {bodies[0]->handle(), bodies[1]->handle(), bodies[2]->handle()});
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      // Reading the velocity as the impulse holds for a mass of 1, as velocity is impulse divided
      // by mass. The tolerance below absorbs the rounding of a direction that comes from a
      // rotation.
      const V v = bodies[i]->Get<engine::physics::Rigidbody2D>().velocity();
      EXPECT_NEAR(v.x, row.impulses[i].x, 1e-4f) << row.settings << " body " << i;
      EXPECT_NEAR(v.y, row.impulses[i].y, 1e-4f) << row.settings << " body " << i;
    }
  }
}

// A player character's run control would brake a push at its next physics step: it waits while
// the push carries the body, then stops it.
TEST_F(MovementClips, APushedPlayerFliesUntilItsRunTakesOver) {
  auto& caster = Caster("Caster");
  engine::GameObject& hero = *game::NetworkManager::GetMinePlayer();
  auto& body = hero.Get<engine::physics::Rigidbody2D>();
  world->Tick(60);  // standing on the hub's floor
  const float x0 = hero.Position().x;
  Play(caster, R"({"kind": "PushSkill", "start": 0, "skillTargetType": "Target", "direction": [1, 0], "force": 6})",
       {hero.handle()});
  // Play has already ticked 15 frames of the push, so only the rest of kPushedPlayerSeconds is
  // waited for here; that time must be longer than 15 frames.
  world->Tick(Frames(game::kPushedPlayerSeconds) - 15);
  // The distance covered if nothing brakes the body: an impulse of 6 gives a speed of 6 / mass,
  // held for the whole window. Covering over 0.8 of it proves the push was not cut short, and
  // staying under twice that bounds the braking.
  const float free = 6 / body.mass * game::kPushedPlayerSeconds;
  EXPECT_GT(hero.Position().x - x0, 0.8f * free) << "carried by the push";
  world->Tick(Frames(0.5f));
  EXPECT_LT(std::abs(body.velocity().x), 0.5f) << "stopped by its run control";
  EXPECT_LT(hero.Position().x - x0, 2 * free);
}

TEST_F(MovementClips, TeleportPutsEachTargetThereAtDepthZero) {
  auto& caster = Caster("Caster");
  auto& a = world->CreateObject("A");
  // Depths of 5 and -2 would show up if the clip kept z; its position has just x and y.
  a.SetPosition({1, 2, 5});
  auto& b = world->CreateObject("B");
  b.SetPosition({3, 4, -2});
  world->Tick();
  Play(caster, R"({"kind": "Teleport", "start": 0, "skillTargetType": "Target", "position": [7, 8]})",
       {a.handle(), b.handle()});
  for (auto* o : {&a, &b}) {
    const engine::Vec3 p = o->Position();
    EXPECT_EQ((std::array{p.x, p.y, p.z}), (std::array{7.0f, 8.0f, 0.0f})) << o->name();
  }
}

// Both children shake, and both end where the clip put them.
TEST_F(MovementClips, EachShakenTargetShakesAndEndsAtThePosition) {
  auto& caster = Caster("Caster");
  std::vector<engine::GameObject*> sprites;
  game::SkillTargets targets;
  for (const char* name : {"A", "B"}) {
    auto& o = world->CreateObject(name);
    sprites.push_back(&world->CreateObject("Sprite", &o));
    targets.push_back(o.handle());
  }
  world->Tick();
  // The targets are the parents, and the path picks the child to shake. The shake lasts 0.3 s
  // against 0.1 s for the clip and 0.2 s for the timeline, so it has to run on after both.
  auto skill = AddSkill(*world, Json::parse(R"({"id": "shake", "timeLine": )" +
                                            SkillTimeline(R"([{"kind": "ShakePosition", "start": 0, "duration": 0.1,
                                                "skillTargetType": "Target", "path": "Sprite", "position": [0.5, 0.25, 0],
                                                "shakeDuration": 0.3, "strength": [1, 1, 0], "vibrato": 10,
                                                "randomness": 90, "fadeOut": true}])", 0.2) + "}"));
  Fire(*skill, caster, targets);
  std::vector<bool> moved(sprites.size(), false);
  for (int frame = 0; frame < 40; ++frame) {
    world->Tick();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      const engine::Vec3 p = sprites[i]->transform().localPosition;
      if (p.x != 0.5f || p.y != 0.25f) moved[i] = true;
    }
  }
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const engine::Vec3 p = sprites[i]->transform().localPosition;
    EXPECT_TRUE(moved[i]) << "sprite " << i << " shook";
    // Compared exactly: the shake has to end by writing the position itself, since an offset faded
    // to almost nothing would not pass.
    EXPECT_EQ((std::array{p.x, p.y, p.z}), (std::array{0.5f, 0.25f, 0.0f})) << "sprite " << i;
  }
}

}  // namespace
