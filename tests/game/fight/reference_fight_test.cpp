// The reference fight as the benchmark runs it: started as the game starts, then two seconds of
// fighting in which the characters' shots land, enemies fall and the kills are paid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/modified_stats_handler.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/fight/fight_scene.h"

namespace {

using engine::GameObject;

// Owns one running fight and the errors it logs. The log listener and the setup callback hold
// `this`, so a Fight has to stay where it was built. `errors` is declared before `world` and so
// outlives it, which keeps the listener's target alive while the World shuts down.
struct Fight {
  testing_support::TempAssets data;
  std::vector<std::string> errors;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<fight::FightScene> scene;

  explicit Fight(std::uint64_t seed) {
    world = fight::MakeFightWorld(data.root(), seed, 0.02f, [this](engine::World& w) {
      w.log().AddListener([this](std::string_view line, engine::LogType type, std::string_view) {
        if (type == engine::LogType::Error || type == engine::LogType::Exception) errors.emplace_back(line);
      });
    });
    // EXPECT, because gtest's ASSERT macros cannot be used in a constructor. A failed start is
    // recorded and the scene is built all the same.
    EXPECT_TRUE(fight::StartOffline(*world));
    scene = std::make_unique<fight::FightScene>(*world, fight::FightOptions{.seed = seed});
  }
  // The scene was built on a reference to the World, so it has to go first.
  ~Fight() {
    scene.reset();
    world.reset();
  }
};

TEST(ReferenceFight, HitsKillsAndPaysWithinTwoSeconds) {
  Fight f(7);
  ASSERT_EQ(f.scene->characters().size(), 2u);
  ASSERT_EQ(f.scene->enemies().size(), 150u);
  const fight::FightTally start = f.scene->Tally();
  EXPECT_GE(start.bulletsLive + start.areasLive, 350) << "the shots are up from the start";

  // 100 steps of 0.02 s are the two seconds. The checks below compare with `start` instead of
  // fixed totals, so they do not depend on how much damage or pay the fight yields.
  f.scene->Tick(100);
  const fight::FightTally end = f.scene->Tally();
  EXPECT_GT(end.damageDealt, start.damageDealt) << "something was hit";
  EXPECT_GT(end.kills, start.kills) << "something was killed";
  EXPECT_GT(end.money, start.money) << "a kill was paid in gold";
  EXPECT_GT(end.experience, start.experience) << "a kill was paid in experience";
  // Fatal, because the loop below dereferences the characters' handles without a null check.
  ASSERT_TRUE(f.scene->CharactersStanding());
  for (const auto& h : f.scene->characters()) {
    const game::Entity& e = h.Get()->Get<game::Entity>();
    EXPECT_LT(e.groupStats.currentStats.ammo, e.groupStats.entityStats.maxAmmo) << h.Get()->name() << " fired on the script";
  }
  // Of the 150 enemies up to five may be down at this moment, waiting to come back.
  EXPECT_GE(end.enemiesLive, 145) << "the fallen come back";
  EXPECT_GE(end.bulletsLive + end.areasLive, 350) << "the shots are kept up";

  // Every entity carries the whole set, the respawned ones too.
  std::vector<engine::Handle<GameObject>> entities = f.scene->characters();
  // `entities` is a copy of the handle list, so appending the enemies leaves the scene's own list
  // of characters alone.
  entities.insert(entities.end(), f.scene->enemies().begin(), f.scene->enemies().end());
  for (const auto& h : entities) {
    const GameObject* o = h.Get();
    ASSERT_NE(o, nullptr);
    const auto& buffs = o->Get<game::BuffHandler>();
    for (const std::string& id : fight::FightScene::BuffIds()) EXPECT_NE(buffs.FindBuff(id), nullptr) << o->name() << " " << id;
  }
  // The ticking buffs' modifiers reach the characters, whose owner is this client.
  for (const auto& h : f.scene->characters())
    EXPECT_NE(h.Get()->Get<game::ModifiedStatsHandler>().FindModifiedStats("力量祝福"), nullptr) << h.Get()->name();
  for (const std::string& line : f.errors) ADD_FAILURE() << line;
}

// Runs seed 11 twice and seed 12 once, each for 60 steps or 1.2 s, and compares the enemies index
// by index. Health and position must match exactly, without a tolerance, so anything in the
// simulation that draws on the clock, addresses or unseeded randomness can break this test.
TEST(ReferenceFight, TheSameSeedFightsTheSameFight) {
  struct State {
    float hp;
    float x, y;
  };
  const auto run = [](std::uint64_t seed) {
    Fight f(seed);
    f.scene->Tick(60);
    std::vector<State> out;
    for (const auto& h : f.scene->enemies()) {
      const GameObject* e = h.Get();
      // An enemy whose handle no longer resolves is recorded as health -1 at the origin. It keeps
      // its place in the list, so the later indices still name the same enemies in each run.
      out.push_back(e ? State{e->Get<game::Entity>().groupStats.currentStats.hp, e->Position().x, e->Position().y}
                      : State{-1, 0, 0});
    }
    return out;
  };
  const std::vector<State> a = run(11), b = run(11), other = run(12);
  ASSERT_EQ(a.size(), b.size());
  bool differs = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].hp, b[i].hp) << "enemy " << i;
    EXPECT_EQ(a[i].x, b[i].x) << "enemy " << i;
    EXPECT_EQ(a[i].y, b[i].y) << "enemy " << i;
    // One enemy with another x or another health is enough to tell the two seeds apart.
    differs = differs || a[i].x != other[i].x || a[i].hp != other[i].hp;
  }
  EXPECT_TRUE(differs) << "another seed places another fight";
}

}  // namespace
