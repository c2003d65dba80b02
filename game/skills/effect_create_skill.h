#pragma once
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "game/combat/effect_type.h"
#include "game/skills/presentation_point.h"
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// What the angle of one effect depends on.
struct EffectAim {
  bool isRotate = false;
  bool isRandomRotate = false;
  EffectPath effectPath = EffectPath::GunFire;
  /// The reticle's world point when the target is the local player's character; the reticle
  /// shows this client's aim only, so any other target turns with its muzzle.
  std::optional<engine::Vec2> reticle;
  engine::Vec2 creatorPosition;
  /// The muzzle's world rotation, degrees.
  float muzzleAngle = 0;
  /// A draw from 0 to 3, used with `isRandomRotate`.
  int quarterTurn = 0;
};

/// The effect's angle in degrees: 0 unless rotated at the muzzle, toward the reticle (from
/// 0.25 below it) for the local player, along the muzzle otherwise; a random quarter turn
/// replaces it.
float EffectCreateAngle(const EffectAim& aim);
/// Flipped only when asked and the creator faces left (x scale 0 or less).
bool EffectCreateFlip(bool isFlip, float creatorScaleX);

/// "EffectCreate": a sprite effect at a point of each target, for every client.
struct EffectCreateSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    EffectType effectType = EffectType::None;
    EffectPath effectPath = EffectPath::GunFire;
    std::string path;
    engine::Vec3 offset;
    bool isRotate = false;
    bool isRandomRotate = false;
    bool isFlip = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
