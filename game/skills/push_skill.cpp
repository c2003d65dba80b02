/*
 * Works out one impulse per target and hands it to PushBody through MoveOrAskOwner. Impulse picks
 * a base direction, from the settings or from a child's rotation, then applies facing, reversal
 * and force in that order.
 */
#include "game/skills/push_skill.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "game/combat/push_body.h"
#include "game/combat/sending_view.h"
#include "game/skills/move_or_ask_owner.h"

namespace game {

namespace {

std::size_t Utf8Length(const std::string& text) {
  // Counts the bytes that do not continue a character (10xxxxxx): "é" is C3 A9, two bytes but one
  // character.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

float Facing(const engine::GameObject& o) { return o.transform().localScale.x < 0 ? -1.0f : 1.0f; }

}  // namespace

void PushSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("isEntityDirection", &Settings::isEntityDirection)
      .Field("isReverse", &Settings::isReverse)
      .Field("path", &Settings::path)
      .Field("direction", &Settings::direction)
      .Field("force", &Settings::force);
}

// Each target is turned by its own facing: two enemies on either side of the caster are both
// pushed away from it.
std::optional<engine::Vec2> PushSkill::Impulse(const Settings& s, const engine::GameObject& target) {
  engine::Vec2 d = s.direction;
  if (Utf8Length(s.path) >= 2) {
    const engine::GameObject* child = target.FindChild(s.path);
    if (!child) return std::nullopt;
    // The child's own x axis replaces `direction`, which is not used on this branch.
    d = engine::Rotate({1, 0}, child->Rotation());
    // Facing left negates both axes here, while the branch below mirrors x alone: there a
    // direction of (1, 2) becomes (-1, 2).
    if (s.isEntityDirection) d = d * Facing(target);
  } else if (s.isEntityDirection) {
    d.x *= Facing(target);
  }
  if (s.isReverse) d = d * -1.0f;
  return d * s.force;
}

void PushSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  for (const auto& t : targets) {
    engine::GameObject* target = t.Get();
    const auto impulse = target ? Impulse(s, *target) : std::nullopt;
    // A target that is gone or lacks the child is skipped; the others are still pushed.
    if (!impulse) continue;
    MoveOrAskOwner(
        *target, s.isSync, "SyncSkillPush",
        [v = *impulse](engine::GameObject& o) { PushBody(o, v); },
        IdentityOf(*target), *impulse);
  }
}

}  // namespace game
