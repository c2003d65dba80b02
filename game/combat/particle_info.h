#pragma once
#include <memory>
#include <utility>

#include "game/combat/particle_data.h"
#include "game/combat/particle_movement.h"

namespace game {

/// One showing of a particle record on this client.
struct ParticleInfo {
  std::shared_ptr<const ParticleData> particleData;
  ParticleMovement particleMovement;

  explicit ParticleInfo(std::shared_ptr<const ParticleData> particleData_) : particleData(std::move(particleData_)) {}
};

}  // namespace game
