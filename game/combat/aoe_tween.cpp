#include "game/combat/aoe_tween.h"

#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"
#include "game/combat/at_creator_move.h"
#include "game/combat/at_none_move.h"
#include "game/combat/inline_strategy.h"

namespace game {

namespace {

constexpr StrategyKind<AoeTween> kKinds[] = {
    {"AT_CreatorMove", &ReadStrategyFields<AoeTween, AT_CreatorMove>},
    {"AT_NoneMove", &ReadStrategyFields<AoeTween, AT_NoneMove>},
};

}  // namespace

std::shared_ptr<const AoeTween> AoeTween::Read(const nlohmann::ordered_json& json, const engine::reflect::Registry& registry,
                                               engine::reflect::ReadContext& ctx) {
  return ReadInlineStrategy(json, registry, ctx, kKinds, "AT_");
}

void AoeTween::Register(engine::reflect::Registry& registry) {
  registry.Record<AT_CreatorMove>("AT_CreatorMove", "game.AT_CreatorMove").Field("offset", &AT_CreatorMove::offset);
  registry.Record<AT_NoneMove>("AT_NoneMove", "game.AT_NoneMove");
}

}  // namespace game
