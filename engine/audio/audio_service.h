#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/handle.h"
#include "engine/core/service.h"

namespace engine::reflect {
class Registry;
}

namespace engine::audio {

class AudioListener;

/// The World's sound: the audio system, clips from assets/, and the listener. When no device
/// opens it logs that once and everything runs on in silence.
class AudioService final : public Service {
 public:
  /// `openDevice` false (a headless World) never touches the sound device.
  explicit AudioService(bool openDevice);

  AudioSystem& system() { return system_; }
  const AudioSystem& system() const { return system_; }
  AudioMixer& mixer() { return system_.mixer(); }

  /// A clip from assets/<relativePath> (WAV, OGG or .sfx.json); logs and gives null on failure.
  std::shared_ptr<const AudioClip> LoadClip(std::string_view relativePath);
  /// Every clip of assets/<relativeFolder>, in file-name order; each bad file is logged.
  std::vector<std::shared_ptr<const AudioClip>> LoadClipFolder(std::string_view relativeFolder);

  /// Plays a clip once in the "SE" group, at a world position when one is given.
  Voice PlayOneShot(const std::shared_ptr<const AudioClip>& clip, std::optional<Vec2> position = {},
                    float volume = 1);

  void Update() override;

  // Used by AudioListener.
  void SetListener(Handle<AudioListener> listener) { listener_ = listener; }
  Handle<AudioListener> listener() const { return listener_; }

 private:
  std::filesystem::path AssetsRoot() const;

  AudioSystem system_;
  Handle<AudioListener> listener_;
};

/// Adds the audio components to a World's type registry (an AudioSource's clip is set by code).
void RegisterAudioTypes(reflect::Registry& registry);

}  // namespace engine::audio
