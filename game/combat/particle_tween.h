#pragma once
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "game/combat/particle_movement.h"

namespace engine {
class GameObject;
}
namespace engine::reflect {
class Registry;
struct ReadContext;
}  // namespace engine::reflect

namespace game {

/// How a particle moves: an authored strategy shared by every particle that names it, so it
/// holds settings only; the per-particle state lives in the `ParticleMovement` it is given.
class ParticleTween {
 public:
  virtual ~ParticleTween() = default;
  /// One physics step of the particle; returns the record it was given. May send the particle
  /// back to its pool.
  virtual ParticleMovement& Move(engine::GameObject& particle, ParticleMovement& movement) const = 0;

  /// Reads an inline strategy {"type": "PT_…", its fields}. Throws AssetError naming the file
  /// and field for a value that is not such an object, an unknown kind or a bad field.
  static std::shared_ptr<const ParticleTween> Read(const nlohmann::ordered_json& json,
                                                   const engine::reflect::Registry& registry,
                                                   engine::reflect::ReadContext& ctx);
  /// Registers every strategy kind with its fields.
  static void Register(engine::reflect::Registry& registry);

 protected:
  /// The followed object while it exists and is active in the scene, else null.
  static engine::GameObject* ActiveTarget(const ParticleMovement& movement);
  /// The followed object while it exists (active or not), else null.
  static engine::GameObject* ExistingTarget(const ParticleMovement& movement);
  /// Places the particle at the target's position + offset.
  static void PlaceAt(engine::GameObject& particle, const engine::GameObject& target, engine::Vec3 offset);
  /// Sends the particle back to its local pool.
  static void Return(engine::GameObject& particle);
};

}  // namespace game
