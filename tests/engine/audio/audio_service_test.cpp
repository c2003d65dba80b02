/*
 * Runs audio through a whole world: clips are loaded from a temporary asset folder by the service,
 * given to a source component, and played while the world ticks. One test uses SDL's dummy driver
 * and waits for the sound to end; the other makes the device fail to open and checks that playing
 * is harmless.
 */
#include "engine/audio/audio_service.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "tests/engine/core/temp_assets.h"

namespace engine::audio {
namespace {

// The listener keeps a reference to out, so later warnings arrive there; the returned vector is a
// copy taken before they do.
std::vector<std::string> Warnings(World& world, std::vector<std::string>& out) {
  world.log().AddListener([&out](std::string_view m, LogType t, std::string_view) {
    if (t == LogType::Warning) out.emplace_back(m);
  });
  return out;
}

TEST(AudioServiceWorld, SourcePlaysAndEndsOnTheDummyDriver) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing_support::TempAssets assets;
  assets.Write("Audio/UI/Blip.sfx.json", R"({"wave":"triangle","frequency":880,"duration":0.05})");
  World world{WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
  auto& audio = world.AddService<AudioService>(true);
  ASSERT_TRUE(audio.system().available());
  const auto clips = audio.LoadClipFolder("Audio/UI");
  ASSERT_EQ(clips.size(), 1u);

  auto& source = world.CreateObject("Sound").AddComponent<AudioSource>();
  source.clip = clips[0];
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  // Playback runs in real time, so the wait is bounded at 400 x 5 ms, about 2 s, for a 0.05 s
  // clip.
  for (int i = 0; i < 400 && source.isPlaying(); ++i) {
    SDL_Delay(5);
    world.Tick();
  }
  EXPECT_FALSE(source.isPlaying());
}

TEST(AudioServiceWorld, WithoutADeviceItSaysSoOnceAndRunsOn) {
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing_support::TempAssets assets;
  assets.Write("Audio/UI/Blip.sfx.json", R"({"duration":0.05})");
  World world{WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
  std::vector<std::string> warnings;
  // Listening starts before the service is added, because the warning is logged while its device
  // fails to open.
  Warnings(world, warnings);
  auto& audio = world.AddService<AudioService>(true);
  // The variable belongs to the whole process, so it is put back for later tests; the failed open
  // is already behind us.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto& source = world.CreateObject("Music").AddComponent<AudioSource>();
  source.clip = audio.LoadClip("Audio/UI/Blip.sfx.json");
  ASSERT_NE(source.clip, nullptr);
  source.loop = true;
  source.Play();
  audio.PlayOneShot(source.clip, Vec2{1, 2});
  world.Tick(3);
  EXPECT_FALSE(source.isPlaying());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("silently"), std::string::npos);
}

}  // namespace
}  // namespace engine::audio
