#include "game/core/audio_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/core/network_manager.h"

namespace game {

void AudioHandler::Register(engine::reflect::Registry& registry) {
  if (!registry.Get<AudioHandler>()) registry.Component<AudioHandler>("AudioHandler");
}

void AudioHandler::Awake() {
  if (auto* source = gameObject().TryGet<engine::audio::AudioSource>()) audioSource = source->HandleAs<engine::audio::AudioSource>();
}

void AudioHandler::PlayAudio(std::shared_ptr<const engine::audio::AudioClip> clip) {
  playing_ = true;
  if (auto* source = audioSource.Get()) {
    source->clip = std::move(clip);
    source->Play();
  }
  ReturnWhenDone();
}

// A countdown in Update rather than a routine: going back to the pool parks the object, which
// would stop a routine from inside its own step.
void AudioHandler::Update() {
  if (!playing_) return;
  untilCheck_ -= world().time().deltaTime;
  if (untilCheck_ <= 0) ReturnWhenDone();
}

void AudioHandler::ReturnWhenDone() {
  const auto* source = audioSource.Get();
  if (source && source->isPlaying()) {
    untilCheck_ = kCheckSeconds;
    return;
  }
  playing_ = false;
  NetworkManager::PushObject(gameObject());
}

}  // namespace game
