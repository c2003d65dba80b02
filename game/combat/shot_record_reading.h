#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/reflect/read_context.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/base_action_module.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/record_files.h"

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

/// Appends every record of assets/Data/<kind>/ to `into`, each read by `read(json, record,
/// registry, modules, assets, ctx)` (a ReadBulletData or ReadAoeData); a bad file is logged under
/// `tag` and skipped. The modifier registry loads first: hook lists name modifiers. The hooks
/// resolve through the World's resolver, which knows the kinds other registries added (skills).
template <class T, class Read>
void LoadShotRecords(engine::World& world, std::string_view kind, std::string_view tag,
                     std::vector<std::shared_ptr<const T>>& into, Read read) {
  if (auto* modifiers = EntityStatsManager::instance()) modifiers->Load();
  const engine::reflect::Registry& registry = world.registry();
  // The World's resolver: hook lists may fire skills, whose registry adds its kind when it wakes.
  const ActionModuleResolver& modules = ActionModuleResolver::Of(world);
  auto loaded = LoadRecordFiles<T>(world, kind, tag,
                                   [&](const nlohmann::ordered_json& json, T& record, engine::reflect::ReadContext& ctx) {
                                     read(json, record, registry, modules, world.assets(), ctx);
                                   });
  into.insert(into.end(), loaded.begin(), loaded.end());
}

}  // namespace game
