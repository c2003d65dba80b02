/*
 * Keeps a decibel level for a fixed pair of named groups and converts it to the linear factor that
 * playback multiplies by. Names are matched exactly by a linear search, and SetFloat adds no new
 * groups.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

namespace {
constexpr float kSilentDb = -80.0f;
constexpr float kMaxDb = 20.0f;
}  // namespace

AudioMixer::AudioMixer() : groups_{{"BG", 0.0f}, {"SE", 0.0f}} {}

bool AudioMixer::SetFloat(std::string_view group, float decibels) {
  for (auto& g : groups_) {
    if (g.name != group) continue;
    // NaN from a bad setting would poison every volume after it.
    g.decibels = std::isnan(decibels) ? kSilentDb : std::clamp(decibels, kSilentDb, kMaxDb);
    return true;
  }
  return false;
}

bool AudioMixer::GetFloat(std::string_view group, float& decibels) const {
  for (const auto& g : groups_) {
    if (g.name != group) continue;
    decibels = g.decibels;
    return true;
  }
  return false;
}

float AudioMixer::Gain(std::string_view group) const {
  float db = kSilentDb;
  if (!GetFloat(group, db)) return 0.0f;
  return DecibelsToGain(db);
}

float AudioMixer::DecibelsToGain(float decibels) {
  // The floor is cut to exact zero; the formula alone would give 0.0001 at -80 dB. Above it, 20 dB
  // gives 10 and -20 dB gives 0.1.
  if (decibels <= kSilentDb) return 0.0f;
  return std::pow(10.0f, decibels / 20.0f);
}

}  // namespace engine::audio
