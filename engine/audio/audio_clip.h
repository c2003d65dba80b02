#pragma once
#include <SDL_mixer.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::audio {

/// A loaded sound. Without an open audio device a clip has no samples and plays nothing, but
/// keeps its name (and its length when known).
class AudioClip {
 public:
  AudioClip(std::string name, Mix_Chunk* chunk, float length);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
  ~AudioClip();

  const std::string& name() const { return name_; }
  /// Seconds; 0 when unknown.
  float length() const { return length_; }
  /// SDL_mixer's samples, null when no device was open at load.
  Mix_Chunk* chunk() const { return chunk_; }

 private:
  std::string name_;
  Mix_Chunk* chunk_;
  float length_;
};

/// The clip's name from its file: the file name without ".wav", ".ogg" or ".sfx.json".
std::string ClipNameFromPath(const std::filesystem::path& path);
/// Whether the file is one we load as a clip.
bool IsClipFile(const std::filesystem::path& path);

/// Loads a WAV or OGG file, or synthesizes a clip from a ".sfx.json" parameter file. `decode`
/// is false when no audio device is open: the clip then carries no samples. A missing or
/// malformed file gives null and names the file in `error`.
std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& path, bool decode,
                                          std::string& error);

/// Every clip file directly in `folder`, in file-name order. Faults are added to `errors`;
/// the other clips still load. A missing folder gives no clips and no fault.
std::vector<std::shared_ptr<const AudioClip>> LoadClipFolder(const std::filesystem::path& folder,
                                                             bool decode,
                                                             std::vector<std::string>& errors);

}  // namespace engine::audio
