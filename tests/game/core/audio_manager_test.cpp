/*
 * Runs the audio manager with no sound device and checks which clips it registers, how the music
 * volume moves and where sound objects go. The fixture tests share one started manager, advance
 * time in frames of 0.02 s and read the volume of its single music source. The pool test builds
 * its own World with an object pool, fires the playSound sink and follows the object out of the
 * pool and back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "game/core/audio_manager.h"
#include "game/core/audio_handler.h"
#include "game/core/broadcast_sinks.h"
#include "tests/game/core/core_world.h"
#include "tests/engine/core/temp_assets.h"

using namespace engine;
using game::AudioManager;

namespace {

// Tests give clips different durations so that the length of a loaded clip tells which file it
// came from.
std::string Tone(float duration) { return R"({"wave": "sine", "duration": )" + std::to_string(duration) + "}"; }

struct AudioFixture : ::testing::Test {
  std::unique_ptr<World> world;
  AudioManager* audio = nullptr;

  void StartWorld(WorldOptions options) {
    options.logToStderr = false;
    // The old World is destroyed before the new one is made, so the two never exist together.
    world.reset();
    world = std::make_unique<World>(options);
    world->AddService<audio::AudioService>(false);
    audio = &world->CreateObject("AudioManager").AddComponent<AudioManager>();
    world->Tick();
  }
  void SetUp() override { StartWorld({}); }
  audio::AudioSource& Music() { return *audio->BGAudioSource.Get(); }
  /// Runs `seconds` of frames of 0.02 s.
  void Run(float seconds) { world->Tick(static_cast<int>(seconds / 0.02f + 0.5f)); }
};

}  // namespace

TEST_F(AudioFixture, ShippedClipsFillBothRegistries) {
  EXPECT_NE(audio->BGSources.find("Wrenfield"), audio->BGSources.end());
  for (const char* name : {"Jump", "Enemy Death", "Blip", "Chest Open", "Tessaly Shot", "Mirtu Shot"})
    EXPECT_NE(audio->FindSEAduio(name), nullptr) << name;
  EXPECT_EQ(audio->FindSEAduio("Wrenfield Theme"), nullptr) << "music is not an effect";
  EXPECT_EQ(audio->FindSEAduio("No Such Clip"), nullptr);
  EXPECT_EQ(AudioManager::instance(), audio);
  EXPECT_EQ(Music().group, "BG");
}

TEST_F(AudioFixture, FirstClipOfAKeyWins) {
  testing_support::TempAssets assets;
  // Music is keyed by the first word of its name, so Town Day and Town Night compete for "Town"
  // and three files leave two entries. Effects keep their whole name, as "Hit" does in three
  // folders below.
  assets.Write("Audio/BGM/Town Day.sfx.json", Tone(1));
  assets.Write("Audio/BGM/Town Night.sfx.json", Tone(2));
  assets.Write("Audio/BGM/Boss.sfx.json", Tone(3));
  assets.Write("Audio/Entity/Hit.sfx.json", Tone(0.1f));
  assets.Write("Audio/Mirtu/Hit.sfx.json", Tone(0.2f));
  assets.Write("Audio/Interactables/Hit.sfx.json", Tone(0.3f));
  StartWorld({.assetsRoot = assets.root()});
  ASSERT_EQ(audio->BGSources.size(), 2u);
  EXPECT_EQ(audio->BGSources.at("Town")->name(), "Town Day");
  EXPECT_EQ(audio->BGSources.at("Boss")->name(), "Boss");
  ASSERT_EQ(audio->SESources.size(), 1u);
  EXPECT_NEAR(audio->FindSEAduio("Hit")->length(), 0.1f, 1e-3f) << "Audio/Entity loads first";
}

TEST_F(AudioFixture, FadeInTakesThreeSecondsAndFadeOutOne) {
  audio->PlayBGSound("Wrenfield");
  EXPECT_EQ(Music().clip, audio->BGSources.at("Wrenfield"));
  // Half of the three-second fade-in gives a volume near 0.5; the next run goes to 3.1 s, just
  // past its end.
  Run(1.5f);
  EXPECT_NEAR(Music().volume, 0.5f, 0.02f);
  Run(1.6f);
  EXPECT_FLOAT_EQ(Music().volume, 1.0f);
  world->Tick();
  audio->StopBGSound();
  Run(0.5f);
  EXPECT_NEAR(Music().volume, 0.5f, 0.03f);
  Run(0.6f);
  EXPECT_NEAR(Music().volume, 0.0f, 0.03f);
  // An unknown id leaves the current clip in place.
  audio->PlayBGSound("No Such Music");
  EXPECT_EQ(Music().clip, audio->BGSources.at("Wrenfield"));
}

// A scene load that takes less than a second starts the new music while the old fade-out still
// runs: the new music must still reach full volume and keep playing.
TEST_F(AudioFixture, NewMusicCancelsARunningFadeOut) {
  auto second = std::make_shared<audio::AudioClip>("Level Theme", nullptr, 4.0f);
  audio->PlayBGSound("Wrenfield");
  Run(3.2f);
  audio->StopBGSound();
  // The one-second fade-out still has 0.6 s to run when the new music starts.
  Run(0.4f);
  audio->PlayBGSound(second);
  float last = Music().volume;
  // 160 frames are 3.2 s, longer than the fade-in. The volume may never drop from one frame to the
  // next, which a fade-out still running would cause.
  for (int i = 0; i < 160; ++i) {
    world->Tick();
    ASSERT_GE(Music().volume, last) << "the new music is pulled down at frame " << i;
    last = Music().volume;
  }
  EXPECT_FLOAT_EQ(Music().volume, 1.0f);
  EXPECT_EQ(Music().clip, second);
}

TEST_F(AudioFixture, ToggleFadesOutSwitchesWaitsAndFadesIn) {
  audio->PlayBGSound("Wrenfield");
  Run(3.2f);
  auto before = Music().clip;
  audio->ToggleBGSound("Unknown", 0.5f);
  // A fade-out begun by mistake would already show after 0.2 s, at about 0.8.
  Run(0.2f);
  EXPECT_FLOAT_EQ(Music().volume, 1.0f) << "an unknown id changes nothing";
  audio->BGSources["Boss"] = std::make_shared<audio::AudioClip>("Boss Theme", nullptr, 4.0f);
  audio->ToggleBGSound("Boss", 0.5f);
  // The old clip fades for 1 s, so it is still set at 0.9 s. At 1.2 s the new clip is in place but
  // silent, because the 0.5 s wait is running. The fade-in then ends at about 4.5 s, before the
  // last check at 4.8 s.
  Run(0.9f);
  EXPECT_EQ(Music().clip, before);
  Run(0.3f);
  EXPECT_EQ(Music().clip->name(), "Boss Theme");
  EXPECT_NEAR(Music().volume, 0.0f, 0.03f);
  Run(0.5f + 3.1f);
  EXPECT_FLOAT_EQ(Music().volume, 1.0f);
}

// Event 2 plays the clip it names on a sound object from the local pool, which goes back once
// nothing plays; the next sound reuses it, and a clip nobody has plays nothing.
TEST(AudioPool, SoundObjectsComeFromTheLocalPoolAndGoBack) {
  testing_support::TempAssets assets;
  game_testing::WriteCoreTemplates(assets);
  // Copies the shipped sound object into the temporary assets, so the pool builds the template the
  // game uses.
  std::ifstream in(DefaultAssetsRoot() / "Audio/SoundObject.json");
  std::ostringstream text;
  text << in.rdbuf();
  assets.Write("Audio/SoundObject.json", text.str());
  assets.Write("Audio/Entity/Hit.sfx.json", Tone(0.1f));
  auto world = game_testing::MakeCoreWorld(assets.root());
  world->AddService<audio::AudioService>(false);
  audio::RegisterAudioTypes(world->registry());
  auto& manager = world->CreateObject("AudioManager").AddComponent<AudioManager>();
  world->Tick();
  auto& pool = game::NetworkManager::instance()->objectPool;
  game::BroadcastSinks::Of(*world).playSound({3, 4, 0}, "Hit");
  EXPECT_EQ(pool.QueuedCount("SoundObject"), 1u) << "no device plays nothing, so it is back at once";
  std::vector<game::AudioHandler*> handlers;
  // The search starts at the pool's root because the object has already gone back there.
  pool.root()->GetComponentsInChildren(handlers, true);
  ASSERT_EQ(handlers.size(), 1u);
  EXPECT_EQ(handlers[0]->gameObject().Position(), (Vec3{3, 4, 0}));
  EXPECT_EQ(handlers[0]->audioSource->clip, manager.FindSEAduio("Hit"));
  game::BroadcastSinks::Of(*world).playSound({5, 6, 0}, "Missing");
  handlers.clear();
  pool.root()->GetComponentsInChildren(handlers, true);
  EXPECT_EQ(handlers.size(), 1u) << "the parked object is reused";
  EXPECT_EQ(pool.QueuedCount("SoundObject"), 1u);
  // Once the manager is gone the event plays nothing, and nothing dangles.
  world->Destroy(manager.gameObject());
  world->Tick();
  game::BroadcastSinks::Of(*world).playSound({9, 9, 0}, "Hit");
  handlers.clear();
  pool.root()->GetComponentsInChildren(handlers, true);
  // No earlier sound used this position, so a handler found there would mean the event still
  // played.
  for (const game::AudioHandler* h : handlers) EXPECT_NE(h->gameObject().Position(), (Vec3{9, 9, 0}));
}
