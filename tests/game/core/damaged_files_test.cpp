// Every kind of file the game reads, damaged three ways: nested 100,000 levels deep, cut short,
// and with a member of the wrong kind. The game must start, say which file is bad, and keep the
// player's own files as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/render_service.h"
#include "game/core/archive_data.h"
#include "game/core/archive_manager.h"
#include "game/core/core_managers.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "tests/engine/core/temp_assets.h"

namespace {

using engine::LogType;
using nlohmann::ordered_json;

// Puts damaged files in front of the whole starting game and checks what it reports. The main
// suite spoils one file in a temporary copy of the assets or in a temporary data folder, starts a
// StartedGame over both, loads the profile and two scenes, then looks for the file's name among
// the collected errors. A second suite writes well-formed records with unusable values, and a last
// test deletes the hub's scene record. The damage has to be on disk before StartedGame is
// constructed, because its constructor loads the managers and runs the first frames.
enum class Damage { Deep, Cut, WrongKind };

// Binary mode keeps line endings as they are on disk, so the test can compare a kept file byte for
// byte with what it wrote.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first text or number in the tree, in document order, replaced by an object.
bool SpoilFirstLeaf(ordered_json& j) {
  // Booleans and nulls are passed over. In the settings text the leading "isFullScreen": false
  // stays, and "resolution": 0 becomes {"wrong": true}.
  if (j.is_string() || j.is_number()) {
    j = ordered_json{{"wrong", true}};
    return true;
  }
  if (j.is_object() || j.is_array()) {
    // The reference matters: the assignment deeper down has to change the tree itself. The first
    // success ends the search, so one leaf at most is replaced.
    for (auto& child : j)
      if (SpoilFirstLeaf(child)) return true;
  }
  return false;
}

std::string Damaged(const std::string& whole, Damage damage) {
  constexpr int kDepth = 100000;
  switch (damage) {
    // Every bracket is closed, so the text is valid JSON and its nesting depth is the only thing
    // wrong with it.
    case Damage::Deep: return "{\"deep\": " + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
    // Half is counted in bytes. The 92-byte settings text is cut to 46 and ends inside a key, at
    // "vSyn.
    case Damage::Cut: return whole.substr(0, whole.size() / 2);
    case Damage::WrongKind: {
      // The ordered parse keeps members in file order, which decides which leaf counts as first.
      auto j = ordered_json::parse(whole);
      // A file without any text or number would come back undamaged, so the case fails here
      // instead of misleading the checks that follow.
      EXPECT_TRUE(SpoilFirstLeaf(j));
      return j.dump(2);
    }
  }
  return whole;
}

// A profile whose points are cut from 1234 to 12 still reads as YAML.
std::string DamagedProfile(Damage damage) {
  game::ArchiveData profile;
  profile.version = game::ArchiveManager::dataVersion;
  profile.id = "Wren_1";
  profile.point = 1234;
  const std::string whole = profile.ToYaml();
  switch (damage) {
    // These brackets are left open, unlike the JSON variant.
    case Damage::Deep: return "point: " + std::string(100000, '[');
    // "point: " is seven characters, so nine from its start keeps "point: 12" and drops the "34"
    // along with everything after it.
    case Damage::Cut: return whole.substr(0, whole.find("point: 1234") + 9);
    // Written by hand, because the profile's numeric point field could not hold the word "lots".
    case Damage::WrongKind: return "version: 1\nid: \"Wren_1\"\npoint: lots\n";
  }
  return whole;
}

// The game as it starts: every manager, offline, a few frames run, errors collected.
struct StartedGame {
  // The order counts: the World is made current and the listener attached before any service or
  // manager is added, so errors raised while they load are collected too. The listener captures
  // this, so the object must stay where it was constructed.
  StartedGame(const std::filesystem::path& assetsRoot, const std::filesystem::path& dataDir)
      : world(engine::WorldOptions{.assetsRoot = assetsRoot, .dataDir = dataDir, .logToStderr = false}) {
    world.MakeCurrent();
    world.log().AddListener([this](std::string_view line, LogType type, std::string_view) {
      if (type == LogType::Error || type == LogType::Exception) errors.emplace_back(line);
    });
    world.AddService<engine::input::InputService>(false);
    world.AddService<engine::audio::AudioService>(false);
    engine::render::RegisterRenderTypes(world.registry());
    engine::audio::RegisterAudioTypes(world.registry());
    game::AddCoreManagers(world);
    game::AddGameManagers(world);
    game::NetworkManager::StartOfflineMode();
    for (int i = 0; i < 30; ++i) world.Tick();
  }
  // Both parts must occur in the same error line; a file named in one error and a field in another
  // do not count.
  bool Logged(std::string_view a, std::string_view b) const {
    for (const auto& e : errors)
      if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) return true;
    return false;
  }

  engine::World world;
  std::vector<std::string> errors;
};

struct FileCase {
  const char* file;  ///< under assets/, or "config.json" / "data.yml" of the data folder
  Damage damage;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter. The names are
// indexed by the enumerator's value, so they must follow the order of Damage.
void PrintTo(const FileCase& c, std::ostream* os) {
  const char* names[] = {"deep", "cut", "wrong kind"};
  *os << c.file << " " << names[static_cast<int>(c.damage)];
}

class DamagedFile : public testing::TestWithParam<FileCase> {};

TEST_P(DamagedFile, IsReportedByNameAndTheGameStillStarts) {
  const FileCase& c = GetParam();
  testing_support::TempAssets assets, data;
  // Each case works on its own full copy, so the damage stays out of the source assets and out of
  // the other cases.
  std::filesystem::copy(engine::DefaultAssetsRoot(), assets.root(), std::filesystem::copy_options::recursive);
  const std::string name = c.file;
  const bool isProfile = name == "data.yml";
  const bool isSettings = name == "config.json";
  std::string written;
  if (isProfile) {
    written = DamagedProfile(c.damage);
    data.Write(name, written);
  } else if (isSettings) {
    // All members are valid here, so whatever is reported comes from the damage applied on the
    // next line.
    const std::string whole = R"({"isFullScreen": false, "resolution": 0, "vSync": 1, "musicVolume": 0.4, "soundVolume": 0.6})";
    written = Damaged(whole, c.damage);
    data.Write(name, written);
  } else {
    written = Damaged(ReadText(assets.root() / name), c.damage);
    assets.Write(name, written);
  }

  StartedGame game(assets.root(), data.root());
  engine::World& world = game.world;
  const auto& errors = game.errors;
  // The title screen reads the profile; the run visits every scene.
  auto* archive = game::ArchiveManager::instance();
  ASSERT_NE(archive, nullptr);
  // The result is kept for the profile checks below; the other cases make the same call and ignore
  // it.
  const game::ArchiveLoad profile = archive->LoadArchiveData();
  if (game::SceneLoadManager::instance()) {
    for (const char* scene : {"LevelScene", "Boss1Scene"}) {
      game::SceneLoadManager::OnLoadScene(game::SceneLoadManager::GetSceneData(scene), true);
      for (int i = 0; i < 30; ++i) world.Tick();
    }
  }

  // Only the last path component is compared, so the error may give the path in any form.
  const std::string fileName = std::filesystem::path(name).filename().string();
  bool named = false;
  for (const auto& e : errors) named = named || e.find(fileName) != std::string::npos;
  EXPECT_TRUE(named) << "no error names " << name << "; errors: " << testing::PrintToString(errors);
  // A damaged profile must leave no archive data behind, not even the part that could be read,
  // such as the 12 points of the cut one.
  if (isProfile) {
    EXPECT_EQ(profile, game::ArchiveLoad::Damaged);
    EXPECT_EQ(archive->GetArchiveData(), nullptr);
  }
  if (isSettings) {
    EXPECT_TRUE(archive->IsGameSettingsDamaged());
    EXPECT_EQ(archive->GetGameSettings(), archive->defaultSettings());
  }
  if (isProfile || isSettings) {
    EXPECT_EQ(ReadText(data.root() / name), written) << "the player's file is kept";
  }
}

// Pairs each of the twelve files with each of the three damages, which gives 36 cases.
std::vector<FileCase> AllCases() {
  const char* files[] = {
      "config.json",
      "data.yml",
      "Settings/GameSettings.json",
      "Settings/GameStats.json",
      "Settings/Input/PlayerInputControl.json",
      "Audio/BGM/Level Theme.sfx.json",
      "Data/Buff/力量祝福.json",
      "Data/Item/复苏的岚缇湖神秘石.json",
      "Data/ModifiedStats/换弹时间.json",
      "Data/Scene/02_LevelScene.json",
      "Scenes/LevelScene.json",
      "Character/Tessaly.json",
  };
  std::vector<FileCase> out;
  for (const char* f : files)
    for (Damage d : {Damage::Deep, Damage::Cut, Damage::WrongKind}) out.push_back({f, d});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryFileKind, DamagedFile, testing::ValuesIn(AllCases()));

// Records that read as JSON but cannot work are refused at load, naming the file and the field;
// the other records of their kind still load.
struct RecordCase {
  const char* file;
  // An owning string, since two of the cases build their text at run time from long runs of x.
  std::string text;
  const char* field;
};

// Leaves the text out, which can be over 70,000 characters long.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.file << " " << c.field; }

class BadRecord : public testing::TestWithParam<RecordCase> {};

// The remaining assets are intact, so a current scene with the hub's id shows that the refused
// record did not stop the start.
TEST_P(BadRecord, IsRefusedNamingFileAndField) {
  const RecordCase& c = GetParam();
  testing_support::TempAssets assets, data;
  std::filesystem::copy(engine::DefaultAssetsRoot(), assets.root(), std::filesystem::copy_options::recursive);
  assets.Write(c.file, c.text);
  StartedGame game(assets.root(), data.root());
  EXPECT_TRUE(game.Logged(std::filesystem::path(c.file).filename().string(), c.field))
      << testing::PrintToString(game.errors);
  // The hub loads whichever record was bad.
  ASSERT_NE(game::SceneLoadManager::GetCurrentScene(), nullptr);
  EXPECT_EQ(game::SceneLoadManager::GetCurrentScene()->id, "WrenfieldScene");
}

// The cases cover a reference to a buff that does not exist, a negative amount, a description of
// 65,537 characters (one more than 64 * 1024), a location given as text and a 70,000-character
// audio name. The scene records are numbered 00 and 04, so by name one sorts before the hub's 01
// record and the other after it.
INSTANTIATE_TEST_SUITE_P(
    Records, BadRecord,
    testing::Values(
        RecordCase{"Data/Item/坏.json", R"({"id": "坏", "buffID": "没有这个"})", "buffID"},
        RecordCase{"Data/Item/坏.json", R"({"id": "坏", "maxAmount": -1})", "maxAmount"},
        RecordCase{"Data/Item/坏.json", R"({"id": "坏", "description": ")" + std::string(64 * 1024 + 1, 'x') + R"("})",
                   "description"},
        RecordCase{"Data/Scene/04_Bad.json", R"({"id": "Bad", "startLocation": "here"})", "startLocation"},
        RecordCase{"Data/Scene/00_Bad.json", R"({"id": "Bad", "BGAudio": ")" + std::string(70000, 'x') + R"("})",
                   "BGAudio"}));

// Mended: without the hub's record the game had no scene and said nothing.
TEST(SceneRecords, AMissingHubRecordIsAnError) {
  testing_support::TempAssets assets, data;
  std::filesystem::copy(engine::DefaultAssetsRoot(), assets.root(), std::filesystem::copy_options::recursive);
  // Only the record goes; the hub's scene file under Scenes stays in place.
  std::filesystem::remove(assets.root() / "Data/Scene/01_WrenfieldScene.json");
  StartedGame game(assets.root(), data.root());
  EXPECT_TRUE(game.Logged("no scene record", "WrenfieldScene")) << testing::PrintToString(game.errors);
  EXPECT_NE(game::SceneLoadManager::GetSceneData("LevelScene"), nullptr) << "the other records still load";
}

}  // namespace
