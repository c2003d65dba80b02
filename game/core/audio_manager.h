#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace game {

/// Music by scene with fades, and the two clip registries: music keyed by the first word of the
/// clip name ("Audio/BGM"), effects keyed by the whole name (six folders). One per World, on an
/// object of the persistent scene; the music plays on that object's audio source.
///
/// One music controller: every fade, switch or stop cancels the one before it, so a fade-out
/// still running from the last scene can never silence or stop the music that follows it.
class AudioManager : public engine::Component {
 public:
  using Clip = std::shared_ptr<const engine::audio::AudioClip>;

  static constexpr const char* kMusicFolder = "Audio/BGM";
  /// Effect folders in load order; a name met again keeps the first clip.
  static constexpr const char* kEffectFolders[] = {"Audio/Entity", "Audio/Mirtu", "Audio/Tessaly",
                                                   "Audio/Enemy",  "Audio/UI",    "Audio/Interactables"};
  /// A fade in takes 3 s, a fade out 1 s (game time).
  static constexpr float kFadeInSeconds = 3;
  static constexpr float kFadeOutSeconds = 1;

  /// The manager bound in the current World, or null.
  static AudioManager* instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Plays an effect at a position for every client of the room, this one included: its name
  /// goes out as broadcast event 2, which each client plays from its own registry.
  void CreateAudio(engine::Vec3 position, const Clip& clip);
  /// Plays an effect by name here only, on a sound object from the local pool: the receiver of
  /// event 2. An unknown name plays nothing and the object goes straight back.
  void PlayLocalAudio(engine::Vec3 position, std::string_view name);
  /// The effect clip of that name, or null.
  Clip FindSEAduio(std::string_view name) const;

  /// Switches the music to `clip` (null allowed: silence) and fades it in from the start.
  void PlayBGSound(Clip clip);
  /// The same for a known music id; an unknown id changes nothing.
  void PlayBGSound(std::string_view id);
  /// Fades the music out over a second; from silence it stops at once.
  void StopBGSound();
  /// Fades out, switches to the music `id`, waits `wait` seconds and fades in. Unknown id: nothing.
  void ToggleBGSound(std::string_view id, float wait);

  engine::audio::AudioMixer* GetAudioMixer() const;
  const std::string& GetSoundGameobject() const { return soundGameobject; }

  /// The template of the pooled one-shot sound object (an AudioSource and an AudioHandler).
  std::string soundGameobject = "Audio/SoundObject";

  engine::Handle<engine::audio::AudioSource> BGAudioSource;
  std::map<std::string, Clip, std::less<>> BGSources;
  std::map<std::string, Clip, std::less<>> SESources;

 private:
  void RunMusic(engine::Routine routine);

  engine::RoutineHandle music_;
};

}  // namespace game
