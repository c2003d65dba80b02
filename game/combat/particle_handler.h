#pragma once
#include <optional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/particles/particle_system.h"
#include "game/combat/particle_info.h"

namespace game {

/// The pooled particle object: moves by its record's strategy every physics step and goes back
/// to the local pool when its particle system has stopped playing.
class ParticleHandler : public engine::Component {
 public:
  /// Set by the receiver of the particle event when the copy is taken from the pool.
  std::optional<ParticleInfo> particleInfo;
  /// The template's particle system (on this object or below it), kept when the handler starts.
  engine::Handle<engine::particles::ParticleSystem> particle;

  /// The system's main settings, or null before the handler has started or without a system.
  engine::particles::ParticleSettings* mainModule() const;

  void Start() override;
  void FixedUpdate() override;
};

}  // namespace game
