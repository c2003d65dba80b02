// The clips that change the run and the world: summons, enemy spawns and enemy waves.
#include <gtest/gtest.h>

#include <string>

#include "game/combat/entity.h"
#include "tests/game/skills/clip_world.h"

namespace skill_test {
namespace {

struct WorldClips : ClipWorld {
  // Reads the summons from the hero's own record and leaves out handles whose object is gone.
  // Indexing adds an empty entry when the name is absent, so a cast that summoned nothing gives an
  // empty list.
  std::vector<engine::GameObject*> Summoned() {
    std::vector<engine::GameObject*> out;
    for (const auto& h : hero->Get<game::Entity>().summonDictionary["TestSwarmSummon"].activeSummons)
      if (engine::GameObject* o = h.Get()) out.push_back(o);
    return out;
  }
};

// The total is amount times targets, 2 x 2 = 4 in the third row, and zero or negative amounts give
// none.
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
    // Forgets the summons of earlier rows, so that each row counts its own.
    hero->Get<game::Entity>().summonDictionary.clear();
    game::SkillTargets targets;
    // Targets stand at x = 95 and 105, and the round number keeps their names distinct between
    // rows. With the offset (1, 2) the summons belong at (96, 2) and (106, 2).
    for (int i = 0; i < c.targets; ++i)
      targets.push_back(Target("T" + std::to_string(round) + "-" + std::to_string(i), {95.0f + 10 * i, 0}).gameObject().handle());
    ++round;
    world->Tick();
    const std::string settings = R"("skillTargetType": "Target", "summon": "TestSwarmSummon", "amount": )" +
                                 std::to_string(c.amount) + R"(, "offset": [1, 2])";
    // The same settings go into either a module or a clip, so both forms are held to the same
    // result.
    auto skill = c.module ? Skill("[]", R"([{"type": "Summons", )" + settings + "}]")
                          : Skill(R"([{"kind": "Summons", "start": 0, "duration": 0.05, )" + settings + "}]");
    Fire(*skill, *hero, targets);
    const auto summoned = Summoned();
    ASSERT_EQ(summoned.size(), c.expected);
    for (engine::GameObject* s : summoned) {
      // Any one target may match, since the order of the summons is not fixed here; the height is
      // allowed more drift than x.
      bool atATarget = false;
      for (const auto& t : targets)
        atATarget |= std::abs(s->Position().x - (t.Get()->Position().x + 1)) < 0.2f &&
                     std::abs(s->Position().y - (t.Get()->Position().y + 2)) < 0.5f;
      EXPECT_TRUE(atATarget) << s->Position().x << ", " << s->Position().y;
    }
  }
}

}  // namespace
}  // namespace skill_test
