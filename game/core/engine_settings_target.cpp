/*
 * Passes settings on to the World's render and audio services, looking each one up per call, so a
 * service added later is picked up and an absent one makes the call do nothing.
 */
#include "game/core/engine_settings_target.h"

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_service.h"
#include "game/core/input_control_manager.h"

namespace game {

ControlType EngineSettingsTarget::controlType() const { return InputControlManager::GetControlType(); }

void EngineSettingsTarget::SetResolution(int width, int height, bool fullScreen) {
  if (auto* render = world_.FindService<engine::render::RenderService>()) render->ApplyDisplay(width, height, fullScreen);
}

void EngineSettingsTarget::SetVSyncCount(int count) {
  if (auto* render = world_.FindService<engine::render::RenderService>()) render->ApplyVSync(count);
}

void EngineSettingsTarget::SetMixerVolume(std::string_view parameter, float decibels) {
  auto* audio = world_.FindService<engine::audio::AudioService>();
  // A missing audio service is passed over in silence; the error is logged when a mixer exists but
  // refuses the parameter.
  if (audio && !audio->mixer().SetFloat(parameter, decibels))
    engine::LogError("[Archive] the mixer has no group '{}'", parameter);
}

}  // namespace game
