/*
 * Follows a sound effect from its JSON description to WAV bytes. FromJson fills the parameters or
 * explains what is wrong, Synthesize turns them into 16-bit mono samples, and EncodeWav wraps
 * samples so that SDL can load them. The synthesis tests also call it twice, since equal
 * parameters must give equal samples.
 */
#include "engine/audio/synth_params.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace engine::audio {
namespace {

using Json = nlohmann::ordered_json;

TEST(SynthParams, ReadsMembersOverDefaults) {
  std::string error;
  const auto p = SynthParams::FromJson(
      Json::parse(R"({"wave":"sine","frequency":880,"duration":0.1,"release":0.02})"), error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->wave, Waveform::Sine);
  EXPECT_FLOAT_EQ(p->frequency, 880);
  EXPECT_FLOAT_EQ(p->frequencyEnd, 880) << "no slide unless asked for";
  EXPECT_FLOAT_EQ(p->volume, SynthParams{}.volume);
}

TEST(SynthParams, FaultsNameTheMember) {
  // The second text must appear in the error. An unknown member such as "pitch" is refused rather
  // than ignored.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"wave":"buzz"})", "wave"},
      {R"({"frequency":"high"})", "frequency"},
      {R"({"frequency":0})", "frequency"},
      {R"({"duration":60})", "duration"},
      {R"({"volume":-1})", "volume"},
      {R"({"pitch":2})", "pitch"},
      {R"([1])", "object"},
  };
  for (const auto& [json, mentions] : cases) {
    std::string error;
    EXPECT_FALSE(SynthParams::FromJson(Json::parse(json), error)) << json;
    EXPECT_NE(error.find(mentions), std::string::npos) << error;
  }
}

TEST(Synthesize, ShapesTheToneWithItsEnvelope) {
  SynthParams p;
  p.wave = Waveform::Square;
  p.duration = 0.1f;
  p.volume = 1;
  p.attack = 0.01f;
  // No decay and full sustain keep the level at 1 between attack and release, so the square wave
  // can come close to 32767.
  p.decay = 0;
  p.sustain = 1;
  p.release = 0.01f;
  const auto samples = Synthesize(p);
  // 0.1 s at 44100 samples a second.
  ASSERT_EQ(samples.size(), 4410u);
  EXPECT_EQ(samples.front(), 0) << "the attack starts from silence";
  // The release covers 441 samples, so the level falls by about 74 per sample and the last one is
  // well under 400.
  EXPECT_LT(std::abs(samples.back()), 400) << "the release ends near silence";
  const auto peak = *std::max_element(samples.begin(), samples.end());
  EXPECT_GT(peak, 32000);
  EXPECT_EQ(Synthesize(p), samples) << "a file always gives the same clip";
}

TEST(Synthesize, NoiseIsSeededAndBounded) {
  SynthParams p;
  p.wave = Waveform::Noise;
  p.volume = 1;
  const auto a = Synthesize(p);
  EXPECT_EQ(a, Synthesize(p));
  EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](auto s) { return s < -1000; }));
  EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](auto s) { return s > 1000; }));
}

TEST(EncodeWav, GivesAFileSdlReads) {
  const std::vector<std::int16_t> samples = {0, 1000, -1000, 32767};
  const auto wav = EncodeWav(samples, kSynthSampleRate);
  SDL_AudioSpec format{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // SDL_RWFromConstMem does not copy, so wav must outlive this call; the argument 1 lets SDL close
  // the stream itself.
  ASSERT_TRUE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1,
                             &format, &buffer, &length))
      << SDL_GetError();
  EXPECT_EQ(format.freq, kSynthSampleRate);
  EXPECT_EQ(format.channels, 1);
  EXPECT_EQ(format.format, AUDIO_S16LSB);
  // Four samples of two bytes each, without the header.
  ASSERT_EQ(length, 8u);
  EXPECT_EQ(reinterpret_cast<const std::int16_t*>(buffer)[3], 32767);
  // SDL allocated the buffer, so SDL has to free it.
  SDL_FreeWAV(buffer);
}

}  // namespace
}  // namespace engine::audio
