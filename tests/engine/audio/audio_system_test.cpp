/*
 * Exercises the audio system directly, without a world: small synth descriptions are written to a
 * temporary folder, loaded as clips and played as voices. A voice is a ticket for one playback,
 * and the tests follow it through its natural end, a stop, the reuse of its channel and a change
 * of volume. The fixture opens the dummy driver; the remaining tests cover a failed device and
 * loading a folder.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace engine::audio {
namespace {

// The process id in the folder name keeps test programs running side by side apart. The stream is
// a temporary, so the file is flushed and closed before the path is returned.
std::filesystem::path WriteSynthFile(const std::string& name, const std::string& json) {
  const auto dir = std::filesystem::temp_directory_path() / ("audio_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::ofstream(path) << json;
  return path;
}

// Waits (real time, bounded) until the voice stops; gives whether it did.
bool WaitUntilStopped(const AudioSystem& audio, Voice voice) {
  for (int i = 0; i < 400 && audio.IsPlaying(voice); ++i) SDL_Delay(5);
  return !audio.IsPlaying(voice);
}

class DummyAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the driver name when audio is initialised, so it must be set before Open.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(audio.Open(error)) << error;
  }
  AudioSystem audio;
};

TEST_F(DummyAudio, ClipPlaysAndEnds) {
  std::string error;
  const auto clip = audio.LoadClip(
      WriteSynthFile("Blip.sfx.json", R"({"wave":"square","frequency":660,"duration":0.05})"), error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), "Blip");
  EXPECT_NEAR(clip->length(), 0.05f, 1e-3f);
  ASSERT_NE(clip->chunk(), nullptr);

  const Voice voice = audio.Play(clip, {});
  ASSERT_FALSE(voice.IsNull());
  EXPECT_TRUE(audio.IsPlaying(voice));
  EXPECT_TRUE(WaitUntilStopped(audio, voice));
  audio.Update();
  EXPECT_FALSE(audio.IsPlaying(voice));
}

TEST_F(DummyAudio, StopEndsALoopAndStaleVoicesStayStopped) {
  std::string error;
  const auto clip = audio.LoadClip(WriteSynthFile("Hum.sfx.json", R"({"duration":0.05})"), error);
  ASSERT_TRUE(clip) << error;
  VoiceSettings loop;
  loop.loop = true;
  loop.group = "BG";
  const Voice music = audio.Play(clip, loop);
  // 120 ms is more than two passes of the 50 ms clip, so a voice that did not loop would have
  // ended.
  SDL_Delay(120);
  EXPECT_TRUE(audio.IsPlaying(music)) << "a looping voice outlives its clip";
  audio.Stop(music);
  EXPECT_FALSE(audio.IsPlaying(music));
  // The channel is free again; a new voice on it does not revive the old one.
  const Voice next = audio.Play(clip, {});
  EXPECT_TRUE(audio.IsPlaying(next));
  EXPECT_FALSE(audio.IsPlaying(music));
}

TEST_F(DummyAudio, VolumeFollowsGroupAndDistance) {
  std::string error;
  const auto clip = audio.LoadClip(WriteSynthFile("Tone.sfx.json", R"({"duration":1})"), error);
  ASSERT_TRUE(clip) << error;
  VoiceSettings placed;
  placed.position = Vec2{10, 0};
  placed.minDistance = 0;
  placed.maxDistance = 20;
  const Voice v = audio.Play(clip, placed);
  ASSERT_FALSE(v.IsNull());
  // A volume of -1 makes Mix_Volume report the level without changing it. Distance 10 between 0
  // and 20 leaves half of SDL_mixer's maximum of 128.
  EXPECT_EQ(Mix_Volume(v.channel, -1), 64) << "half way to the far distance";
  // The settings name no group, so this also shows that a voice belongs to "SE" by default.
  audio.mixer().SetFloat("SE", -80);
  audio.Update();
  EXPECT_EQ(Mix_Volume(v.channel, -1), 0);
  EXPECT_TRUE(audio.IsPlaying(v)) << "a silent group keeps playing";
  audio.Stop(v);
}

TEST(AudioWithoutDevice, RunsOnSilently) {
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioSystem audio;
  std::string error;
  EXPECT_FALSE(audio.Open(error));
  EXPECT_FALSE(error.empty());
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The error string still holds the text from Open at this call, so success is judged by the
  // clip. Its length is known even though there is no chunk to play.
  const auto clip = audio.LoadClip(WriteSynthFile("Quiet.sfx.json", R"({"duration":0.1})"), error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->chunk(), nullptr);
  EXPECT_NEAR(clip->length(), 0.1f, 1e-3f);
  const Voice v = audio.Play(clip, {});
  EXPECT_TRUE(v.IsNull());
  EXPECT_FALSE(audio.IsPlaying(v));
  audio.Update();
}

TEST(AudioClipFolder, LoadsInNameOrderAndReportsBadFiles) {
  // b.sfx.json only serves to create the parent folder; it lies outside "folder" and is not among
  // the clips loaded.
  const auto dir = WriteSynthFile("b.sfx.json", R"({"duration":0.01})").parent_path() / "folder";
  std::filesystem::create_directories(dir);
  // The files are written out of name order, so the order of the result comes from sorting rather
  // than creation.
  std::ofstream(dir / "b Two.sfx.json") << R"({"duration":0.01})";
  std::ofstream(dir / "a One.sfx.json") << R"({"duration":0.01})";
  std::ofstream(dir / "c Bad.sfx.json") << R"({"duration":"long"})";
  std::ofstream(dir / "notes.txt") << "not a clip";
  std::vector<std::string> errors;
  const auto clips = LoadClipFolder(dir, false, errors);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0]->name(), "a One");
  EXPECT_EQ(clips[1]->name(), "b Two");
  // The bad clip is reported without stopping the others, and notes.txt is passed over without an
  // error.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("c Bad.sfx.json"), std::string::npos);
  EXPECT_TRUE(LoadClipFolder(dir / "missing", false, errors).empty());
}

}  // namespace
}  // namespace engine::audio
