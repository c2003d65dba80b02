#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace engine::audio {

/// Plays a clip on its object: music (group "BG", looping) or a one-shot sound at the object's
/// position (group "SE", `spatial`). Volume, position and the group's level are applied every
/// frame while it plays; disabling the component stops it.
class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  /// 0 to 1.
  float volume = 1;
  bool loop = false;
  /// The mixer group, "BG" or "SE".
  std::string group = "SE";
  /// Heard from the object's position, fading between the two distances.
  bool spatial = false;
  float minDistance = 1;
  float maxDistance = 30;
  bool playOnAwake = false;

  void Play();
  void Stop();
  bool isPlaying() const;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  Voice voice_;
};

}  // namespace engine::audio
