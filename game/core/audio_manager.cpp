/*
 * Runs the scene music and plays named effects from two clip registries filled in `Start`. Each
 * music call builds a routine (fade in, fade out, or a switch made of both) and hands it to
 * `RunMusic`, which keeps one at a time because they all write the volume of the same source.
 * Effects take another path: `CreateAudio` sends out just a name, and the sink set in `Start`
 * passes a received name to `PlayLocalAudio`, which borrows a pooled sound object.
 */
#include "game/core/audio_manager.h"

#include <algorithm>

#include "engine/audio/audio_service.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/audio_handler.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/manager_instances.h"
#include "game/core/network_manager.h"

namespace game {

using engine::audio::AudioService;
using engine::audio::AudioSource;

namespace {

// The routines keep the manager's handle and resolve it after every wait.
engine::Routine FadeIn(engine::Handle<AudioManager> self) {
  {
    AudioManager* m = self.Get();
    AudioSource* source = m ? m->BGAudioSource.Get() : nullptr;
    if (!source) co_return;
    source->volume = 0;
    source->Play();
  }
  while (true) {
    AudioManager* m = self.Get();
    AudioSource* source = m ? m->BGAudioSource.Get() : nullptr;
    if (!source) co_return;
    // Held at 1 rather than overshooting for a frame.
    source->volume = std::min(1.0f, source->volume + m->world().time().deltaTime / AudioManager::kFadeInSeconds);
    if (source->volume >= 1) co_return;
    co_await engine::NextFrame{};
  }
}

engine::Routine FadeOut(engine::Handle<AudioManager> self) {
  // The rate is scaled by the volume found here, so the fade lasts the same from any level:
  // starting at 0.6, a 0.1 s frame takes off 0.06.
  float start = 0;
  if (AudioManager* m = self.Get())
    if (AudioSource* source = m->BGAudioSource.Get()) start = source->volume;
  float elapsed = 0;
  while (true) {
    AudioManager* m = self.Get();
    AudioSource* source = m ? m->BGAudioSource.Get() : nullptr;
    if (!source) co_return;
    if (source->volume <= 0) {
      source->volume = 0;
      source->Stop();
      co_return;
    }
    const float dt = m->world().time().deltaTime;
    source->volume -= start * dt / AudioManager::kFadeOutSeconds;
    elapsed += dt;
    if (elapsed >= AudioManager::kFadeOutSeconds) co_return;
    co_await engine::NextFrame{};
  }
}

// Holds the clip by value, since it must last through the waits. The clip reaches the source only
// after the fade-out, and `FadeIn` starts it once the extra wait is over.
engine::Routine Toggle(engine::Handle<AudioManager> self, AudioManager::Clip clip, float wait) {
  co_await FadeOut(self);
  {
    AudioManager* m = self.Get();
    AudioSource* source = m ? m->BGAudioSource.Get() : nullptr;
    if (!source) co_return;
    source->clip = std::move(clip);
  }
  co_await engine::WaitForSeconds{wait};
  co_await FadeIn(self);
}

// The music registry's key: the clip name up to its first blank.
std::string_view MusicId(std::string_view name) { return name.substr(0, name.find(' ')); }

}  // namespace

AudioManager* AudioManager::instance() { return BoundInstance<AudioManager>(); }

void AudioManager::Awake() {
  ManagerInstances::Of(world()).Bind(*this);
  AudioHandler::Register(world().registry());
}

void AudioManager::OnDestroy() {
  if (auto* registry = world().FindService<ManagerInstances>()) registry->Unbind(*this);
}

void AudioManager::Start() {
  AudioSource* source = gameObject().TryGet<AudioSource>();
  if (!source) {
    source = &gameObject().AddComponent<AudioSource>();
    // Only a source made here is set to loop; one already on the object keeps its own setting.
    source->loop = true;
  }
  source->group = "BG";
  BGAudioSource = source->HandleAs<AudioSource>();
  // Broadcast event 2 lands here, the sender's own at once as it raises it.
  BroadcastSinks::Of(world()).playSound = [self = HandleAs<AudioManager>()](engine::Vec3 position, const std::string& id) {
    // The sink stays set after the manager is destroyed, so the handle is resolved at each event
    // instead of capturing `this`.
    if (AudioManager* m = self.Get()) m->PlayLocalAudio(position, id);
  };
  auto* audio = world().FindService<AudioService>();
  if (!audio) {
    engine::LogWarning("[Audio] no audio service: the sound registries stay empty");
    return;
  }
  // The first clip loaded keeps a shared key: "Boss intro" and "Boss loop" both become "Boss". A
  // name without a blank is its own key.
  for (auto& clip : audio->LoadClipFolder(kMusicFolder)) BGSources.try_emplace(std::string(MusicId(clip->name())), clip);
  for (const char* folder : kEffectFolders)
    for (auto& clip : audio->LoadClipFolder(folder)) SESources.try_emplace(clip->name(), clip);
  // Taken from the map, the names go out sorted and without repeats, whatever order the clips were
  // loaded in.
  std::vector<std::string> soundIds;
  soundIds.reserve(SESources.size());
  for (const auto& [name, clip] : SESources) soundIds.push_back(name);
  BroadcastSinks::Of(world()).soundIds.Assign(soundIds);
}

void AudioManager::CreateAudio(engine::Vec3 position, const Clip& clip) {
  if (clip) NetworkManager::SyncCreateSound(position, clip->name());
}

// A borrowed object has to go back to the pool: its `AudioHandler` sees to that after playing, and
// without a handler it is pushed back here.
void AudioManager::PlayLocalAudio(engine::Vec3 position, std::string_view name) {
  engine::GameObject* sound = NetworkManager::GetObject(soundGameobject);
  if (!sound) return;
  sound->SetPosition(position);
  if (auto* handler = sound->TryGet<AudioHandler>()) handler->PlayAudio(FindSEAduio(name));
  else NetworkManager::PushObject(*sound);
}

AudioManager::Clip AudioManager::FindSEAduio(std::string_view name) const {
  auto it = SESources.find(name);
  return it == SESources.end() ? nullptr : it->second;
}

// The old routine is stopped before its handle is overwritten; otherwise two fades would change
// the volume in the same frame.
void AudioManager::RunMusic(engine::Routine routine) {
  world().routines().Stop(music_);
  music_ = StartRoutine(std::move(routine));
}

void AudioManager::PlayBGSound(Clip clip) {
  AudioSource* source = BGAudioSource.Get();
  if (!source) return;
  source->clip = std::move(clip);
  RunMusic(FadeIn(HandleAs<AudioManager>()));
}

void AudioManager::PlayBGSound(std::string_view id) {
  if (auto it = BGSources.find(id); it != BGSources.end()) PlayBGSound(it->second);
}

void AudioManager::StopBGSound() { RunMusic(FadeOut(HandleAs<AudioManager>())); }

// The id is resolved before the routine is built, so the view need not outlive this call, and an
// unknown id leaves a running fade alone.
void AudioManager::ToggleBGSound(std::string_view id, float wait) {
  auto it = BGSources.find(id);
  if (it == BGSources.end()) return;
  RunMusic(Toggle(HandleAs<AudioManager>(), it->second, wait));
}

engine::audio::AudioMixer* AudioManager::GetAudioMixer() const {
  auto* audio = world().FindService<AudioService>();
  return audio ? &audio->mixer() : nullptr;
}

}  // namespace game
