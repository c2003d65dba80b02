// The shipped assets/ folder: the game starts on it without an error (each record checks the ids
// it names as it loads, the characters their skills), every template in it builds, and every
// character builds with its movement record.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/reflect/asset_error.h"
#include "engine/ui/ui_types.h"
#include "game/combat/player_move_controller.h"
#include "game/run/characters_manager.h"
#include "game/combat/item_manager.h"
#include "game/run/random_room_manager.h"
#include "game/run/scene_director_manager.h"
#include "game/skills/skill_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace {

// The folders whose files are object templates.
constexpr const char* kTemplateFolders[] = {"Character", "Entity", "Particle", "Effect", "UI", "SkillTimeLine"};

struct ShippedGame : ::testing::Test {
  testing_support::TempAssets data;
  std::unique_ptr<engine::World> world;
  std::vector<std::string> errors;

  void SetUp() override {
    world = game_testing::MakeShippedGameWorld(data.root(), [this](engine::World& w) {
      w.log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
        if (t == engine::LogType::Error || t == engine::LogType::Exception || t == engine::LogType::Assert)
          errors.emplace_back(m);
      });
    });
    // The interface's panel files are read by the engine's panel loader, with its own types.
    engine::ui::RegisterUiTypes(world->registry());
    ASSERT_NE(game_testing::StartInHub(*world), nullptr);
    world->Tick(10);
  }

  // The template's error, or empty when it parses.
  std::string TemplateError(const std::string& path) {
    try {
      world->assets().Template(path, world->registry(), world->layers());
      return {};
    } catch (const engine::AssetError& e) {
      return e.what();
    }
  }
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST_F(ShippedGame, StartsWithoutAnErrorAndEveryTemplateBuilds) {
  const std::filesystem::path root = engine::DefaultAssetsRoot();
  for (const char* folder : kTemplateFolders)
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
      const std::string path = std::filesystem::relative(entry.path(), root).replace_extension().generic_string();
      if (std::string error = TemplateError(path); !error.empty()) errors.push_back(error);
    }
  EXPECT_TRUE(errors.empty()) << Joined(errors);
}

TEST_F(ShippedGame, EveryCharacterBuildsWithItsMovementAndLook) {
  for (const game::CharacterInfo& info : game::CharactersManager::GetCharacterInfos()) {
    SCOPED_TRACE(info.character);
    const engine::ObjectTemplate* tpl = game::CharactersManager::GetCharacter(info.characterType);
    ASSERT_NE(tpl, nullptr);
    engine::GameObject& character = world->Instantiate(tpl->path, {200, 0, 0}, 0);
    world->Tick();
    EXPECT_NE(character.Get<game::PlayerMoveController>().stats(), nullptr);
    world->Destroy(character);
  }
  EXPECT_TRUE(errors.empty()) << Joined(errors);
}

// The fixtures' assets live under tests/: the game's own start-up finds none of their ids, while
// a test World, which mounts them, does.
TEST_F(ShippedGame, FindsNoFixtureWhereATestWorldFindsThem) {
  const auto fixturesFound = [](engine::World& w) {
    const auto* rooms = game::RandomRoomManager::instance();
    return std::vector<bool>{game::SkillManager::GetSkillModelData("测试主攻击") != nullptr,
                             w.assets().Exists("Character/TestHero.json"),
                             rooms && std::any_of(rooms->roomInfoList.begin(), rooms->roomInfoList.end(),
                                                      [](const auto& r) { return r->id == "TestStage"; })};
  };
  EXPECT_EQ(fixturesFound(*world), (std::vector<bool>{false, false, false}));
  EXPECT_NE(TemplateError("Entity/Enemy/TestWalker"), "");

  testing_support::TempAssets testData;
  auto fixtures = game_testing::MakeGameWorld(testData.root());
  fixtures->Tick();
  EXPECT_EQ(fixturesFound(*fixtures), (std::vector<bool>{true, true, true}));
  fixtures.reset();
  world->MakeCurrent();
}

// The enemy base cost of a template: its Entity's authored groupStats.baseStats.cost.
double TemplateCost(engine::World& world, const std::string& path) {
  const auto json = world.assets().ReadJson(path + ".json");
  for (const auto& c : json["components"])
    if (c["type"] == "Entity") return c["fields"]["groupStats"]["baseStats"].value("cost", 0.0);
  return -1;
}

// Every stage buys shipped enemies at their own cost, with a clearance of 1 or 2; both elite
// tiers name items and never cost more than the credits that allow them (6 and 12 times).
TEST_F(ShippedGame, StagesBuyShippedEnemiesAndBothEliteTiersNameAffordableItems) {
  const auto& stages = game::RandomRoomManager::instance()->roomInfoList;
  ASSERT_FALSE(stages.empty());
  for (const auto& stage : stages) {
    SCOPED_TRACE(stage->id);
    EXPECT_GT(stage->enemysCredits, 0);
    ASSERT_FALSE(stage->WeightedEnemies().empty());
    for (const game::GenerateEnemyInfo& e : stage->enemyList) {
      const std::string path = "Entity/Enemy/" + e.enemy;
      ASSERT_EQ(TemplateError(path), "");
      EXPECT_EQ(e.cost, TemplateCost(*world, path)) << e.enemy;
      EXPECT_TRUE(e.size == 1 || e.size == 2) << e.enemy;
      EXPECT_GE(e.weight, 1) << e.enemy;
    }
  }
  const auto* director = game::SceneDirectorManager::instance();
  const struct {
    const std::vector<game::EliteInfo>& tier;
    int affordable;
  } tiers[] = {{director->eliteLevels1, 6}, {director->eliteLevels2, 12}};
  for (const auto& [tier, affordable] : tiers) {
    ASSERT_FALSE(tier.empty());
    for (const game::EliteInfo& elite : tier) {
      EXPECT_NE(game::ItemManager::GetItemData(elite.itemID), nullptr) << elite.itemID;
      EXPECT_GE(elite.costMultiple, 1) << elite.itemID;
      EXPECT_LE(elite.costMultiple, affordable) << elite.itemID;
    }
  }
}

// A copy of the shipped assets, changed by the test, and the game started on it.
struct ShippedAssetsCopy : ::testing::Test {
  testing_support::TempAssets assets, data;
  std::vector<std::string> errors;  // outlives the World that logs into it
  std::unique_ptr<engine::World> world;

  void SetUp() override {
    std::filesystem::copy(engine::DefaultAssetsRoot(), assets.root(), std::filesystem::copy_options::recursive);
  }
  // Starts the game on the copy, offline in the hub, keeping the errors it logs.
  void Start() {
    world = game_testing::MakeShippedGameWorld(
        data.root(),
        [this](engine::World& w) {
          w.log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
            if (t == engine::LogType::Error) errors.emplace_back(m);
          });
        },
        assets.root());
    ASSERT_NE(game_testing::StartInHub(*world), nullptr) << "the game starts with the rest";
  }
};

// The upper elite tier names an item no record has: one error naming the file and the field
// path, and the tier keeps its good entry.
TEST_F(ShippedAssetsCopy, AnEliteItemNoRecordHasIsOneErrorAndTheTierKeepsTheRest) {
  assets.Write(game::SceneDirectorManager::kEliteTiersPath, R"({"eliteLevels1": [{"itemID": "精英·坚韧", "costMultiple": 6}],
    "eliteLevels2": [{"itemID": "精英·狂怒", "costMultiple": 12}, {"itemID": "无此物品", "costMultiple": 12}]})");
  Start();
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "[Director] Settings/EnemyDirector.json: eliteLevels2[1].itemID: no item \"无此物品\""}));
  const auto& upper = game::SceneDirectorManager::instance()->eliteLevels2;
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_EQ(upper[0].itemID, "精英·狂怒");
}

// Mirt lists a skill no record has.
TEST_F(ShippedAssetsCopy, ACharacterSkillNoRecordHasIsOneErrorNamingFileAndFieldAndTheGameStarts) {
  const auto file = assets.root() / "Character/Mirt.json";
  nlohmann::ordered_json mirt = nlohmann::ordered_json::parse(std::ifstream(file));
  std::size_t at = 0;
  while (mirt["components"][at]["type"] != "SkillModelHandler") ++at;
  mirt["components"][at]["fields"]["skillList"][1] = "无此技能";
  std::ofstream(file) << mirt.dump(2);

  Start();
  const std::string expected = "[Characters] Character/Mirt.json: components[" + std::to_string(at) +
                               "].fields.skillList[1]: no skill \"无此技能\"";
  EXPECT_EQ(errors, (std::vector<std::string>{expected}));
}

}  // namespace
