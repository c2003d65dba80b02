#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// Which animator under the first target a skill's animation tracks drive.
enum class AnimatorPath : std::int32_t { SpriteMain = 0, SpriteGun = 1, Custom = 2 };

/// Whether a track's output is one a word of `animatorTracks` names: the word, in any case,
/// anywhere in the track's name. An empty word names no track.
bool TrackNameHoldsWord(std::string_view trackName, std::string_view word);

/// "SetAnimator": on every client that plays the skill, binds the skill timeline's outputs
/// whose track names hold a listed word to the animator at the animator path under the first
/// target, for the rest of this play.
struct SetAnimatorSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  static constexpr bool kEveryClient = true;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    AnimatorPath animatorPath = AnimatorPath::SpriteMain;
    std::vector<std::string> animatorTracks;
    std::string path;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
  static void RegisterTypes(engine::reflect::Registry& registry);
};

}  // namespace game
