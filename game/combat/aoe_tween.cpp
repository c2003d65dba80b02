/*
 * Turns an inline JSON strategy into a shared read-only object, choosing the class by its "type"
 * string. Register must have run on the same registry before Read, since the field reader looks
 * the class up there. A new kind needs both a branch in Read and a record in Register.
 */
#include "game/combat/aoe_tween.h"

#include <string>

#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"
#include "game/combat/at_creator_move.h"
#include "game/combat/at_none_move.h"

namespace game {

namespace {

// Fills a mutable object first and returns it as const, so that areas can share it.
template <class T>
std::shared_ptr<const AoeTween> ReadKind(const nlohmann::ordered_json& fields, const engine::reflect::Registry& registry,
                                         engine::reflect::ReadContext& ctx) {
  auto tween = std::make_shared<T>();
  registry.ReadFields(*registry.Get<T>(), tween.get(), fields, ctx);
  return tween;
}

}  // namespace

std::shared_ptr<const AoeTween> AoeTween::Read(const nlohmann::ordered_json& json, const engine::reflect::Registry& registry,
                                               engine::reflect::ReadContext& ctx) {
  if (!json.is_object() || !json.contains("type") || !json["type"].is_string())
    ctx.Fail("expected {\"type\": \"AT_...\"} with the strategy's fields");
  const std::string type = json["type"].get<std::string>();
  nlohmann::ordered_json fields = json;
  // "type" only selects the class and is no registered field, so just the settings, such as
  // "offset", reach the registry.
  fields.erase("type");
  if (type == "AT_CreatorMove") return ReadKind<AT_CreatorMove>(fields, registry, ctx);
  if (type == "AT_NoneMove") return ReadKind<AT_NoneMove>(fields, registry, ctx);
  ctx.Fail("unknown movement strategy \"" + type + "\"");
}

void AoeTween::Register(engine::reflect::Registry& registry) {
  registry.Record<AT_CreatorMove>("AT_CreatorMove", "game.AT_CreatorMove").Field("offset", &AT_CreatorMove::offset);
  registry.Record<AT_NoneMove>("AT_NoneMove", "game.AT_NoneMove");
}

}  // namespace game
