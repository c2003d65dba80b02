#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {
class GameObject;
}
namespace engine::reflect {
class Registry;
}

namespace game {

class TimeLineModel;

/// Where on a target an effect starts.
enum class EffectPath : std::int32_t { GunFire = 0, None = 1, Custom = 2, DamageInfo = 3 };
/// Where on a target a sound starts.
enum class SoundPath : std::int32_t { GunFire = 0, None = 1, Custom = 2, DamageInfo = 3 };

/// The object named by a child path under `target`; the target itself for an empty path; null
/// when no child has that path.
engine::GameObject* ChildOrSelf(engine::GameObject& target, std::string_view path);

/// The object's world rotation about z, in degrees from 0 to 360.
float WorldAngle360(const engine::GameObject& object);

/// The world point of a point kind on a target: the muzzle, the target, the child at `path`,
/// or the hit point of the cast (the target's position when the cast has no hit). None when
/// the child is missing, which skips the target.
template <class PathKind>
std::optional<engine::Vec3> PresentationPoint(PathKind kind, engine::GameObject& target, const std::string& path,
                                              const TimeLineModel& context);

/// Registers the point enums; data spells `Custom` "Ccustom" as well.
void RegisterPresentationPoints(engine::reflect::Registry& registry);

}  // namespace game
