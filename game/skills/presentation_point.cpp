/*
 * Turns a point kind and a target into a world position, for effects and sounds alike.
 * PresentationPoint first settles on an object and then reads its position, except that a cast
 * with a hit answers with the hit's own position. The enums are registered by name so that
 * settings can refer to them.
 */
#include "game/skills/presentation_point.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "game/skills/skill_manager.h"
#include "game/skills/time_line_model.h"

namespace game {
namespace {

template <class E>
void RegisterPointEnum(engine::reflect::Registry& registry, const char* name, const char* fullName) {
  // Makes a repeated registration do nothing.
  if (registry.Get<E>()) return;
  registry.Enum<E>(name,
                   {{"GunFire", E::GunFire},
                    {"None", E::None},
                    {"Custom", E::Custom},
                    {"Ccustom", E::Custom},
                    {"DamageInfo", E::DamageInfo}},
                   fullName);
}

}  // namespace

float WorldAngle360(const engine::GameObject& object) {
  // fmod keeps the sign of its input, hence the second step: 450 gives 90, while -90 stays -90 and
  // becomes 270.
  const float a = std::fmod(object.Rotation(), 360.0f);
  return a < 0 ? a + 360 : a;
}

engine::GameObject* ChildOrSelf(engine::GameObject& target, std::string_view path) {
  return path.empty() ? &target : target.FindChild(path);
}

template <class PathKind>
std::optional<engine::Vec3> PresentationPoint(PathKind kind, engine::GameObject& target, const std::string& path,
                                              const TimeLineModel& context) {
  engine::GameObject* at = nullptr;
  switch (kind) {
    // A target without a muzzle child leaves `at` null and so yields no point; there is no
    // fallback to the target itself.
    case PathKind::GunFire: at = target.FindChild(SkillManager::GetGunFirePoint()); break;
    case PathKind::None: at = &target; break;
    case PathKind::Custom: at = ChildOrSelf(target, path); break;
    case PathKind::DamageInfo:
      if (context.damageInfo) return context.damageInfo->position;
      at = &target;
      break;
  }
  if (!at) return std::nullopt;
  return at->Position();
}

// The template's body lives in this .cpp, so each enum used elsewhere needs its own instantiation
// here or the program will not link.
template std::optional<engine::Vec3> PresentationPoint(EffectPath, engine::GameObject&, const std::string&,
                                                       const TimeLineModel&);
template std::optional<engine::Vec3> PresentationPoint(SoundPath, engine::GameObject&, const std::string&,
                                                       const TimeLineModel&);

void RegisterPresentationPoints(engine::reflect::Registry& registry) {
  RegisterPointEnum<EffectPath>(registry, "EffectPath", "game.EffectPath");
  RegisterPointEnum<SoundPath>(registry, "SoundPath", "game.SoundPath");
}

}  // namespace game
