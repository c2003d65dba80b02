#pragma once
#include <memory>

#include <nlohmann/json.hpp>

#include "game/combat/aoe_movement.h"

namespace engine {
class GameObject;
}
namespace engine::reflect {
class Registry;
struct ReadContext;
}  // namespace engine::reflect

namespace game {

/// How an area moves: an authored strategy shared by every area that names it, so it holds
/// settings only; the per-area state lives in the `AoeMovement` it is given.
class AoeTween {
 public:
  virtual ~AoeTween() = default;
  /// One physics step of the area on its owning client; returns the record it was given.
  virtual AoeMovement& Move(engine::GameObject& area, AoeMovement& movement) const = 0;

  /// Reads an inline strategy {"type": "AT_…", its fields}. Throws AssetError naming the file
  /// and field for a value that is not such an object, an unknown kind or a bad field.
  static std::shared_ptr<const AoeTween> Read(const nlohmann::ordered_json& json, const engine::reflect::Registry& registry,
                                              engine::reflect::ReadContext& ctx);
  /// Registers every strategy kind with its fields.
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
