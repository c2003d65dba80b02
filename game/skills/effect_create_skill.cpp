/*
 * Spawns one sprite effect for each live target that has a presentation point. Act gathers what
 * depends on the world (creator position, reticle, muzzle, random draw) into an EffectAim, then
 * hands it to EffectCreateAngle, which reads nothing but its argument. The angle and flip go to
 * EffectManager together with the point plus the configured offset. A target without a point is
 * skipped and the others still get their effect.
 */
#include "game/skills/effect_create_skill.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/camera_view.h"
#include "game/combat/effect_manager.h"
#include "game/combat/player_move_controller.h"
#include "game/core/camera_manager.h"
#include "game/core/network_manager.h"
#include "game/skills/reticle_point.h"
#include "game/skills/skill_manager.h"

namespace game {
namespace {

// At or below this length the direction is treated as undefined and the angle stays 0, since atan2
// would turn rounding noise into an arbitrary angle.
constexpr float kMinAimLength = 1e-5f;

/// The reticle's world point, when `target` is this client's own character and the reticle
/// and camera exist.
std::optional<engine::Vec2> LocalReticle(const engine::GameObject& target) {
  if (!target.TryGet<PlayerMoveController>() || &target != NetworkManager::GetMinePlayer()) return std::nullopt;
  return ReticleWorldPoint();
}

}  // namespace

float EffectCreateAngle(const EffectAim& aim) {
  // Tested first, so it wins over isRotate and applies on every path; quarterTurn 3 gives 270
  // degrees.
  if (aim.isRandomRotate) return 90.0f * static_cast<float>(aim.quarterTurn);
  if (!aim.isRotate || aim.effectPath != EffectPath::GunFire) return 0;
  if (!aim.reticle) return aim.muzzleAngle;
  // With the creator at (0, 0) and the reticle at (1, 1.25), d is (1, 1) and the angle 45 degrees.
  const engine::Vec2 d = *aim.reticle - engine::Vec2{0, 0.25f} - aim.creatorPosition;
  if (d.Length() <= kMinAimLength) return 0;
  return std::atan2(d.y, d.x) * engine::kRadToDeg;
}

bool EffectCreateFlip(bool isFlip, float creatorScaleX) { return isFlip && creatorScaleX <= 0; }

void EffectCreateSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("effectType", &Settings::effectType)
      .Field("effectPath", &Settings::effectPath)
      .Field("path", &Settings::path)
      .Field("offset", &Settings::offset)
      .Field("isRotate", &Settings::isRotate)
      .Field("isRandomRotate", &Settings::isRandomRotate)
      .Field("isFlip", &Settings::isFlip);
}

void EffectCreateSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  const engine::GameObject* creator = context.creator.Get();
  for (const auto& handle : targets) {
    engine::GameObject* target = handle.Get();
    if (!target) continue;
    const std::optional<engine::Vec3> point = PresentationPoint(s.effectPath, *target, s.path, context);
    if (!point) continue;
    EffectAim aim{.isRotate = s.isRotate, .isRandomRotate = s.isRandomRotate, .effectPath = s.effectPath};
    if (creator) aim.creatorPosition = creator->Position().xy();
    // The same case in which EffectCreateAngle reads these two fields; without a muzzle child the
    // angle stays 0.
    if (s.isRotate && s.effectPath == EffectPath::GunFire) {
      aim.reticle = LocalReticle(*target);
      if (const engine::GameObject* muzzle = target->FindChild(SkillManager::GetGunFirePoint()))
        aim.muzzleAngle = WorldAngle360(*muzzle);
    }
    // Drawn inside the loop, so targets of one call can turn differently.
    if (s.isRandomRotate) aim.quarterTurn = target->world().random().Range(0, 4);
    // A missing creator counts as scale 1, so the effect is not flipped.
    const bool flip = EffectCreateFlip(s.isFlip, creator ? creator->LossyScale().x : 1);
    EffectManager::CreateEffect(*point + s.offset, s.effectType, EffectCreateAngle(aim), flip);
  }
}

}  // namespace game
