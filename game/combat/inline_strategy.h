#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/reflect/read_context.h"
#include "engine/reflect/registry.h"

namespace game {

/// One kind of an authored strategy family (`Base`): its "type" name and its reader.
template <class Base>
struct StrategyKind {
  using Reader = std::shared_ptr<const Base> (*)(const nlohmann::ordered_json& fields,
                                                 const engine::reflect::Registry& registry,
                                                 engine::reflect::ReadContext& ctx);
  std::string_view name;
  Reader read;
};

/// Reads the fields of a strategy of kind T (registered as a record) into a new one.
template <class Base, class T>
std::shared_ptr<const Base> ReadStrategyFields(const nlohmann::ordered_json& fields,
                                               const engine::reflect::Registry& registry,
                                               engine::reflect::ReadContext& ctx) {
  auto strategy = std::make_shared<T>();
  registry.ReadFields(*registry.Get<T>(), strategy.get(), fields, ctx);
  return strategy;
}

/// Reads an inline strategy {"type": one of `kinds`, its fields}. Throws AssetError naming the
/// file and field for a value that is not such an object, an unknown kind or a bad field;
/// `prefix` ("BT_") names the family in the message.
template <class Base, std::size_t N>
std::shared_ptr<const Base> ReadInlineStrategy(const nlohmann::ordered_json& json, const engine::reflect::Registry& registry,
                                               engine::reflect::ReadContext& ctx, const StrategyKind<Base> (&kinds)[N],
                                               std::string_view prefix) {
  if (!json.is_object() || !json.contains("type") || !json["type"].is_string())
    ctx.Fail("expected {\"type\": \"" + std::string(prefix) + "...\"} with the strategy's fields");
  const std::string type = json["type"].get<std::string>();
  nlohmann::ordered_json fields = json;
  fields.erase("type");
  for (const StrategyKind<Base>& kind : kinds)
    if (kind.name == type) return kind.read(fields, registry, ctx);
  ctx.Fail("unknown movement strategy \"" + type + "\"");
}

}  // namespace game
