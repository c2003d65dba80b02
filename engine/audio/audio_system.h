#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/math.h"

namespace engine::audio {


/// A playing sound, as Play gives it. Stale once the sound ends or its channel is reused.
struct Voice {
  int channel = -1;
  unsigned serial = 0;
  bool IsNull() const { return channel < 0; }
};

/// How a voice plays.
struct VoiceSettings {
  float volume = 1;                 // 0 to 1, before the group's gain
  bool loop = false;
  std::string group = "SE";         // "BG" or "SE"
  std::optional<Vec2> position;     // none: not placed, heard at full volume
  float minDistance = 1;            // world units heard at full volume
  float maxDistance = 30;           // world units beyond which it is silent (linear in between)
};

/// The sound output on SDL_mixer: opens the device, plays clips on mixer channels, applies the
/// mixer's group volumes and distance to the listener. When no device opens everything still
/// works and nothing is heard. SDL_mixer's device is process-wide: one open system at a time.
class AudioSystem {
 public:
  static constexpr int kChannels = 32;

  AudioSystem() = default;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;
  ~AudioSystem();

  /// Opens the audio device (44.1 kHz stereo). Gives false, with SDL's reason in `error`, when
  /// none opens; the system then runs silently.
  bool Open(std::string& error);
  void Close();
  bool available() const { return open_; }

  AudioMixer& mixer() { return mixer_; }
  const AudioMixer& mixer() const { return mixer_; }

  /// Loads a clip, decoded when the device is open (see LoadClip).
  std::shared_ptr<const AudioClip> LoadClip(const std::filesystem::path& path, std::string& error) const;

  /// Starts a clip; gives a null voice when silent or when the clip has no samples.
  Voice Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings);
  void Stop(Voice voice);
  bool IsPlaying(Voice voice) const;
  /// Changes a playing voice's volume (0 to 1).
  void SetVolume(Voice voice, float volume);
  void SetPosition(Voice voice, Vec2 position);

  /// Where placed voices are heard from (the camera, usually).
  void SetListener(Vec2 position) { listener_ = position; }

  /// Once per frame: applies the current group volumes and distances to every playing voice
  /// and lets go of ended ones. O(channels).
  void Update();

 private:
  struct Channel {
    unsigned serial = 0;
    bool active = false;
    std::shared_ptr<const AudioClip> clip;  // kept alive while it plays
    VoiceSettings settings;
  };
  Channel* Find(Voice voice);
  const Channel* Find(Voice voice) const;
  void Apply(int channel);
  static void Release(Channel& channel);

  bool open_ = false;
  AudioMixer mixer_;
  Vec2 listener_;
  std::vector<Channel> channels_ = std::vector<Channel>(kChannels);
  unsigned nextSerial_ = 1;
};

}  // namespace engine::audio
