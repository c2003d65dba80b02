/*
 * Plays clips on SDL_mixer channels and tracks each one in a Channel slot with the same index.
 * Play fills a slot and returns its index with a fresh serial; later calls pass that Voice through
 * Find, which rejects it once the slot is released or reused. Apply turns the stored settings,
 * group gain and listener distance into a channel volume. Update repeats this for sounding
 * channels and releases ended ones.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine::audio {

AudioSystem::~AudioSystem() { Close(); }

bool AudioSystem::Open(std::string& error) {
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    error = Mix_GetError();
    // Undoes the successful subsystem start, since Close does nothing while `open_` is false.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  open_ = true;
  return true;
}

void AudioSystem::Close() {
  if (!open_) return;
  // Playback stops before the slots drop their clips, as that may free the samples, and both
  // happen while the device is still open. `nextSerial_` is not reset, so voices from before do
  // not match after a reopen.
  Mix_HaltChannel(-1);
  for (auto& c : channels_) c = Channel{};
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

std::shared_ptr<const AudioClip> AudioSystem::LoadClip(const std::filesystem::path& path,
                                                       std::string& error) const {
  return audio::LoadClip(path, open_, error);
}

void AudioSystem::Release(Channel& channel) {
  // The serial stays, so voices of the old sound never match the channel's next one.
  channel.active = false;
  channel.clip.reset();
}

AudioSystem::Channel* AudioSystem::Find(Voice voice) {
  // A default Voice has channel -1 and ends here, which makes the calls that take a voice harmless
  // on a null one.
  if (voice.channel < 0 || voice.channel >= kChannels) return nullptr;
  Channel& c = channels_[voice.channel];
  return c.active && c.serial == voice.serial ? &c : nullptr;
}

const AudioSystem::Channel* AudioSystem::Find(Voice voice) const {
  return const_cast<AudioSystem*>(this)->Find(voice);
}

Voice AudioSystem::Play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings) {
  if (!open_ || !clip || !clip->chunk()) return {};
  // Reap first so that the channel SDL picks is not one we still count as ours.
  Update();
  // The first -1 asks for any free channel, and the result is negative when all are busy. A loop
  // count of -1 repeats without end; 0 plays once.
  const int channel = Mix_PlayChannel(-1, clip->chunk(), settings.loop ? -1 : 0);
  if (channel < 0 || channel >= kChannels) return {};
  Channel& c = channels_[channel];
  c.serial = nextSerial_++;
  c.active = true;
  c.clip = clip;
  c.settings = settings;
  // Sets the volume at once; otherwise the channel would keep its previous sound's level until the
  // next Update.
  Apply(channel);
  return {channel, c.serial};
}

void AudioSystem::Stop(Voice voice) {
  if (Channel* c = Find(voice)) {
    Mix_HaltChannel(voice.channel);
    Release(*c);
  }
}

bool AudioSystem::IsPlaying(Voice voice) const {
  return Find(voice) && Mix_Playing(voice.channel);
}

void AudioSystem::SetVolume(Voice voice, float volume) {
  if (Channel* c = Find(voice)) {
    c->settings.volume = volume;
    Apply(voice.channel);
  }
}

void AudioSystem::SetPosition(Voice voice, Vec2 position) {
  if (Channel* c = Find(voice)) {
    c->settings.position = position;
    Apply(voice.channel);
  }
}

void AudioSystem::Apply(int channel) {
  const Channel& c = channels_[channel];
  float gain = std::clamp(c.settings.volume, 0.0f, 1.0f) * mixer_.Gain(c.settings.group);
  if (c.settings.position) {
    const float dx = c.settings.position->x - listener_.x;
    const float dy = c.settings.position->y - listener_.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float near = c.settings.minDistance;
    // Keeps `far` above `near`, so equal or swapped distances cannot cause a division by zero.
    const float far = std::max(c.settings.maxDistance, near + 1e-3f);
    // With distances 1 and 30, a voice 15.5 away gets 1 - 14.5 / 29 = 0.5.
    gain *= d <= near ? 1.0f : std::max(0.0f, 1.0f - (d - near) / (far - near));
  }
  // The cap comes after all factors are multiplied, so a group boost can make up for a low volume
  // or distance but not exceed full level: 0.05 at +20 dB gives 0.5, or 64 of 128.
  const int volume = static_cast<int>(std::lround(std::min(gain, 1.0f) * MIX_MAX_VOLUME));
  Mix_Volume(channel, volume);
}

void AudioSystem::Update() {
  if (!open_) return;
  for (int i = 0; i < kChannels; ++i) {
    Channel& c = channels_[i];
    if (!c.active) continue;
    if (!Mix_Playing(i)) {
      Release(c);
      continue;
    }
    Apply(i);
  }
}

}  // namespace engine::audio
