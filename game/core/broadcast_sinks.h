#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/service.h"
#include "game/core/id_numbers.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

/// Where the broadcast events hand their checked payloads. Each slot belongs to the subsystem
/// that draws the visual (sound, sprite effects and the white flash, particles, camera
/// impulses) and is filled when that subsystem starts; an empty slot shows nothing.
class BroadcastSinks : public engine::Service {
 public:
  static BroadcastSinks& Of(engine::World& world);

  /// The white hit flash of an entity (`EffectSpriteOutline.FlashWhite`).
  std::function<void(engine::GameObject& entity)> flashWhite;
  /// A one-shot sound at a position (`AudioManager`'s pooled sound object).
  std::function<void(engine::Vec3 position, const std::string& soundID)> playSound;
  /// The numbers the sound event names its effect clips by (`AudioManager`).
  IdNumbers soundIds;
  /// A sprite effect: state name, position, angle in degrees, mirrored (`EffectManager`).
  std::function<void(const std::string& effectID, engine::Vec3 position, float angle, bool isFlip)> showEffect;
  /// The numbers the sprite effect event names its state names by (`EffectManager`).
  IdNumbers effectStates;
  /// A particle by id, following an entity (null handle: none); false when no record has the
  /// id (`ParticleManager`).
  std::function<bool(const std::string& particleID, engine::Handle<engine::GameObject> follow, engine::Vec3 position)>
      showParticle;
  /// The numbers the particle event names its records by (`ParticleManager`).
  IdNumbers particleIds;
  /// A camera impulse felt by the local character (`CameraManager.CreateImpulse`).
  std::function<void(std::int32_t shape, float time, float force, engine::Vec3 velocity)> cameraImpulse;
};

}  // namespace game
