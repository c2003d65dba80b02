/*
 * Checks the mixer's volume groups: levels go in as decibels, are held between -80 and 20, and
 * come out as linear gain.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::audio {
namespace {

TEST(AudioMixer, GroupsTakeDecibels) {
  struct Case {
    float set;
    float stored;
    float gain;
  };
  // Gain is 10^(dB / 20): -20 gives 0.1, and 30 is cut to 20, which gives 10. NaN is stored as
  // -80.
  const Case cases[] = {
      {0, 0, 1},         {-80, -80, 0},        {-120, -80, 0},      {-20, -20, 0.1f},
      {-15, -15, 0.17783f}, {-10, -10, 0.31623f}, {30, 20, 10},        {NAN, -80, 0},
  };
  AudioMixer mixer;
  for (const auto& c : cases) {
    ASSERT_TRUE(mixer.SetFloat("BG", c.set));
    float db = 1;
    ASSERT_TRUE(mixer.GetFloat("BG", db));
    EXPECT_FLOAT_EQ(db, c.stored) << c.set;
    EXPECT_NEAR(mixer.Gain("BG"), c.gain, 1e-4f) << c.set;
  }
}

TEST(AudioMixer, GroupsAreSeparateAndNamed) {
  AudioMixer mixer;
  mixer.SetFloat("BG", -80);
  EXPECT_FLOAT_EQ(mixer.Gain("SE"), 1);
  EXPECT_FALSE(mixer.SetFloat("Voice", 0));
  float db = 5;
  EXPECT_FALSE(mixer.GetFloat("Voice", db));
  EXPECT_FLOAT_EQ(db, 5);
  // An unknown group is silent, while a known one that was never set plays at gain 1.
  EXPECT_FLOAT_EQ(mixer.Gain("Voice"), 0);
}

}  // namespace
}  // namespace engine::audio
