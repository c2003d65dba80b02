/*
 * Moves a child of each target to a set local position, shakes it there and returns it when the
 * tween ends. Each shake runs in the World's tween service after Act has returned, so its end
 * handler carries all it needs with it.
 */
#include "game/skills/shake_position_skill.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"

namespace game {

void ShakePositionSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("path", &Settings::path)
      .Field("position", &Settings::position)
      .Field("shakeDuration", &Settings::shakeDuration)
      .Field("strength", &Settings::strength)
      .Field("vibrato", &Settings::vibrato)
      .Field("randomness", &Settings::randomness)
      .Field("snapping", &Settings::snapping)
      .Field("fadeOut", &Settings::fadeOut);
}

// One sequence per target: a shared one would cut every shake but the last short and leave
// those children wherever their shake had got to.
void ShakePositionSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  engine::World* world = engine::World::Current();
  if (!world) return;
  for (const auto& t : targets) {
    engine::GameObject* target = t.Get();
    engine::GameObject* child = !target ? nullptr : s.path.empty() ? target : target->FindChild(s.path);
    if (!child) continue;
    // Set before the shake is built, so that it starts from the configured position and not from
    // wherever an earlier shake left the child.
    child->transform().localPosition = s.position;
    engine::TweenService::Of(*world)
        .Sequence()
        .Append(engine::Tween::ShakePosition(*child, s.shakeDuration, s.strength, s.vibrato,
                                             static_cast<float>(s.randomness), s.snapping, s.fadeOut))
        .OwnedBy(*child)
        .OnComplete([shaken = child->handle(), at = s.position] {
          if (engine::GameObject* o = shaken.Get()) o->transform().localPosition = at;
        });
  }
}

}  // namespace game
