#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/combat/particle_tween.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

/// An authored particle, from "Data/Particle". Every field is a marked stat field of the record.
struct ParticleData {
  std::string id;
  std::string prefab;  ///< template name under "Particle/"; also names the local pool
  /// Null: the particle stays where it was placed.
  std::shared_ptr<const ParticleTween> particleTween;

  /// The marked fields in declaration order.
  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
