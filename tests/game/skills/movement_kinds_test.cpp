// The action clips that turn, despawn or calm their targets, on a skill timeline as the game
// registers them.
#include <gtest/gtest.h>

#include "game/combat/entity.h"
#include "game/combat/summon_handler.h"
#include "tests/game/skills/skill_game.h"

namespace {

using Json = nlohmann::ordered_json;
using skill_test::AddSkill;
using skill_test::SkillTimeline;

struct MovementClips : skill_test::SkillGame {
  engine::GameObject& Entity(const std::string& name) {
    engine::GameObject& o = world->CreateObject(name);
    o.SetTag("Entity");
    o.AddComponent<game::Entity>().groupStats.baseStats.maxHp = 100;
    return o;
  }

  /// Plays one clip (a JSON object) at time 0 for `caster` with the target list.
  void Play(engine::GameObject& caster, const std::string& clip, const game::SkillTargets& targets) {
    static int skills = 0;
    auto skill = AddSkill(*world, Json::parse(R"({"id": "move)" + std::to_string(++skills) + R"(", "timeLine": )" +
                                              SkillTimeline("[" + clip + "]", 0.2) + "}"));
    Fire(*skill, caster, targets);
    world->Tick(15);
  }
};

TEST_F(MovementClips, EntityPushDespawnsEnemiesAndSummonsButNeverPlayers) {
  auto& caster = Caster("Caster");
  auto& enemy = Entity("Enemy");
  auto& summon = Entity("Summon");
  summon.AddComponent<game::SummonHandler>();
  engine::GameObject& hero = *game::NetworkManager::GetMinePlayer();
  auto& bare = world->CreateObject("Bare");
  world->Tick();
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
    EXPECT_EQ((std::array{b.x, b.y, b.z}), (std::array{row.big.x, row.big.y, row.big.z})) << row.clip;
    EXPECT_EQ((std::array{s.x, s.y, s.z}), (std::array{row.small.x, row.small.y, row.small.z})) << row.clip;
  }
}

TEST_F(MovementClips, BeHurtTimerRestartsTheShieldsWait) {
  auto& caster = Caster("Caster");
  auto& target = Entity("Target");
  world->Tick();
  target.Get<game::Entity>().beHurtTimer = 4;
  Play(caster, R"({"kind": "BeHurtTimerSkill", "start": 0, "skillTargetType": "Target"})", {target.handle()});
  EXPECT_LT(target.Get<game::Entity>().beHurtTimer, 0.5f) << "counted again from 0";
}

}  // namespace
