#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/reflect/read_context.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/base_action_module.h"

namespace game {

/// Reads the named hook lists of a bullet or area record through `modules` and takes them out
/// of `json`, so that the registry reads what is left.
template <class T>
void TakeHookLists(nlohmann::ordered_json& json, T& record,
                   std::initializer_list<std::pair<const char*, ActionModuleList T::*>> lists,
                   const ActionModuleResolver& modules, engine::reflect::ReadContext& ctx) {
  for (auto [name, list] : lists) {
    auto it = json.find(name);
    if (it == json.end()) continue;
    engine::reflect::ReadContext::Scope scope(ctx, name);
    record.*list = modules.Read(*it, ctx);
    json.erase(it);
  }
}

/// Fails the "prefab" field unless it names a template under `folder`.
inline void CheckPrefab(const std::string& prefab, std::string_view folder, const engine::Assets& assets,
                        engine::reflect::ReadContext& ctx) {
  engine::reflect::ReadContext::Scope scope(ctx, "prefab");
  if (prefab.empty() || !engine::Assets::IsSafePath(prefab) || !assets.Exists(std::string(folder) + prefab + ".json"))
    ctx.Fail("\"" + prefab + "\" names no template under " + std::string(folder));
}

}  // namespace game
