/*
 * Checks how the game settings travel between config.json, the ArchiveManager and the window and
 * mixer. The first tests pin the pure conversions from slider to volume to decibels. The fixture
 * tests write a config.json, start the manager with a recording target, and compare the settings
 * in memory, the calls that reached the target and the file left on disk. The last test leaves out
 * the recorder and reads the results from the engine's own renderer and mixer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_service.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/render_service.h"

#include "game/core/game_settings.h"
#include "tests/game/core/archive_fixture.h"

using game::ArchiveManager;
using game::ControlType;
using game::GameSettings;
using testing_support::ArchiveFixture;

namespace {

// Shared by the fixture and the target: the manager owns the target, while the test still needs to
// choose the control type and read the calls.
struct Applied {
  ControlType control = ControlType::Keyboard;
  std::vector<std::string> calls;
};

/// Records what reaches the window and the mixer.
class RecordingTarget : public game::GameSettingsTarget {
 public:
  explicit RecordingTarget(std::shared_ptr<Applied> out) : out_(std::move(out)) {}
  ControlType controlType() const override { return out_->control; }
  // Calls are kept as text in order of arrival, so one vector comparison checks values, count and
  // order together.
  void SetResolution(int w, int h, bool full) override { out_->calls.push_back(fmt::format("resolution {}x{} {}", w, h, full)); }
  void SetVSyncCount(int count) override { out_->calls.push_back(fmt::format("vSync {}", count)); }
  // Two decimals hide float noise: -21.0206 is recorded as -21.02.
  void SetMixerVolume(std::string_view p, float db) override { out_->calls.push_back(fmt::format("{} {:.2f}", p, db)); }

 private:
  std::shared_ptr<Applied> out_;
};

struct SettingsFixture : ArchiveFixture {
  std::shared_ptr<Applied> applied = std::make_shared<Applied>();

  // Left empty so that a test can put config.json in place first and then start the manager
  // through StartWith.
  void SetUp() override {}
  // Control type and call list are reset before the start, so the recorded calls belong to this
  // start alone, even when a test starts several times.
  void StartWith(ControlType control = ControlType::Keyboard) {
    applied->control = control;
    applied->calls.clear();
    // The target has to be in place before the settings are first applied, or the start-up calls
    // the tests expect would not be recorded.
    Start([this](ArchiveManager& a) { a.settingsTarget = std::make_unique<RecordingTarget>(applied); });
  }
  // Throws if the file is not valid JSON, so tests with damaged files compare the raw text from
  // Read instead.
  nlohmann::ordered_json File() const { return nlohmann::ordered_json::parse(Read("config.json")); }
};

}  // namespace

// The audible rows fit full + 20 * log10(volume): 0.5 with -15 gives -15 - 6.0206 = -21.0206.
// Volume 0.05 is already silent at -80, where the formula would give about -41, and a volume above
// 1 counts as 1.
TEST(SettingsVolume, DecibelTable) {
  struct Case { float volume, full, db; };
  const Case cases[] = {
      {0.05f, -15, -80}, {0.0f, -15, -80}, {-1.0f, -10, -80}, {0.5f, -15, -21.0206f}, {1.0f, -15, -15},
      {1.0f, -10, -10},  {0.1f, -10, -30}, {4.0f, -15, -15},
  };
  for (const auto& c : cases) EXPECT_NEAR(game::VolumeToDecibels(c.volume, c.full), c.db, 1e-3) << c.volume;
}

// The sliders store twice their value; their range ends at half, so the stored volume stays in
// [0, 1] and a slider at its end is full volume (−15 dB music, −10 dB sound).
TEST(SettingsVolume, SliderStoresTwiceItsValueWithinTheVolumeRange) {
  // The bottom of the slider stores 0.02 rather than 0, and values beyond either end are held to
  // the range: -0.1 also gives 0.02, and 1.0 gives 1.0 rather than 2.0.
  const std::pair<float, float> toVolume[] = {{-0.1f, 0.02f}, {0.0f, 0.02f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f}};
  for (const auto& [slider, volume] : toVolume) EXPECT_FLOAT_EQ(game::VolumeFromSlider(slider), volume) << slider;
  EXPECT_FLOAT_EQ(game::SliderFromVolume(0.02f), 0.01f);
  EXPECT_FLOAT_EQ(game::SliderFromVolume(1.0f), game::kVolumeSliderMax);
  EXPECT_FLOAT_EQ(game::VolumeToDecibels(game::VolumeFromSlider(game::kVolumeSliderMax), game::kMusicFullDecibels), -15);
  // Slider 0 stores 0.02, which is low enough to be silent, so the lowest position still mutes.
  EXPECT_FLOAT_EQ(game::VolumeToDecibels(game::VolumeFromSlider(0), game::kSoundFullDecibels), -80);
}

TEST_F(SettingsFixture, FreshStartAppliesAndWritesTheDefaults) {
  StartWith();
  const GameSettings& d = archive->defaultSettings();
  EXPECT_EQ(archive->GetGameSettings(), d);
  // This order is relied on elsewhere: resolution, vSync, music, then sound.
  EXPECT_EQ(applied->calls, (std::vector<std::string>{"resolution 1280x720 false", "vSync 1", "BG -15.00", "SE -10.00"}));
  auto file = File();
  std::vector<std::string> keys;
  for (auto& [k, v] : file.items()) keys.push_back(k);
  // The ordered parse preserves the order of the keys on disk, so this checks the layout of the
  // file as well as its members.
  EXPECT_EQ(keys, (std::vector<std::string>{"isFullScreen", "resolution", "vSync", "musicVolume", "soundVolume", "resolutionList"}));
  EXPECT_EQ(file["resolutionList"].size(), d.resolutionList.size());
  EXPECT_EQ(file["resolutionList"][0], (nlohmann::ordered_json{{"x", 1280}, {"y", 720}}));
}

TEST_F(SettingsFixture, PartialFileKeepsTheDefaultsForAbsentMembers) {
  data.Write("config.json", R"({"musicVolume": 0.5, "isFullScreen": true})");
  StartWith();
  const GameSettings& s = archive->GetGameSettings();
  EXPECT_FLOAT_EQ(s.musicVolume, 0.5f);
  EXPECT_TRUE(s.isFullScreen);
  EXPECT_EQ(s.resolution, archive->defaultSettings().resolution);
  EXPECT_EQ(s.vSync, archive->defaultSettings().vSync);
  EXPECT_FLOAT_EQ(s.soundVolume, archive->defaultSettings().soundVolume);
  // Index 2 is the music call, after resolution and vSync; half volume is 6.02 dB below the full
  // -15.
  EXPECT_EQ(applied->calls[2], "BG -21.02");
  EXPECT_EQ(File()["vSync"], archive->defaultSettings().vSync) << "the file is completed";
  EXPECT_FALSE(archive->IsGameSettingsDamaged());
}

// Values of the right kind but out of range do not make the file damaged. An index outside the
// list falls back to the default, since no nearest resolution is meant, while vSync and the
// volumes go to the nearest limit: 9 to kMaxVSync, 7 to 1 and -3 to 0.
TEST_F(SettingsFixture, BadMembersAreClampedOrFallBack) {
  data.Write("config.json", R"({"isFullScreen": true, "resolution": 99, "vSync": 9, "musicVolume": 7,
                                "soundVolume": -3, "resolutionList": [{"x": 1, "y": 1}]})");
  StartWith();
  const GameSettings& s = archive->GetGameSettings();
  EXPECT_TRUE(s.isFullScreen);
  EXPECT_EQ(s.resolution, archive->defaultSettings().resolution);
  EXPECT_EQ(s.vSync, GameSettings::kMaxVSync);
  EXPECT_FLOAT_EQ(s.musicVolume, 1.0f);
  EXPECT_FLOAT_EQ(s.soundVolume, 0.0f);
  EXPECT_EQ(s.resolutionList, archive->defaultSettings().resolutionList) << "the authored list stays";
  EXPECT_TRUE(Logged("resolution 99 is not in the list"));
}

// Mended: a member of the wrong kind was reported and the file rewritten at once, losing the
// player's other values and any unknown keys.
TEST_F(SettingsFixture, AMemberOfTheWrongKindIsADamagedFile) {
  // Four members have the wrong kind. The valid soundVolume and the unknown "extra" are there to
  // show that the file keeps them although the settings in memory ignore them.
  const std::string text =
      R"({"isFullScreen": 1, "resolution": "big", "vSync": 1.5, "musicVolume": "loud", "soundVolume": 0.2, "extra": 1})";
  data.Write("config.json", text);
  StartWith();
  EXPECT_TRUE(archive->IsGameSettingsDamaged());
  EXPECT_EQ(archive->GetGameSettings(), archive->defaultSettings()) << "none of the file's values is taken";
  EXPECT_TRUE(Logged("'isFullScreen' is not true or false"));
  EXPECT_TRUE(Logged("'musicVolume' is not a number"));
  EXPECT_TRUE(Logged("'vSync' is not an integer"));
  // Starting must leave the text untouched; only the explicit update below replaces it.
  EXPECT_EQ(Read("config.json"), text);
  archive->GetGameSettings().soundVolume = 0.5f;
  EXPECT_TRUE(archive->UpdateGameSettings());
  // 0.5 is exact in binary, so the float survives the trip through the file and can be compared as
  // a double.
  EXPECT_DOUBLE_EQ(File()["soundVolume"].get<double>(), 0.5);
}

TEST_F(SettingsFixture, DamagedFileKeepsTheDefaultsAndIsNotReplaced) {
  // One text breaks off after a member and another is valid JSON whose root is not an object.
  for (const char* text : {"{\"musicVolume\": 0.3,", "[1, 2]", ""}) {
    data.Write("config.json", text);
    StartWith();
    EXPECT_TRUE(archive->IsGameSettingsDamaged()) << text;
    EXPECT_TRUE(Logged("is damaged")) << text;
    EXPECT_EQ(archive->GetGameSettings(), archive->defaultSettings()) << text;
    // Four calls are one full apply: resolution, vSync and the two volumes.
    EXPECT_EQ(applied->calls.size(), 4u) << "the defaults are applied";
    EXPECT_EQ(Read("config.json"), text);
  }
  // A change the player makes is written.
  archive->GetGameSettings().musicVolume = 0.25f;
  EXPECT_TRUE(archive->UpdateGameSettings());
  EXPECT_DOUBLE_EQ(File()["musicVolume"].get<double>(), 0.25);
}

TEST_F(SettingsFixture, MenuChangesAreClampedOnUpdate) {
  StartWith();
  // A reference to the manager's live settings, so edits here are what UpdateGameSettings sees,
  // and its corrections show up in s.
  GameSettings& s = archive->GetGameSettings();
  s.resolution = 2;
  s.isFullScreen = true;
  s.vSync = -1;
  s.soundVolume = 1.5f;
  // Index 2 must still resolve to 1920x1080 after this, so clearing the list in the settings
  // cannot take the choices away.
  s.resolutionList.clear();
  applied->calls.clear();
  ASSERT_TRUE(archive->UpdateGameSettings());
  EXPECT_EQ(applied->calls, (std::vector<std::string>{"resolution 1920x1080 true", "vSync 0", "BG -15.00", "SE -10.00"}));
  EXPECT_EQ(File()["vSync"], 0);
  EXPECT_EQ(File()["resolution"], 2);
  s.resolution = -4;
  ASSERT_TRUE(archive->UpdateGameSettings());
  // The correction is written back to the settings in memory, not just to the file.
  EXPECT_EQ(s.resolution, archive->defaultSettings().resolution);
}

// Under joystick control the start makes no calls and UpdateGameSettings returns false, leaving
// the partial file without the missing members that a keyboard start would add.
TEST_F(SettingsFixture, TouchJoystickNeitherAppliesNorWrites) {
  data.Write("config.json", R"({"musicVolume": 0.5})");
  StartWith(ControlType::Joystick);
  EXPECT_TRUE(applied->calls.empty());
  archive->GetGameSettings().vSync = 0;
  archive->GetGameSettings().musicVolume = 0.1f;
  EXPECT_FALSE(archive->UpdateGameSettings());
  EXPECT_TRUE(applied->calls.empty());
  EXPECT_EQ(Read("config.json"), R"({"musicVolume": 0.5})");
  // The sliders still move the mixer.
  archive->UpdateGameSettingsAudio();
  // The changed volume is used although it was not saved: 0.1 is 20 dB below -15, which gives -35.
  // The vSync change made above still reaches nobody.
  EXPECT_EQ(applied->calls, (std::vector<std::string>{"BG -35.00", "SE -10.00"}));
}

// With the World's own renderer and mixer the stored settings reach them at start.
TEST_F(ArchiveFixture, EngineTargetSetsTheWindowAndTheMixer) {
  data.Write("config.json", R"({"resolution": 1, "musicVolume": 0.5, "soundVolume": 0.05})");
  // The fixture's World is destroyed before its replacement is built, so the two never exist
  // together.
  world.reset();
  world = std::make_unique<engine::World>(engine::WorldOptions{.dataDir = data.root(), .logToStderr = false});
  // Renderer and mixer are added before the ArchiveManager, so both are there when it applies the
  // stored settings. No settingsTarget is assigned here.
  auto& render = world->AddService<engine::render::RenderService>(std::make_unique<engine::render::HeadlessRenderBackend>(),
                                                                  world->assets().root(), true);
  auto& audio = world->AddService<engine::audio::AudioService>(false);
  world->CreateObject("ArchiveManager").AddComponent<ArchiveManager>();
  world->Tick();
  // Resolution 1 is the second entry of the list, 1600x900.
  EXPECT_EQ(render.renderer().backend().width(), 1600);
  EXPECT_EQ(render.renderer().backend().height(), 900);
  float bg = 0, se = 0;
  // The result is asserted because bg and se start at 0 and would otherwise be compared without
  // having been filled.
  ASSERT_TRUE(audio.mixer().GetFloat("BG", bg));
  ASSERT_TRUE(audio.mixer().GetFloat("SE", se));
  EXPECT_NEAR(bg, -21.02f, 0.01f);
  // The stored 0.05 is in the silent range, so the mixer gets exactly -80.
  EXPECT_FLOAT_EQ(se, -80);
}
