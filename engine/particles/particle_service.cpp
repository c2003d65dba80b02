/*
 * Steps the enabled particle systems of a World from a list of handles. Systems add themselves
 * when enabled and leave when disabled. Update walks a copy of that list, so a system that joins
 * during a pass is first stepped in the next Update.
 */
#include "engine/particles/particle_service.h"

#include <algorithm>
#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"

namespace engine::particles {

ParticleService& ParticleService::Install(World& world) {
  RegisterParticleTypes(world.registry());
  if (auto* s = world.FindService<ParticleService>()) return *s;
  return world.AddService<ParticleService>(world);
}

void ParticleService::Update() {
  const float seconds = world_.time().deltaTime;
  // A system destroyed without being disabled leaves a dead handle.
  std::erase_if(systems_, [](const Handle<ParticleSystem>& h) { return h.IsNull(); });
  pass_.assign(systems_.begin(), systems_.end());
  for (const auto& h : pass_) {
    ParticleSystem* system = h.Get();
    // Asked of each system at its turn, because the stopped callback of one stepped earlier in the
    // pass may have destroyed or disabled it.
    if (!system || !system->isActiveAndEnabled()) continue;
    try {
      system->Simulate(seconds);
    } catch (const std::exception& e) {
      // Thrown by a stopped callback: that system's frame is lost, not everyone's.
      LogError("particles: {} failed: {}", system->gameObject().Path(), e.what());
    }
  }
}

void ParticleService::Add(Handle<ParticleSystem> system) {
  // A repeated add keeps one entry; two would step the system twice a frame.
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void ParticleService::Remove(Handle<ParticleSystem> system) { std::erase(systems_, system); }

}  // namespace engine::particles
