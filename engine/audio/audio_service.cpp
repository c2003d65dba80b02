/*
 * Connects the game's components to the audio system. An AudioSource finds the AudioService
 * through its world, starts a voice and keeps the returned Voice to steer or stop it later, while
 * an enabled AudioListener registers itself as the point of hearing. Each service update first
 * passes on the listener's position, then lets the system recompute volumes. Without a service in
 * the world, the component methods do nothing.
 */
#include "engine/audio/audio_service.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"

namespace engine::audio {

AudioService::AudioService(bool openDevice) {
  if (!openDevice) return;
  std::string error;
  if (!system_.Open(error)) LogWarning("audio: no sound device ({}); the game runs silently", error);
}

std::filesystem::path AudioService::AssetsRoot() const {
  World* world = World::Current();
  // With no current World, clip paths resolve against the working directory.
  return world ? world->assets().root() : std::filesystem::path(".");
}

std::shared_ptr<const AudioClip> AudioService::LoadClip(std::string_view relativePath) {
  std::string error;
  auto clip = system_.LoadClip(AssetsRoot() / relativePath, error);
  if (!clip) LogError("audio: {}", error);
  return clip;
}

std::vector<std::shared_ptr<const AudioClip>> AudioService::LoadClipFolder(std::string_view relativeFolder) {
  std::vector<std::string> errors;
  auto clips = audio::LoadClipFolder(AssetsRoot() / relativeFolder, system_.available(), errors);
  for (const auto& e : errors) LogError("audio: {}", e);
  return clips;
}

Voice AudioService::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, std::optional<Vec2> position,
                                float volume) {
  // Loop and group keep their VoiceSettings defaults, which is what makes this a single "SE"
  // sound.
  VoiceSettings settings;
  settings.volume = volume;
  settings.position = position;
  return system_.Play(clip, settings);
}

void AudioService::Update() {
  // The handle is looked up anew at each update; when it yields nothing, the system keeps the last
  // position it was given. Setting the position before Update lets this pass use it.
  if (const AudioListener* l = listener_.Get()) system_.SetListener(l->gameObject().Position().xy());
  system_.Update();
}

void AudioListener::OnEnable() {
  if (auto* s = world().FindService<AudioService>()) s->SetListener(HandleAs<AudioListener>());
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  auto* s = world().FindService<AudioService>();
  if (!s) return;
  // A source holds one voice, so playing again cuts off the previous sound. A null or stale voice
  // is ignored here.
  s->system().Stop(voice_);
  VoiceSettings settings;
  settings.volume = volume;
  settings.loop = loop;
  settings.group = group;
  if (spatial) settings.position = gameObject().Position().xy();
  settings.minDistance = minDistance;
  settings.maxDistance = maxDistance;
  voice_ = s->system().Play(clip, settings);
}

void AudioSource::Stop() {
  if (auto* s = world().FindService<AudioService>()) s->system().Stop(voice_);
  voice_ = {};
}

bool AudioSource::isPlaying() const {
  const auto* s = world().FindService<AudioService>();
  return s && s->system().IsPlaying(voice_);
}

void AudioSource::LateUpdate() {
  auto* s = world().FindService<AudioService>();
  if (!s || voice_.IsNull()) return;
  // Just volume and position follow the component during playback. Loop, group and the distances
  // were copied by Play, so changing them takes effect at the next Play; clearing `spatial` midway
  // leaves the voice at its last position.
  s->system().SetVolume(voice_, volume);
  if (spatial) s->system().SetPosition(voice_, gameObject().Position().xy());
}

void AudioSource::OnDisable() { Stop(); }

void RegisterAudioTypes(reflect::Registry& registry) {
  registry.Component<AudioSource>("AudioSource")
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("group", &AudioSource::group)
      .Field("spatial", &AudioSource::spatial)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("playOnAwake", &AudioSource::playOnAwake);
  registry.Component<AudioListener>("AudioListener");
}

}  // namespace engine::audio
