/*
 * Checks which character is spawned for the local player and what it takes from the saved profile.
 * The first fixture calls the managers directly in a small world with one hand-written character
 * asset. The second starts the whole game on the shipped assets, and the choice reaches it only
 * through data.yml in a folder that stays the same from one start to the next. Since a refused
 * choice falls back to Tessaly, the tests read the log as well as the character's name to tell a
 * fallback from a real choice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "game/combat/combat_types.h"
#include "game/core/archive_data.h"
#include "game/core/archive_manager.h"
#include "game/combat/entity.h"
#include "game/run/characters_manager.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_world.h"

namespace {

struct CharactersManagerTest : game_testing::CoreWorldTest {
  void SetUp() override {
    CoreWorldTest::SetUp();
    // The asset's own entityName is "Tessaly", so a character called "alice" can only have got
    // that name from the profile.
    assets.Write("Character/Tessaly.json", R"({"name": "Tessaly", "tag": "Entity",
      "components": [{"type": "UUID"}, {"type": "Entity", "fields": {"entityName": "Tessaly"}}, {"type": "TestPlayerMove"}]})");
    // The types and remote calls are registered here, before a test starts offline mode and a
    // character is built from the asset.
    game::RegisterCombatTypes(world->registry());
    game::RegisterCombatRemoteCalls(game::NetworkServiceOf(*world));
  }
};

TEST_F(CharactersManagerTest, TheNewCharacterCarriesTheProfileName) {
  game::NetworkManager::instance()->profileId = "alice";
  game::NetworkManager::StartOfflineMode();
  // Waits for the second respawn line in the log, so the name is read from the character that
  // stands after it. The loop gives up after 20 ticks and leaves the verdict to the checks below.
  for (int i = 0; i < 20 && log->Count("重新生成角色") < 2; ++i) world->Tick();
  engine::GameObject* mine = game::NetworkManager::GetMinePlayer();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->Get<game::Entity>().entityName, "alice");
}

TEST_F(CharactersManagerTest, AChoiceTheTableLacksSpawnsItsFirstRowAndSaysSo) {
  // The table is cut down to a single row, so Penlo is a valid enum value without a row.
  // GetCharacter answers null for it, while the spawn falls back to the first row.
  game::CharactersManager::instance()->characterInfos = {{game::CharacterType::Tessaly, "Tessaly"}};
  game::CharactersManager::SetCurCharacterType(game::CharacterType::Penlo);
  EXPECT_EQ(game::CharactersManager::GetCharacter(game::CharacterType::Penlo), nullptr);
  ASSERT_NE(game::CharactersManager::GetCharacter(game::CharacterType::Tessaly), nullptr);
  game::NetworkManager::StartOfflineMode();
  for (int i = 0; i < 20 && !game::NetworkManager::GetMinePlayer(); ++i) world->Tick();
  engine::GameObject* mine = game::NetworkManager::GetMinePlayer();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->name(), "Tessaly(Clone)");
  EXPECT_GE(log->Count("[Characters] no character of type 2; spawning Tessaly"), 1);
}

// The game as it starts, on the shipped assets, with the save profile of its data folder.
struct ProfileChoice : ::testing::Test {
  // Kept across calls of Start(), so that what one run saves is what the next one loads.
  testing_support::TempAssets data;
  std::vector<std::string> warnings;  // outlives the World that logs into it
  std::unique_ptr<engine::World> world;

  // Writes a profile of the current data version. The id is a marker: finding it again after the
  // game has saved shows that the other fields were carried over.
  void SaveProfile(int curCharacterType) const {
    game::ArchiveData profile;
    profile.version = game::ArchiveManager::dataVersion;
    profile.id = "Wren_1";
    profile.CurCharacterType = curCharacterType;
    data.Write("data.yml", profile.ToYaml());
  }
  // A file that cannot be parsed fails the test and yields a default profile, so the caller can go
  // on comparing fields.
  game::ArchiveData SavedProfile() const {
    std::ifstream in(data.root() / "data.yml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto profile = game::ArchiveData::FromYaml(text.str(), error);
    EXPECT_TRUE(profile) << error;
    return profile.value_or(game::ArchiveData{});
  }
  // Starts the game anew and returns the name of the character it spawned in the hub.
  std::string Start() {
    // The old World is destroyed before the new one is made on the same folder; assignment alone
    // would build the new one first. Clearing the warnings after that also drops whatever the old
    // World logged as it went down.
    world.reset();
    warnings.clear();
    world = game_testing::MakeShippedGameWorld(data.root(), [this](engine::World& w) {
      w.log().AddListener([this](std::string_view m, engine::LogType t, std::string_view) {
        if (t == engine::LogType::Warning) warnings.emplace_back(m);
      });
    });
    engine::GameObject* mine = game_testing::StartInHub(*world);
    // With no character the name is empty, so the caller's comparison fails instead of
    // dereferencing null.
    return mine ? mine->name() : std::string();
  }
  bool Warned(const std::string& part) const {
    return std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) { return w.find(part) != std::string::npos; });
  }
};

// The saved numbers 0, 1 and 2 each name a character; 3 and -1 lie just outside on either side and
// must give Tessaly with a warning. A missing profile gives Tessaly too, but without the warning.
TEST_F(ProfileChoice, TheProfilesCharacterSpawnsAtStartElseTessaly) {
  const struct {
    std::optional<int> saved;
    const char* spawned;
    bool refused;
  } cases[] = {
      {std::nullopt, "Tessaly(Clone)", false}, {0, "Tessaly(Clone)", false}, {1, "Mirt(Clone)", false},
      {2, "Penlo(Clone)", false},              {3, "Tessaly(Clone)", true},  {-1, "Tessaly(Clone)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "no profile");
    // Removes the file left by the row before, so that the "no profile" case would hold wherever
    // it stood in the table.
    std::filesystem::remove(data.root() / "data.yml");
    if (c.saved) SaveProfile(*c.saved);
    EXPECT_EQ(Start(), c.spawned);
    EXPECT_EQ(Warned("names no character; Tessaly plays"), c.refused);
  }
}

// Follows one choice all the way round: profile 0 starts Tessaly, the switch to Mirt respawns the
// character and writes 1 to the file, and a fresh start reads that 1 and spawns Mirt.
TEST_F(ProfileChoice, ANewChoiceIsSavedAndTheNextStartPlaysIt) {
  SaveProfile(0);
  ASSERT_EQ(Start(), "Tessaly(Clone)");
  // Setting the type only records the choice; the reload and the tick after it bring in the new
  // character.
  game::CharactersManager::SetCurCharacterType(game::CharacterType::Mirt);
  game::CharactersManager::ReloadCharacter();
  world->Tick();
  ASSERT_NE(game::NetworkManager::GetMinePlayer(), nullptr);
  EXPECT_EQ(game::NetworkManager::GetMinePlayer()->name(), "Mirt(Clone)");
  EXPECT_EQ(SavedProfile().CurCharacterType, 1);
  EXPECT_EQ(SavedProfile().id, "Wren_1") << "the rest of the profile is kept";
  EXPECT_EQ(Start(), "Mirt(Clone)");
}

}  // namespace
