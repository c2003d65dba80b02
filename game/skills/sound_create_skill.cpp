/*
 * Plays one randomly drawn sound per target: each live target is resolved to a point, a name is
 * drawn, and the clip found under that name is created there. Targets without a point are skipped.
 */
#include "game/skills/sound_create_skill.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/core/audio_manager.h"

namespace game {

void SoundCreateSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("audioClip", &Settings::audioClip).Field("soundPath", &Settings::soundPath).Field("path", &Settings::path);
}

void SoundCreateSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  AudioManager* audio = AudioManager::instance();
  // An empty name list must leave here, since the draw below indexes audioClip with a number taken
  // from its size.
  if (!audio || s.audioClip.empty()) return;
  for (const auto& handle : targets) {
    engine::GameObject* target = handle.Get();
    if (!target) continue;
    const std::optional<engine::Vec3> point = PresentationPoint(s.soundPath, *target, s.path, context);
    if (!point) continue;
    // The draw sits inside the loop, so two targets of one cast can get different sounds.
    const std::string& name =
        s.audioClip[static_cast<std::size_t>(target->world().random().Range(0, static_cast<int>(s.audioClip.size())))];
    if (auto clip = audio->FindSEAduio(name)) audio->CreateAudio(*point, clip);
    else engine::LogWarning("SoundCreate: no sound effect '{}'", name);
  }
}

}  // namespace game
