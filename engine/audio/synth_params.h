#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::audio {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

/// The parameters of a synthesized clip, read from a small JSON file ("*.sfx.json"):
/// a tone (or noise) with a pitch slide and an attack-decay-sustain-release envelope.
struct SynthParams {
  Waveform wave = Waveform::Square;
  float frequency = 440;     // Hz at the start
  float frequencyEnd = 440;  // Hz at the end; the pitch slides exponentially between them
  float duration = 0.2f;     // seconds, release included
  float volume = 0.5f;       // peak amplitude, 0 to 1
  float attack = 0.005f;     // seconds to the peak
  float decay = 0.05f;       // seconds from the peak down to the sustain level
  float sustain = 0.6f;      // level held until the release, 0 to 1
  float release = 0.05f;     // seconds to silence at the end
  float noise = 0;           // share of white noise mixed into a tone, 0 to 1
  float dutyCycle = 0.5f;    // share of a square wave's period spent high

  /// Reads the members present over the defaults; an unknown member, a wrong type or a value
  /// out of range gives nothing and names the member in `error`.
  static std::optional<SynthParams> FromJson(const nlohmann::ordered_json& json, std::string& error);
};

constexpr int kSynthSampleRate = 44100;

/// 16-bit mono samples at kSynthSampleRate. The noise is seeded, so a file always gives the
/// same clip.
std::vector<std::int16_t> Synthesize(const SynthParams& params);

/// A WAV file image of 16-bit mono samples, for SDL_mixer to load and convert.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

}  // namespace engine::audio
