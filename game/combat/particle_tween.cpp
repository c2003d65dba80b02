#include "game/combat/particle_tween.h"

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"
#include "game/combat/pt_auto_destroy_move.h"
#include "game/combat/pt_none_move.h"
#include "game/combat/pt_normal_move.h"
#include "game/combat/pt_trace_auto_destroy_move.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

using Reader = std::shared_ptr<const ParticleTween> (*)(const nlohmann::ordered_json&, const engine::reflect::Registry&,
                                                        engine::reflect::ReadContext&);

template <class T>
std::shared_ptr<const ParticleTween> ReadKind(const nlohmann::ordered_json& fields,
                                              const engine::reflect::Registry& registry,
                                              engine::reflect::ReadContext& ctx) {
  auto tween = std::make_shared<T>();
  registry.ReadFields(*registry.Get<T>(), tween.get(), fields, ctx);
  return tween;
}

struct Kind {
  std::string_view name;
  Reader read;
};
constexpr Kind kKinds[] = {
    {"PT_NormalMove", &ReadKind<PT_NormalMove>},
    {"PT_TraceAutoDestroyMove", &ReadKind<PT_TraceAutoDestroyMove>},
    {"PT_AutoDestroyMove", &ReadKind<PT_AutoDestroyMove>},
    {"PT_NoneMove", &ReadKind<PT_NoneMove>},
};

}  // namespace

std::shared_ptr<const ParticleTween> ParticleTween::Read(const nlohmann::ordered_json& json,
                                                         const engine::reflect::Registry& registry,
                                                         engine::reflect::ReadContext& ctx) {
  if (!json.is_object() || !json.contains("type") || !json["type"].is_string())
    ctx.Fail("expected {\"type\": \"PT_...\"} with the strategy's fields");
  const std::string type = json["type"].get<std::string>();
  nlohmann::ordered_json fields = json;
  fields.erase("type");
  for (const Kind& kind : kKinds)
    if (kind.name == type) return kind.read(fields, registry, ctx);
  ctx.Fail("unknown particle strategy \"" + type + "\"");
}

void ParticleTween::Register(engine::reflect::Registry& registry) {
  registry.Record<PT_NormalMove>("PT_NormalMove", "game.PT_NormalMove").Field("offset", &PT_NormalMove::offset);
  registry.Record<PT_TraceAutoDestroyMove>("PT_TraceAutoDestroyMove", "game.PT_TraceAutoDestroyMove")
      .Field("offset", &PT_TraceAutoDestroyMove::offset);
  registry.Record<PT_AutoDestroyMove>("PT_AutoDestroyMove", "game.PT_AutoDestroyMove");
  registry.Record<PT_NoneMove>("PT_NoneMove", "game.PT_NoneMove");
}

engine::GameObject* ParticleTween::ExistingTarget(const ParticleMovement& movement) {
  engine::GameObject* o = movement.followingTarget.Get();
  return o && !o->isDestroyPending() ? o : nullptr;
}

engine::GameObject* ParticleTween::ActiveTarget(const ParticleMovement& movement) {
  engine::GameObject* o = ExistingTarget(movement);
  return o && o->activeInHierarchy() ? o : nullptr;
}

void ParticleTween::PlaceAt(engine::GameObject& particle, const engine::GameObject& target, engine::Vec3 offset) {
  particle.SetPosition(target.Position() + offset);
}

void ParticleTween::Return(engine::GameObject& particle) { NetworkManager::PushObject(particle); }

}  // namespace game
