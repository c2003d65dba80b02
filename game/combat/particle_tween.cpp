/*
 * Turns authored JSON into shared, immutable movement strategies and gives those strategies the
 * target lookups, placement and pool return they build on. Register describes each kind's fields
 * to the registry, and Read is handed a registry to fill the kind that the JSON names. Nothing
 * here holds per-particle state: the followed object comes in with the movement record at each
 * call.
 */
#include "game/combat/particle_tween.h"

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "game/combat/inline_strategy.h"
#include "game/combat/pt_auto_destroy_move.h"
#include "game/combat/pt_none_move.h"
#include "game/combat/pt_normal_move.h"
#include "game/combat/pt_trace_auto_destroy_move.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

// Each "type" name sits beside the reader for its class. A new strategy needs an entry here and a
// record in Register under the same name.
constexpr StrategyKind<ParticleTween> kKinds[] = {
    {"PT_NormalMove", &ReadStrategyFields<ParticleTween, PT_NormalMove>},
    {"PT_TraceAutoDestroyMove", &ReadStrategyFields<ParticleTween, PT_TraceAutoDestroyMove>},
    {"PT_AutoDestroyMove", &ReadStrategyFields<ParticleTween, PT_AutoDestroyMove>},
    {"PT_NoneMove", &ReadStrategyFields<ParticleTween, PT_NoneMove>},
};

}  // namespace

std::shared_ptr<const ParticleTween> ParticleTween::Read(const nlohmann::ordered_json& json,
                                                         const engine::reflect::Registry& registry,
                                                         engine::reflect::ReadContext& ctx) {
  return ReadInlineStrategy(json, registry, ctx, kKinds, "PT_");
}

void ParticleTween::Register(engine::reflect::Registry& registry) {
  registry.Record<PT_NormalMove>("PT_NormalMove", "game.PT_NormalMove").Field("offset", &PT_NormalMove::offset);
  registry.Record<PT_TraceAutoDestroyMove>("PT_TraceAutoDestroyMove", "game.PT_TraceAutoDestroyMove")
      .Field("offset", &PT_TraceAutoDestroyMove::offset);
  registry.Record<PT_AutoDestroyMove>("PT_AutoDestroyMove", "game.PT_AutoDestroyMove");
  registry.Record<PT_NoneMove>("PT_NoneMove", "game.PT_NoneMove");
}

// An object already marked for destruction counts as gone, even when the handle still yields it.
engine::GameObject* ParticleTween::ExistingTarget(const ParticleMovement& movement) {
  engine::GameObject* o = movement.followingTarget.Get();
  return o && !o->isDestroyPending() ? o : nullptr;
}

// The existence test comes first, so the active state is asked only of a live object.
engine::GameObject* ParticleTween::ActiveTarget(const ParticleMovement& movement) {
  engine::GameObject* o = ExistingTarget(movement);
  return o && o->activeInHierarchy() ? o : nullptr;
}

void ParticleTween::PlaceAt(engine::GameObject& particle, const engine::GameObject& target, engine::Vec3 offset) {
  particle.SetPosition(target.Position() + offset);
}

void ParticleTween::Return(engine::GameObject& particle) { NetworkManager::PushObject(particle); }

}  // namespace game
