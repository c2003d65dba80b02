#pragma once
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/service.h"

namespace engine {
class World;
}

namespace engine::particles {

class ParticleSystem;

/// Advances every active particle system of a World once a frame, in step 3, by the frame's
/// game time; systems join while enabled. Headless Worlds run it the same.
class ParticleService final : public Service {
 public:
  explicit ParticleService(World& world) : world_(world) {}

  /// Adds the service to `world` and registers the particle types, once. Call at start-up,
  /// outside any frame (services must not be added while the World runs them).
  static ParticleService& Install(World& world);

  void Update() override;

  // Used by the systems.
  void Add(Handle<ParticleSystem> system);
  void Remove(Handle<ParticleSystem> system);

 private:
  World& world_;
  std::vector<Handle<ParticleSystem>> systems_;
  std::vector<Handle<ParticleSystem>> pass_;  // this frame's copy: callbacks may enable or disable systems
};

}  // namespace engine::particles
