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

class BulletHandler;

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
  static constexpr float kRadToDeg = 57.29577951308232f;
  static constexpr float kDegToRad = 0.017453292519943295f;

  /// The length of one physics step of the current World.
  static float StepTime();
  /// Turns the bullet to `direction` and moves it along its heading by curSpeed × step time.
  static void FlyStraight(engine::GameObject& bullet, const BulletMovement& movement);
  /// Moves the bullet along its own heading by curSpeed × step time.
  static void MoveAlongHeading(engine::GameObject& bullet, const BulletMovement& movement);
  /// The object, or null when it is gone or being destroyed.
  static engine::GameObject* Existing(engine::Handle<engine::GameObject> object);
  /// The live bullet's handler (null for an object without one or without its info).
  static BulletHandler* HandlerOf(engine::GameObject& bullet);
  /// The creator of the bullet, or null when it is gone.
  static engine::GameObject* CreatorOf(engine::GameObject& bullet);
  /// Places `object` at p + (offset.x, offset.y), keeping p's z; a body goes along.
  static void PlaceAt(engine::GameObject& object, engine::Vec3 p, engine::Vec2 offset);
};

}  // namespace game
