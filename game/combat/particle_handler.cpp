/*
 * Ties a pooled object to its particle system. Start finds the system and hooks its stop callback,
 * which hands the object back to the pool; until then each physics step moves the object by its
 * record's tween, if it has one.
 */
#include "game/combat/particle_handler.h"

#include "engine/core/game_object.h"
#include "game/core/network_manager.h"

namespace game {

engine::particles::ParticleSettings* ParticleHandler::mainModule() const {
  engine::particles::ParticleSystem* system = particle.Get();
  return system ? &system->settings : nullptr;
}

void ParticleHandler::Start() {
  engine::particles::ParticleSystem* system = gameObject().GetComponentInChildren<engine::particles::ParticleSystem>(true);
  if (!system) return;
  particle = system->HandleAs<engine::particles::ParticleSystem>();
  // Holds a handle instead of this, so a stop after the handler is gone does nothing.
  system->onStopped = [self = HandleAs<ParticleHandler>()] {
    if (ParticleHandler* handler = self.Get()) NetworkManager::PushObject(handler->gameObject());
  };
}

void ParticleHandler::FixedUpdate() {
  if (!particleInfo || !particleInfo->particleData) return;
  if (const ParticleTween* tween = particleInfo->particleData->particleTween.get())
    tween->Move(gameObject(), particleInfo->particleMovement);
}

}  // namespace game
