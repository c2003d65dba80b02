/*
 * Checks the run's score sheet, first as a bare GameStats built in memory and then through
 * ArchiveManager with the authored file. The in-memory tests share one builder that puts
 * difficulty and survival time first and the total last, so the rows a test supplies start at
 * index 2. Cells hold text, and the tests fix how that text is compared, added up and scored as
 * numbers. The last test runs a headless world and follows the sheet through scene arrivals and a
 * profile load.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/reflect/asset_error.h"
#include "game/core/game_stats.h"
#include "tests/game/core/archive_fixture.h"
#include "tests/game/core/core_world.h"

using game::GameStats;
using game::GameStatsData;
using game::RunSummary;
using testing_support::ArchiveFixture;

namespace {

/// A sheet of the required layout with weight 1 on the summed rows.
GameStats Sheet(std::vector<std::string> middleValues) {
  // The fixed rows get weight 0. Tests index into this layout: with two middle values,
  // `statsDatas[2]` and `[3]` are theirs and `[4]` is the total.
  GameStats s;
  s.statsDatas.push_back({"游戏难度", "0", 0});
  s.statsDatas.push_back({"存活时间", "0", 0});
  for (std::size_t i = 0; i < middleValues.size(); ++i)
    s.statsDatas.push_back({"row" + std::to_string(i), middleValues[i], 1});
  s.statsDatas.push_back({"总和分数", "0", 0});
  return s;
}

std::string Value(const GameStats& s, std::string_view key) { return s.Find(key) ? s.Find(key)->value : "<none>"; }

}  // namespace

TEST(GameStatsSheet, ScoreFormulaByDifficulty) {
  GameStats s = Sheet({"60", "30", "10"});
  s.statsDatas.back().value = "99999";  // the total row itself is never summed
  // The rows sum to 100 and the time adds 200. That 300 is scaled by 0.5, 1 and 1.5 for
  // difficulties 1 to 3, and by 1 for the unlisted 7.
  EXPECT_EQ(s.ComputeGameStatsScore(1, 200), 150);
  EXPECT_EQ(s.ComputeGameStatsScore(2, 200), 300);
  EXPECT_EQ(s.ComputeGameStatsScore(3, 200), 450);
  EXPECT_EQ(s.ComputeGameStatsScore(7, 200), 300);
  // At half weight the first row gives 30, so 30 + 30 + 10 + 0.9 = 70.9, which must come out as
  // 70.
  s.statsDatas[2].score = 0.5f;
  EXPECT_EQ(s.ComputeGameStatsScore(2, 0.9f), 70) << "truncated toward zero";
}

TEST(GameStatsSheet, SetKeepsTheLargerWithIsSize) {
  GameStats s = Sheet({"", "12"});
  s.SetGameStats("row0", "5", true);
  EXPECT_EQ(Value(s, "row0"), "5") << "an empty value counts as 0";
  s.SetGameStats("row1", "7", true);
  EXPECT_EQ(Value(s, "row1"), "12");
  s.SetGameStats("row1", "12", true);
  s.SetGameStats("row1", "3000000000", true);
  EXPECT_EQ(Value(s, "row1"), "3000000000");
  // Text that is not a number cannot win the comparison; without the flag it is stored with no
  // comparison at all.
  s.SetGameStats("row1", "lots", true);
  EXPECT_EQ(Value(s, "row1"), "3000000000");
  s.SetGameStats("row1", "anything", false);
  EXPECT_EQ(Value(s, "row1"), "anything");
  // An unknown key must neither append a row nor touch an existing one.
  GameStats before = s;
  s.SetGameStats("no such row", "1", false);
  s.AddGameStats("no such row", 1);
  EXPECT_EQ(s.statsDatas.size(), before.statsDatas.size());
  for (std::size_t i = 0; i < s.statsDatas.size(); ++i) EXPECT_EQ(s.statsDatas[i].value, before.statsDatas[i].value);
}

// The damage total of a long run passes 2^31; it must keep counting, and the score with it.
TEST(GameStatsSheet, AddCountsPastThirtyTwoBits) {
  GameStats s = Sheet({"", "x"});
  s.AddGameStats("row0", 7);
  EXPECT_EQ(Value(s, "row0"), "7");
  for (int i = 0; i < 3; ++i) s.AddGameStats("row0", 1'000'000'000);
  EXPECT_EQ(Value(s, "row0"), "3000000007");
  // The 7 is lost in the score: single-precision floats near 3 billion lie 256 apart, so
  // 3000000007 rounds to 3000000000.
  EXPECT_EQ(s.ComputeGameStatsScore(2, 0), 3000000000);
  // The sum would overflow 64 bits, so it stops at the largest value instead of wrapping to a
  // negative one.
  s.AddGameStats("row0", std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Value(s, "row0"), std::to_string(std::numeric_limits<std::int64_t>::max()));
  s.AddGameStats("row1", 1);
  EXPECT_EQ(Value(s, "row1"), "x") << "a row that is not an integer is left as it is";
}

TEST(GameStatsSheet, RunTimeDropsWholeDays) {
  // 90000 seconds are 25 hours; the whole day of 86400 goes and 3600 remain, giving one hour.
  // Fractions of a second are dropped and negative times read as zero.
  const std::pair<float, const char*> cases[] = {
      {0, "00:00:00"}, {59.9f, "00:00:59"}, {3661, "01:01:01"}, {90000, "01:00:00"}, {-5, "00:00:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(game::FormatRunTime(seconds), text) << seconds;
}

TEST(GameStatsSheet, UpdateFillsTheMasterRows) {
  GameStats s = Sheet({"0", "0"});
  s.statsDatas[2].key = "角色等级";
  s.statsDatas[3].key = "通过关卡";
  RunSummary run{.characterLevel = 12, .isMaster = false, .difficulty = 3, .timeInSeconds = 3725, .stagesCompleted = 3};
  s.UpdateGameStats(run);
  // Without being master the level is still written and the score still computed, (12 + 3725) *
  // 1.5 = 5605.5 cut to 5605, but the difficulty row keeps its old value.
  EXPECT_EQ(Value(s, "角色等级"), "12");
  EXPECT_EQ(Value(s, "游戏难度"), "0");
  EXPECT_EQ(Value(s, "总和分数"), std::to_string(int((12 + 3725) * 1.5f)));
  run.isMaster = true;
  s.UpdateGameStats(run);
  EXPECT_EQ(Value(s, "游戏难度"), "困难");
  EXPECT_EQ(Value(s, "存活时间"), "01:02:05");
  // Three stages on the counter are shown as two passed, and that 2 also enters the total below.
  EXPECT_EQ(Value(s, "通过关卡"), "2");
  EXPECT_EQ(Value(s, "总和分数"), std::to_string(int((12 + 2 + 3725) * 1.5f)));
  run.difficulty = 9;
  s.UpdateGameStats(run);
  EXPECT_EQ(Value(s, "游戏难度"), "困难") << "an unknown difficulty leaves the word";
}

TEST(GameStatsSheet, LayoutIsChecked) {
  EXPECT_NO_THROW(Sheet({"0"}).Validate("f"));
  GameStats wrongFirst = Sheet({"0"});
  // Each case breaks one rule: the order of the leading rows, the closing total row, and a middle
  // value that must be a number.
  std::swap(wrongFirst.statsDatas[0], wrongFirst.statsDatas[1]);
  EXPECT_THROW(wrongFirst.Validate("f"), engine::AssetError);
  GameStats wrongLast = Sheet({"0"});
  wrongLast.statsDatas.pop_back();
  EXPECT_THROW(wrongLast.Validate("f"), engine::AssetError);
  EXPECT_THROW(Sheet({"ten"}).Validate("f"), engine::AssetError);
}

TEST_F(ArchiveFixture, AuthoredSheetLoadsCleared) {
  // A reference into the archive, so the changes and the clearing below show through it.
  const GameStats& s = archive->GetGameStats();
  ASSERT_GE(s.statsDatas.size(), 3u);
  for (const char* key : {"游戏难度", "存活时间", "角色等级", "总和分数", "通过关卡", "开启宝箱", "击败怪物", "造成总伤害",
                          "造成最高伤害", "受到伤害"})
    EXPECT_NE(s.Find(key), nullptr) << key;
  archive->AddGameStats("击败怪物", 4);
  archive->SetGameStats("游戏难度", "困难", false);
  archive->ClearGameStats();
  for (const auto& row : s.statsDatas) EXPECT_EQ(row.value, "0") << row.key;
}

// Arriving in the hub clears the run sheet, and a loaded profile names the player in rooms.
TEST(ArchiveWithNetwork, HubArrivalClearsTheSheetAndTheProfileNamesThePlayer) {
  testing_support::TempAssets assets, data;
  game_testing::WriteCoreTemplates(assets);
  // The temporary asset root holds just what the test writes, so the authored stats and settings
  // files are copied in for ArchiveManager.
  for (const char* file : {game::GameStats::kAssetPath, game::GameSettings::kAssetPath}) {
    std::ifstream in(engine::DefaultAssetsRoot() / file);
    std::ostringstream text;
    text << in.rdbuf();
    assets.Write(file, text.str());
  }
  auto world = game_testing::MakeCoreWorld(assets.root());
  auto& archive = world->Find("Managers")->AddComponent<game::ArchiveManager>();
  // Never the real per-user folder.
  archive.filePath = data.root() / "data.yml";
  archive.settingsPath = data.root() / "config.json";
  world->Tick();
  archive.AddGameStats("击败怪物", 3);
  // Arriving in a level keeps the count; arriving in the hub afterwards resets it.
  game::SceneLoadManager::SetPlayerLocation(*game::SceneLoadManager::GetSceneData("LevelScene"));
  EXPECT_EQ(archive.GetGameStats().Find("击败怪物")->value, "3");
  game::SceneLoadManager::SetPlayerLocation(*game::SceneLoadManager::GetSceneData("WrenfieldScene"));
  EXPECT_EQ(archive.GetGameStats().Find("击败怪物")->value, "0");
  ASSERT_TRUE(archive.CreateArchiveData("Wren_1"));
  ASSERT_EQ(archive.LoadArchiveData(), game::ArchiveLoad::Loaded);
  EXPECT_EQ(game::NetworkManager::instance()->profileId, "Wren_1");
}
