#pragma once
#include <memory>

#include <nlohmann/json.hpp>

#include "game/combat/bullet_movement.h"

namespace engine {
class GameObject;
}
namespace engine::reflect {
class Registry;
struct ReadContext;
}  // namespace engine::reflect

namespace game {

/// How a bullet moves: an authored strategy shared by every bullet that names it, so it holds
/// settings only; the per-bullet state lives in the `BulletMovement` it is given.
class BulletTween {
 public:
  virtual ~BulletTween() = default;
  /// One physics step of the bullet; returns the record it was given.
  virtual BulletMovement& Move(engine::GameObject& bullet, BulletMovement& movement) const = 0;

  /// Reads an inline strategy {"type": "BT_…", its fields}. Throws AssetError naming the file
  /// and field for a value that is not such an object, an unknown kind or a bad field.
  static std::shared_ptr<const BulletTween> Read(const nlohmann::ordered_json& json,
                                                 const engine::reflect::Registry& registry,
                                                 engine::reflect::ReadContext& ctx);
  /// Registers every strategy kind with its fields.
  static void Register(engine::reflect::Registry& registry);

 protected:
  /// The length of one physics step of the current World.
  static float StepTime();
  /// Turns the bullet to `direction` and moves it along its heading by curSpeed × step time.
  static void FlyStraight(engine::GameObject& bullet, const BulletMovement& movement);
};

}  // namespace game
