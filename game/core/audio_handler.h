#pragma once
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/reflect/registry.h"

namespace game {

/// The pooled one-shot sound object: plays one clip at its position and goes back to the local
/// pool no later than 0.1 s (game time) after the clip has ended.
class AudioHandler : public engine::Component {
 public:
  static constexpr float kCheckSeconds = 0.1f;

  /// Registers the component with a World's type registry (once).
  static void Register(engine::reflect::Registry& registry);

  void Awake() override;
  void Update() override;

  /// Plays the clip from its start. A missing clip plays nothing and the object goes back at once.
  void PlayAudio(std::shared_ptr<const engine::audio::AudioClip> clip);

  /// The object's audio source, found when it wakes.
  engine::Handle<engine::audio::AudioSource> audioSource;

 private:
  void ReturnWhenDone();

  bool playing_ = false;
  float untilCheck_ = 0;
};

}  // namespace game
