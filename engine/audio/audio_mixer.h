#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

/// Mixer groups with volumes in decibels: "BG" (music) and "SE" (effects). -80 dB or below is
/// silent; 0 dB is full; up to +20 dB is allowed.
class AudioMixer {
 public:
  AudioMixer();

  /// Sets a group's volume; false for an unknown group. The value is clamped to [-80, 20].
  bool SetFloat(std::string_view group, float decibels);
  /// Reads a group's volume; false for an unknown group.
  bool GetFloat(std::string_view group, float& decibels) const;
  /// The linear gain of a group (0 when silent or unknown).
  float Gain(std::string_view group) const;

  static float DecibelsToGain(float decibels);

 private:
  struct Group {
    std::string name;
    float decibels = 0;
  };
  std::vector<Group> groups_;
};

}  // namespace engine::audio
