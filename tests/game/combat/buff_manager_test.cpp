/*
 * Loads buff and modifier records from JSON into a small world and checks what reaches the
 * managers and what is reported as an error. The asset files have to be written before the world
 * is built, since the records are read when the manager components start in its first Tick. One
 * test feeds in broken records, one loads the game's own data, and one pins the list of stat
 * fields without a world.
 */
#include <gtest/gtest.h>

#include "engine/reflect/registry.h"
#include "game/combat/buff_manager.h"
#include "game/combat/combat_types.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/modified_stats_data.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace {

struct LoadedWorld {
  // Declared before world so that it is destroyed after it: the log listener writes here through
  // this for as long as the world exists. For the same reason a LoadedWorld must stay where it was
  // built.
  std::vector<std::string> errors;
  std::unique_ptr<engine::World> world;

  explicit LoadedWorld(const std::filesystem::path& root) {
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetsRoot = root, .logToStderr = false});
    // Attached before the managers exist, so that errors raised while records load are caught.
    world->log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
      if (t == engine::LogType::Error) errors.emplace_back(m);
    });
    game::RegisterCombatTypes(world->registry());
    // The buff registry starts first: it has the modifiers loaded before it reads its records.
    world->CreateObject("BuffManager").AddComponent<game::BuffManager>();
    world->CreateObject("EntityStatsManager").AddComponent<game::EntityStatsManager>();
    world->Tick();
  }
};

TEST(BuffManager, HookListsNameModifiersAndBadEntriesFailTheirRecordOnly) {
  testing_support::TempAssets assets;
  assets.Write("Data/ModifiedStats/m.json", R"({"id": "M", "duration": "2", "modifiedStats": [
      {"key": "k", "statsType": "Percent", "entityStats": {"attack": 10}}]})");
  assets.Write("Data/Buff/a_good.json", R"({"id": "Good", "priority": 3, "maxStack": 4, "tags": ["t"],
      "buffUpdateTime": "Keep", "buffRemoveStackUpdate": "Reduce",
      "OnHit": [{"type": "ModifiedStats", "id": "M"}, {"type": "ModifiedStats", "id": "M"}]})");
  const struct {
    const char* hooks;
    const char* where;
  } bad[] = {
      {R"("OnHit": {"type": "ModifiedStats", "id": "M"})", "OnHit: expected an array"},
      {R"("OnKill": [{"type": "Skill", "id": "M"}])", "OnKill[0]: 'Skill' is not a kind"},
      {R"("OnCrit": [{"type": "ModifiedStats"}])", "OnCrit[0]: an action module entry needs a text \"id\""},
      {R"("OnTick": [{"type": "ModifiedStats", "id": "Nope"}])", "OnTick[0]: no ModifiedStats record has the id 'Nope'"},
      {R"("OnRemove": [{"type": "ModifiedStats", "id": "M", "ref": 1}])", "OnRemove[0]: unknown field 'ref'"},
      {R"("OnCreate": [], "speed": 1)", "speed: unknown field"},
  };
  // For i = 0 this writes {"id": "Bad0", "OnHit": {...}}, a record whose one mistake is the listed
  // one.
  for (std::size_t i = 0; i < std::size(bad); ++i)
    assets.Write("Data/Buff/bad" + std::to_string(i) + ".json",
                 std::string(R"({"id": "Bad)") + std::to_string(i) + "\", " + bad[i].hooks + "}");
  LoadedWorld lw(assets.root());
  ASSERT_EQ(lw.errors.size(), std::size(bad));
  // Pairs error i with file i, so it depends on the files being read in name order. Single digits
  // keep that order; as text, bad10 would sort before bad2.
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    const std::string file = "Data/Buff/bad" + std::to_string(i) + ".json: ";
    EXPECT_NE(lw.errors[i].find(file + bad[i].where), std::string::npos) << lw.errors[i];
  }
  ASSERT_EQ(game::BuffManager::instance()->BuffDatasList.size(), 1u);
  auto good = game::BuffManager::GetBuffData("Good");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->priority, 3);
  EXPECT_EQ(good->buffRemoveStackUpdate, game::BuffRemoveStackUpdateEnum::Reduce);
  // The same modifier listed twice stays as two entries, so it is applied twice per hit.
  ASSERT_EQ(good->OnHit.size(), 2u);
  // Compares pointers: the hook list shares the loaded modifier record and does not hold a copy of
  // it.
  EXPECT_EQ(good->OnHit[0], game::EntityStatsManager::GetModifiedStatsData("M"));
  EXPECT_TRUE(good->OnCreate.empty());
  EXPECT_EQ(game::BuffManager::GetBuffData("Bad0"), nullptr);
}

// As the game starts, since hook lists may fire skills.
TEST(BuffManager, TheAuthoredRecordsLoadWithTheIdsCodeNames) {
  testing_support::TempAssets data;
  // Declared before the world, so the listener's reference stays valid until the world is gone.
  std::vector<std::string> errors;
  auto world = game_testing::MakeGameWorld(data.root(), [&](engine::World& w) {
    w.log().AddListener([&](std::string_view m, engine::LogType t, std::string_view) {
      if (t == engine::LogType::Error) errors.emplace_back(m);
    });
  });
  world->Tick();
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  for (const char* id : {"受击无敌帧", "换弹时间"})
    EXPECT_NE(game::EntityStatsManager::GetModifiedStatsData(id), nullptr) << id;
  auto revive = game::BuffManager::GetBuffData("复苏的岚缇湖神秘石_无敌");
  ASSERT_NE(revive, nullptr);
  ASSERT_EQ(revive->OnCreate.size(), 1u);
  // The entry has to be a modifier; another kind of action module under the same hook would pass
  // the size check above.
  EXPECT_NE(dynamic_cast<const game::ModifiedStatsData*>(revive->OnCreate[0].get()), nullptr);
}

TEST(BuffData, EveryFieldIsAMarkedStatField) {
  engine::reflect::Registry registry;
  game::RegisterCombatTypes(registry);
  std::vector<std::string> names;
  for (const auto* f : game::BuffData::GetStatsFields(registry)) names.push_back(f->name);
  // Compares order as well as names, so adding, moving or unmarking a field in BuffData means
  // changing this list.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "buffName", "description", "icon", "iconPriority", "priority", "maxStack",
                                             "tags", "damageColor", "isForever", "duration", "tickTime", "buffUpdateTime",
                                             "buffRemoveStackUpdate", "OnCreate", "OnRemove", "OnTick", "OnHit", "OnBeHurt",
                                             "OnKill", "OnBeKill", "OnCrit", "OnLevelUp", "OnMissile", "OnSkill",
                                             "OnReloadAmmo"}));
}

}  // namespace
