/*
 * Turns a sound file into a shared AudioClip. WAV and OGG files are decoded by SDL_mixer, while a
 * .sfx.json file is parsed, synthesized and passed to SDL_mixer as a WAV built in memory. LoadClip
 * chooses between the two by the lower-cased file name, and LoadClipFolder runs it over the files
 * IsClipFile accepts. Failures come back as null with a message that begins with the path.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <fstream>

#include "engine/audio/synth_params.h"
#include "engine/core/json_reader.h"

namespace engine::audio {

namespace {

constexpr std::string_view kSynthSuffix = ".sfx.json";

bool EndsWith(const std::string& s, std::string_view suffix) {
  // The size test must come first: with a shorter `s` the unsigned subtraction would wrap and
  // compare would throw.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Lower(std::string s) {
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char can hold in non-ASCII names.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::shared_ptr<const AudioClip> LoadSynth(const std::filesystem::path& path, bool decode,
                                           std::string& error) {
  std::string why;
  const auto json = ReadJsonFile(path, why);
  if (!json) {
    error = path.string() + ": " + why;
    return nullptr;
  }
  const auto params = SynthParams::FromJson(*json, why);
  if (!params) {
    error = path.string() + ": " + why;
    return nullptr;
  }
  // Synthesis runs even when `decode` is false, so a synthesized clip knows its length without a
  // device.
  const auto samples = Synthesize(*params);
  const float length = static_cast<float>(samples.size()) / kSynthSampleRate;
  Mix_Chunk* chunk = nullptr;
  if (decode) {
    const auto wav = EncodeWav(samples, kSynthSampleRate);
    // The RWops only points into `wav`, which is enough because the chunk gets its own decoded
    // samples before `wav` goes out of scope. The final 1 makes SDL_mixer close the RWops.
    chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
      error = path.string() + ": " + Mix_GetError();
      return nullptr;
    }
  }
  return std::make_shared<AudioClip>(ClipNameFromPath(path), chunk, length);
}

}  // namespace

AudioClip::AudioClip(std::string name, Mix_Chunk* chunk, float length)
    : name_(std::move(name)), chunk_(chunk), length_(length) {}

AudioClip::~AudioClip() {
  if (chunk_) Mix_FreeChunk(chunk_);
}

std::string ClipNameFromPath(const std::filesystem::path& path) {
  const std::string file = path.filename().string();
  // Matching uses the lower-cased copy but the cut is made on the original, so case survives:
  // "Laser.SFX.json" has 14 characters, loses 9 and gives "Laser". stem() would drop just ".json".
  if (EndsWith(Lower(file), kSynthSuffix)) return file.substr(0, file.size() - kSynthSuffix.size());
  return path.stem().string();
}

bool IsClipFile(const std::filesystem::path& path) {
  const std::string file = Lower(path.filename().string());
  return EndsWith(file, ".wav") || EndsWith(file, ".ogg") || EndsWith(file, kSynthSuffix);
}

std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& path, bool decode,
                                          std::string& error) {
  if (EndsWith(Lower(path.filename().string()), kSynthSuffix)) return LoadSynth(path, decode, error);
  if (!IsClipFile(path)) {
    error = path.string() + ": not a WAV, OGG or .sfx.json file";
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(path)) {
    error = path.string() + ": cannot be read";
    return nullptr;
  }
  if (!decode) return std::make_shared<AudioClip>(ClipNameFromPath(path), nullptr, 0.0f);
  Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
  if (!chunk) {
    error = path.string() + ": " + Mix_GetError();
    return nullptr;
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  float length = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
    const int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    // `alen` counts bytes in the device's format, not the file's. At 44100 Hz, 2 channels and 2
    // bytes per sample, 352800 bytes give 2 seconds.
    length = static_cast<float>(chunk->alen) / (frequency * channels * bytesPerSample);
  }
  return std::make_shared<AudioClip>(ClipNameFromPath(path), chunk, length);
}

std::vector<std::shared_ptr<const AudioClip>> LoadClipFolder(const std::filesystem::path& folder,
                                                             bool decode,
                                                             std::vector<std::string>& errors) {
  std::vector<std::shared_ptr<const AudioClip>> clips;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return clips;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && IsClipFile(entry.path())) files.push_back(entry.path());
  }
  // Directory iteration has no specified order, so sorting makes the result repeatable.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string error;
    if (auto clip = LoadClip(file, decode, error)) {
      clips.push_back(std::move(clip));
    } else {
      errors.push_back(error);
    }
  }
  return clips;
}

}  // namespace engine::audio
