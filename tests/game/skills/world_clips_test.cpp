// The clips that change the run and the world: summons, enemy spawns and enemy waves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/combat/entity.h"
#include "game/run/random_room_manager.h"
#include "game/run/scene_director_manager.h"
#include "game/skills/world_kinds.h"
#include "tests/game/core/core_world.h"
#include "tests/game/skills/clip_world.h"

namespace skill_test {
namespace {

struct WorldClips : ClipWorld {
  std::unique_ptr<game_testing::LogLines> log;

  void SetUp() override {
    ClipWorld::SetUp();
    log = std::make_unique<game_testing::LogLines>(*world);
  }

  // The active enemies of the authored test stage's one kind.
  std::vector<engine::GameObject*> Walkers() {
    std::vector<engine::GameObject*> out;
    for (auto* e : world->FindObjectsOfType<game::Entity>())
      if (e->gameObject().name().starts_with("TestWalker")) out.push_back(&e->gameObject());
    return out;
  }
  std::vector<engine::GameObject*> Summoned() {
    std::vector<engine::GameObject*> out;
    for (const auto& h : hero->Get<game::Entity>().summonDictionary["TestSwarmSummon"].activeSummons)
      if (engine::GameObject* o = h.Get()) out.push_back(o);
    return out;
  }
};

TEST_F(WorldClips, SummonsBringAmountPerTargetAtTheTargetPlusOffset) {
  const struct {
    const char* what;
    int amount;
    int targets;
    bool module;
    std::size_t expected;
  } cases[] = {
      {"amount 0 summons nothing", 0, 1, false, 0},
      {"a negative amount summons nothing", -2, 1, false, 0},
      {"two targets, amount 2: four", 2, 2, false, 4},
      {"no targets: none", 3, 0, false, 0},
      {"the module twin, two targets, amount 1", 1, 2, true, 2},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hero->Get<game::Entity>().summonDictionary.clear();
    game::SkillTargets targets;
    for (int i = 0; i < c.targets; ++i)
      targets.push_back(Target("T" + std::to_string(round) + "-" + std::to_string(i), {95.0f + 10 * i, 0}).gameObject().handle());
    ++round;
    world->Tick();
    const std::string settings = R"("skillTargetType": "Target", "summon": "TestSwarmSummon", "amount": )" +
                                 std::to_string(c.amount) + R"(, "offset": [1, 2])";
    auto skill = c.module ? Skill("[]", R"([{"type": "Summons", )" + settings + "}]")
                          : Skill(R"([{"kind": "Summons", "start": 0, "duration": 0.05, )" + settings + "}]");
    Fire(*skill, *hero, targets);
    const auto summoned = Summoned();
    ASSERT_EQ(summoned.size(), c.expected);
    for (engine::GameObject* s : summoned) {
      bool atATarget = false;
      for (const auto& t : targets)
        atATarget |= std::abs(s->Position().x - (t.Get()->Position().x + 1)) < 0.2f &&
                     std::abs(s->Position().y - (t.Get()->Position().y + 2)) < 0.5f;
      EXPECT_TRUE(atATarget) << s->Position().x << ", " << s->Position().y;
    }
  }
}

TEST_F(WorldClips, SpawnEntityBringsOneEnemyOfTheStageEntryPerTargetAwayFromThePlayers) {
  ASSERT_NE(game::RandomRoomManager::roomInfo(), nullptr) << "the authored test stage is current";
  const struct {
    const char* what;
    int index;
    int targets;
    std::size_t expected;
  } cases[] = {
      {"two targets: two enemies", 0, 2, 2},
      {"an index past the stage's kinds", 1, 1, 0},
      {"a negative index", -1, 1, 0},
      {"no targets", 0, 0, 0},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game::SkillTargets targets;
    for (int i = 0; i < c.targets; ++i)
      targets.push_back(Target("S" + std::to_string(round) + "-" + std::to_string(i), {95.0f + 3 * i, 0}).gameObject().handle());
    ++round;
    world->Tick();
    const auto before = Walkers();
    auto skill = Skill(R"([{"kind": "SpawnEntity", "start": 0, "duration": 0.05, "skillTargetType": "Target", "index": )" +
                       std::to_string(c.index) + "}]");
    Fire(*skill, *hero, targets);
    world->Tick(40);
    EXPECT_EQ(Walkers().size(), before.size()) << "the spawn effect comes 0.9 s before the enemy";
    world->Tick(10);
    std::size_t added = 0;
    for (auto* w : Walkers()) {
      if (std::find(before.begin(), before.end(), w) != before.end()) continue;
      ++added;
      const float d = (w->Position().xy() - hero->Position().xy()).Length();
      EXPECT_GE(d, 10 - 0.5f);
      EXPECT_LE(d, 35 + 0.5f);
    }
    EXPECT_EQ(added, c.expected);
  }
}

TEST_F(WorldClips, AWaveOfHalfTheStageCreditsSpendsTwelveOnTheStageKinds) {
  EXPECT_EQ(game::StartInstantaneousEnemyDirectorSkill::WaveCredits(0.5f, 25), 12);
  auto skill = Skill(R"([{"kind": "StartInstantaneousEnemyDirector", "start": 0, "duration": 0.05, "ratio": 0.5}])");
  Fire(*skill, *hero);
  world->Tick(20);
  EXPECT_EQ(log->Count("怪物积分: 12"), 1);
  world->Tick(60);
  // 12 buys one enemy of cost 10 and, with 2 left, one more.
  EXPECT_EQ(log->Count("怪物积分: 2"), 1);
  EXPECT_EQ(Walkers().size(), 2u);
}

TEST_F(WorldClips, RequestsOutsideTheStageOrTheBoundsSpawnNothing) {
  const struct {
    const char* what;
    int index, count, credits;
  } cases[] = {
      {"too many of one kind", 0, game::SceneDirectorManager::kMaxRequestedSpawns + 1, 10},
      {"a wave above ten stages' credits", 0, 0, 251},
      {"a wave of no credits", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log->Clear();
    if (c.count) game::SceneDirectorManager::SpawnEntities(c.index, c.count);
    else game::SceneDirectorManager::StartWave(c.credits);
    EXPECT_EQ(log->CountContaining("nothing spawned"), 1);
  }
  world->Tick(100);
  EXPECT_TRUE(Walkers().empty());
}

}  // namespace
}  // namespace skill_test
