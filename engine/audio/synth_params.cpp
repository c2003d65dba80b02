/*
 * Builds sound effects from a JSON object of parameters. FromJson checks the members and fills a
 * SynthParams, Synthesize renders that to 16-bit mono samples, and EncodeWav wraps samples in a
 * WAV header so that an ordinary decoder can read them. Rendering advances an oscillator phase
 * sample by sample, mixes in noise, then shapes the result with an attack, decay, sustain and
 * release envelope. The same parameters give the same noise on each run, because the seed is
 * fixed.
 */
#include "engine/audio/synth_params.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::audio {

namespace {

std::optional<Waveform> WaveFromName(const std::string& name) {
  if (name == "sine") return Waveform::Sine;
  if (name == "square") return Waveform::Square;
  if (name == "triangle") return Waveform::Triangle;
  if (name == "saw") return Waveform::Saw;
  if (name == "noise") return Waveform::Noise;
  return std::nullopt;
}

// Ties a JSON member name to the SynthParams field it fills and its inclusive range, so a new
// numeric parameter needs just a row in the table.
struct NumberField {
  const char* name;
  float SynthParams::*field;
  float min;
  float max;
};

// The lower bounds matter to Synthesize: it divides by the start frequency, which must therefore
// not be 0.
constexpr NumberField kNumbers[] = {
    {"frequency", &SynthParams::frequency, 20, 20000},
    {"frequencyEnd", &SynthParams::frequencyEnd, 20, 20000},
    {"duration", &SynthParams::duration, 0.001f, 10},
    {"volume", &SynthParams::volume, 0, 1},
    {"attack", &SynthParams::attack, 0, 10},
    {"decay", &SynthParams::decay, 0, 10},
    {"sustain", &SynthParams::sustain, 0, 1},
    {"release", &SynthParams::release, 0, 10},
    {"noise", &SynthParams::noise, 0, 1},
    {"dutyCycle", &SynthParams::dutyCycle, 0.01f, 0.99f},
};

}  // namespace

std::optional<SynthParams> SynthParams::FromJson(const nlohmann::ordered_json& json,
                                                 std::string& error) {
  if (!json.is_object()) {
    error = "a synthesized clip must be an object";
    return std::nullopt;
  }
  SynthParams p;
  bool endGiven = false;
  for (const auto& [key, value] : json.items()) {
    if (key == "wave") {
      const auto wave = value.is_string() ? WaveFromName(value.get<std::string>()) : std::nullopt;
      if (!wave) {
        error = "\"wave\" must be one of sine, square, triangle, saw, noise";
        return std::nullopt;
      }
      p.wave = *wave;
      continue;
    }
    const auto* field = std::find_if(std::begin(kNumbers), std::end(kNumbers),
                                     [&](const NumberField& f) { return key == f.name; });
    if (field == std::end(kNumbers)) {
      error = "unknown member \"" + key + "\"";
      return std::nullopt;
    }
    if (!value.is_number()) {
      error = "\"" + key + "\" must be a number";
      return std::nullopt;
    }
    const double v = value.get<double>();
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // The check is done on the double, before narrowing.
    if (!(v >= field->min && v <= field->max)) {
      error = "\"" + key + "\" must lie between " + std::to_string(field->min) + " and " +
              std::to_string(field->max);
      return std::nullopt;
    }
    p.*(field->field) = static_cast<float>(v);
    if (key == "frequencyEnd") endGiven = true;
  }
  // Without an explicit end the pitch stays constant. This waits until after the loop because
  // "frequency" may come at any place in the object.
  if (!endGiven) p.frequencyEnd = p.frequency;
  return p;
}

std::vector<std::int16_t> Synthesize(const SynthParams& p) {
  // At least one sample is produced, however short the duration.
  const int count = std::max(1, static_cast<int>(std::lround(p.duration * kSynthSampleRate)));
  std::vector<std::int16_t> out(count);
  // The xorshift steps below need a nonzero seed, as zero would stay zero. Dividing by 2^31 and
  // subtracting 1 maps the state to about -1 to 1.
  std::uint32_t seed = 0x2545F491u;
  auto nextNoise = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return static_cast<float>(seed) / 2147483648.0f - 1.0f;
  };
  const float releaseStart = std::max(p.duration - p.release, 0.0f);
  double phase = 0;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / kSynthSampleRate;
    const float progress = static_cast<float>(i) / count;
    // The sweep is geometric, so equal times cover equal musical intervals: from 400 to 1600 Hz
    // the midpoint is 400 * 4^0.5 = 800 Hz, not 1000.
    const double freq = p.frequency * std::pow(p.frequencyEnd / p.frequency, progress);
    // Adding up phase keeps the wave continuous while the frequency changes. Removing the whole
    // part holds it in 0 to 1, as the wave formulas expect.
    phase += freq / kSynthSampleRate;
    phase -= std::floor(phase);
    const float ph = static_cast<float>(phase);

    float tone = 0;
    switch (p.wave) {
      case Waveform::Sine: tone = std::sin(2.0f * std::numbers::pi_v<float> * ph); break;
      case Waveform::Square: tone = ph < p.dutyCycle ? 1.0f : -1.0f; break;
      // Starts at 1, falls to -1 at phase 0.5 and rises back.
      case Waveform::Triangle: tone = 4.0f * std::abs(ph - 0.5f) - 1.0f; break;
      case Waveform::Saw: tone = 2.0f * ph - 1.0f; break;
      case Waveform::Noise: tone = nextNoise(); break;
    }
    if (p.wave != Waveform::Noise && p.noise > 0) {
      tone = tone * (1.0f - p.noise) + nextNoise() * p.noise;
    }

    float env;
    // A zero attack or decay makes its branch unreachable, which also avoids dividing by zero.
    // With attack 0.1, decay 0.2 and sustain 0.5, the level at 0.2 s is 1 - 0.5 * 0.1 / 0.2 =
    // 0.75.
    if (t < p.attack) {
      env = t / p.attack;
    } else if (t < p.attack + p.decay) {
      env = 1.0f - (1.0f - p.sustain) * (t - p.attack) / p.decay;
    } else {
      env = p.sustain;
    }
    if (t >= releaseStart && p.release > 0) {
      // Release scales whatever level the envelope has, even during attack or decay. For a
      // duration of 0.5 and release of 0.2 it starts at 0.3 s and has halved the level by 0.4 s. A
      // release longer than the sound starts at 0 and is cut off before reaching silence.
      env *= std::max(0.0f, 1.0f - (t - releaseStart) / p.release);
    }
    const float sample = std::clamp(tone * env * p.volume, -1.0f, 1.0f);
    out[i] = static_cast<std::int16_t>(std::lround(sample * 32767.0f));
  }
  return out;
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
  std::vector<std::uint8_t> out;
  auto u32 = [&out](std::uint32_t v) {
    // WAV fields are little-endian; shifting out the low byte first gives that order on any host.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&out](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte chunk header: 4 bytes for "WAVE", 24 for the format
  // chunk and 8 for the data header make 36. For 100 samples it is 236.
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(sampleRate));
  // Bytes per second, then bytes per frame and bits per sample; all three follow from one 16-bit
  // channel and must change together with it.
  u32(static_cast<std::uint32_t>(sampleRate * 2));
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace engine::audio
