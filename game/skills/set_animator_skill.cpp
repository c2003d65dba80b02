/*
 * Points a playing skill timeline's tracks at a sprite animator found under the first target. Act
 * turns the animator path setting into a child path, finds the animator there, then binds each
 * track whose name holds one of the listed words. If the player, target, animator or timeline is
 * missing, it returns before any binding changes.
 */
#include "game/skills/set_animator_skill.h"

#include <algorithm>
#include <cctype>

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/timeline/timeline_player.h"
#include "game/skills/skill_manager.h"

namespace game {
namespace {

std::string_view AnimatorChildPath(const SetAnimatorSkill::Settings& s) {
  switch (s.animatorPath) {
    case AnimatorPath::SpriteMain: return SkillManager::GetMainAnimator();
    case AnimatorPath::SpriteGun: return SkillManager::GetGunAnimator();
    case AnimatorPath::Custom: return s.path;
  }
  // Reached only by a number outside the enum, which is then treated like Custom. The view
  // returned for either points into the settings, so it must not outlive them.
  return s.path;
}

}  // namespace

bool TrackNameHoldsWord(std::string_view trackName, std::string_view word) {
  const auto same = [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); };
  // The empty word needs its own test, because std::search finds an empty pattern at the very
  // start of a name. The word "gun" matches a track called "SpriteGun Fire". The lambda takes
  // unsigned char since std::tolower is undefined for negative values.
  return !word.empty() && std::search(trackName.begin(), trackName.end(), word.begin(), word.end(), same) != trackName.end();
}

void SetAnimatorSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("animatorPath", &Settings::animatorPath)
      .Field("animatorTracks", &Settings::animatorTracks)
      .Field("path", &Settings::path);
}

void SetAnimatorSkill::RegisterTypes(engine::reflect::Registry& registry) {
  // Two spellings below map to Custom, so data with either one loads.
  if (registry.Get<AnimatorPath>()) return;
  registry.Enum<AnimatorPath>("AnimatorPath",
                              {{"SpriteMain", AnimatorPath::SpriteMain},
                               {"SpriteGun", AnimatorPath::SpriteGun},
                               {"Custom", AnimatorPath::Custom},
                               {"Ccustom", AnimatorPath::Custom}},
                              "game.AnimatorPath");
}

void SetAnimatorSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  engine::timeline::TimelinePlayer* player = context.playableDirector.Get();
  engine::GameObject* first = targets.empty() ? nullptr : targets.front().Get();
  if (!player || !first) return;
  const std::string_view path = AnimatorChildPath(s);
  engine::GameObject* at = path.empty() ? first : first->FindChild(path);
  auto* animator = at ? at->TryGet<engine::anim::SpriteAnimator>() : nullptr;
  if (!animator) return;
  const auto timeline = player->playableAsset();
  if (!timeline) return;
  // Bindings are keyed by the track's index, so i must follow the timeline's own order. A track
  // that matches two words is bound twice to the same animator; one that matches none keeps its
  // binding.
  for (std::size_t i = 0; i < timeline->tracks.size(); ++i)
    for (const auto& word : s.animatorTracks)
      if (TrackNameHoldsWord(timeline->tracks[i].name, word))
        player->SetBinding(i, animator->HandleAs<engine::anim::SpriteAnimator>());
}

}  // namespace game
