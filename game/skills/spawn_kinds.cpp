/*
 * Turns an action's settings into bullets, areas and particles, or removes bullets, by walking a
 * target list. Each Act resolves the target handles as it goes and skips those that give null;
 * bullets and areas also need a live caster, or nothing is made. Bullets take the longest path:
 * Aim works out a start point and direction for one entity, and Act then hands that volley to
 * BulletManager once per bullet id. The settings are only read.
 */
#include "game/skills/spawn_kinds.h"

#include <cmath>

#include "engine/reflect/registry.h"
#include "engine/render/camera_view.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/particle_manager.h"
#include "game/core/camera_manager.h"
#include "game/core/network_manager.h"
#include "game/skills/reticle_point.h"
#include "game/skills/skill_manager.h"

namespace game {

namespace {

// The cut-off avoids dividing by a length near zero, as when the aim point lies on the launch
// point; the caller then gets (0, 0) rather than NaN.
engine::Vec2 UnitOrZero(engine::Vec2 v) {
  const float length = v.Length();
  return length < 0.00001f ? engine::Vec2{} : v / length;
}

// Along the object's rotation about z; unrotated, the way `facing` faces.
engine::Vec2 AlongRotation(const engine::GameObject& rotated, const engine::GameObject& facing) {
  const float a = rotated.Rotation();
  // A rotation of exactly 0 says nothing about a mirrored object, so the sign of the x scale
  // decides: scale -1 gives (-1, 0), while a rotation of 90 degrees gives about (0, 1).
  if (a != 0) return {std::cos(a * engine::kDegToRad), std::sin(a * engine::kDegToRad)};
  return {facing.LossyScale().x, 0};
}


}  // namespace

void BulletCreateSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("bulletPath", &Settings::bulletPath)
      .Field("isTarget", &Settings::isTarget)
      .Field("path", &Settings::path)
      .Field("offset", &Settings::offset)
      .Field("direction", &Settings::direction)
      .Field("targetOffset", &Settings::targetOffset)
      .Field("bullets", &Settings::bullets);
}

std::optional<BulletCreateSkill::Volley> BulletCreateSkill::Aim(const Settings& s, const engine::GameObject& caster,
                                                                const engine::GameObject& entity) {
  // The placement's path is worked out per volley: the record is shared by every cast.
  std::string_view path;
  // The caster itself is the start for None, which also leaves `path` empty and so selects the
  // plain rotation branch below.
  const engine::GameObject* from = &caster;
  switch (s.bulletPath) {
    case BulletPath::GunFire:
      path = SkillManager::GetGunFirePoint();
      from = caster.FindChild(path);
      break;
    case BulletPath::Ccustom:
      path = s.path;
      from = caster.FindChild(path);
      break;
    case BulletPath::None: break;
    case BulletPath::Target:
      path = s.path;
      from = &entity;
      break;
  }
  // Only the two FindChild cases can end here: without the named child there is no volley, rather
  // than one from the caster's centre.
  if (!from) return std::nullopt;
  Volley v;
  v.position = from->Position() + s.offset;
  if (s.skillTargetType != SkillTargetType::Creator) {
    // Aims from the launch point, offset included, at a spot 0.5 above the entity's position. With
    // the launch at (0, 0), no targetOffset and the entity at (3, 3.5), the difference is (3, 4)
    // and the direction (0.6, 0.8).
    v.direction = UnitOrZero((entity.Position() + s.targetOffset).xy() + engine::Vec2{0, 0.5f} - v.position.xy());
  } else if (path.empty()) {
    v.direction = AlongRotation(caster, caster);
  } else {
    // Only this client's own character follows its reticle; any other caster shoots along
    // its muzzle (or placement child).
    const engine::GameObject* muzzle = caster.FindChild(path);
    const auto reticle = &caster == NetworkManager::GetMinePlayer() ? ReticleWorldPoint() : std::nullopt;
    // Measured from the caster raised by 0.25, not from the launch point, so `offset` does not
    // bend the shot. A caster at (0, 0) with the reticle at (3, 4.25) shoots along (0.6, 0.8).
    if (reticle) v.direction = UnitOrZero(*reticle - caster.Position().xy() - engine::Vec2{0, 0.25f});
    else v.direction = AlongRotation(muzzle ? *muzzle : caster, caster);
  }
  // One nonzero component is enough to override any aim above, and the authored vector is used as
  // written, without being normalised.
  if (s.direction.x != 0 || s.direction.y != 0) v.direction = s.direction;
  return v;
}

void BulletCreateSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  engine::GameObject* caster = context.creator.Get();
  if (!caster) return;
  for (const auto& t : targets) {
    engine::GameObject* entity = t.Get();
    if (!entity) continue;
    const auto volley = Aim(s, *caster, *entity);
    if (!volley) continue;
    // All bullets of a volley share its start and direction. Two live targets with three ids make
    // six CreateBullet calls when both aims succeed.
    for (const auto& id : s.bullets)
      BulletManager::CreateBullet(caster, BulletManager::GetBulletData(id), volley->position, volley->direction,
                                  s.isTarget ? entity : nullptr, context.accumulation);
  }
}

void AoeCreateSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("isDeath", &Settings::isDeath)
      .Field("aoePath", &Settings::aoePath)
      .Field("path", &Settings::path)
      .Field("offset", &Settings::offset)
      .Field("direction", &Settings::direction)
      .Field("aoes", &Settings::aoes);
}

void AoeCreateSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  engine::GameObject* caster = context.creator.Get();
  if (!caster) return;
  // The squared length is compared, so 1e-10 means a length of 0.00001: (0.000001, 0) squares to
  // 1e-12 and becomes (1, 0).
  const engine::Vec2 direction = s.direction.SqrLength() < 1e-10f ? engine::Vec2{1, 0} : s.direction;
  for (const auto& t : targets) {
    const engine::GameObject* entity = t.Get();
    // A null entity passes through the second branch, so the one check below covers both a dead
    // target and a missing child.
    const engine::GameObject* at = entity && s.aoePath == AoePath::Ccustom ? entity->FindChild(s.path) : entity;
    if (!at) continue;
    for (const auto& id : s.aoes)
      AoeManager::CreateAoe(caster, AoeManager::GetAoeData(id), at->Position() + s.offset, direction, s.isDeath);
  }
}

void ParticleCreateSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("particleID", &Settings::particleID)
      .Field("particlePath", &Settings::particlePath)
      .Field("path", &Settings::path)
      .Field("offset", &Settings::offset);
}

void ParticleCreateSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  for (const auto& t : targets) {
    const engine::GameObject* entity = t.Get();
    if (!entity) continue;
    engine::Vec3 point;
    switch (s.particlePath) {
      case EffectPath::GunFire:
      case EffectPath::Ccustom: {
        const engine::GameObject* child =
            entity->FindChild(s.particlePath == EffectPath::GunFire ? SkillManager::GetGunFirePoint() : s.path);
        // This continues the loop over targets, not the switch: an entity lacking the child gets
        // no particle, and the others still get theirs.
        if (!child) continue;
        point = child->Position();
        break;
      }
      case EffectPath::None: point = entity->Position(); break;
      // The hit's point when the skill was fired by one, else the entity's own.
      case EffectPath::DamageInfo:
        point = context.damageInfo ? context.damageInfo->position : entity->Position();
        break;
    }
    // The offset is added in world axes, and the target's handle goes along with the point.
    ParticleManager::CreateParticle(s.particleID, point + s.offset, t);
  }
}

void RemoveBulletSkill::Act(const Settings&, TimeLineModel&, const SkillTargets& targets) {
  for (const auto& t : targets)
    if (engine::GameObject* o = t.Get())
      if (auto* bullet = o->TryGet<BulletHandler>()) bullet->OnRemove(true);
}

void RegisterSpawnKindEnums(engine::reflect::Registry& registry) {
  using BP = BulletCreateSkill::BulletPath;
  using AP = AoeCreateSkill::AoePath;
  using EP = ParticleCreateSkill::EffectPath;
  // Each enum is registered only if the registry lacks it, so this can run again, or after another
  // caller has registered one of them.
  if (!registry.Get<BP>())
    registry.Enum<BP>("BulletPath",
                      {{"GunFire", BP::GunFire}, {"None", BP::None}, {"Ccustom", BP::Ccustom}, {"Target", BP::Target}},
                      "game.BulletPath");
  if (!registry.Get<AP>()) registry.Enum<AP>("AoePath", {{"None", AP::None}, {"Ccustom", AP::Ccustom}}, "game.AoePath");
  if (!registry.Get<EP>())
    registry.Enum<EP>("EffectPath",
                      {{"GunFire", EP::GunFire}, {"None", EP::None}, {"Ccustom", EP::Ccustom}, {"DamageInfo", EP::DamageInfo}},
                      "game.EffectPath");
}

}  // namespace game
