/*
 * Fills one list of buff definitions and answers lookups by id from it, through the manager's
 * instance. Start runs Load, which reads each record with ReadBuffData and appends the results.
 * The two ref functions number the ids of that same list.
 */
#include "game/combat/buff_manager.h"

#include "engine/reflect/registry.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/record_files.h"

namespace game {

std::shared_ptr<const BuffData> BuffManager::GetBuffData(std::string_view id) {
  BuffManager* m = instance();
  return m ? FindRecordById(m->BuffDatasList, id) : nullptr;
}

engine::net::Value BuffManager::BuffRef(std::string_view id) {
  BuffManager* m = instance();
  // The list is handed to Follow on each call, before the lookup. Without a manager the id goes as
  // text, which BuffIdOfRef can still read on its side.
  return m ? m->buffNumbers_.Follow(m->BuffDatasList).Ref(id) : engine::net::Value(std::string(id));
}

const std::string* BuffManager::BuffIdOfRef(const engine::net::Value& ref) {
  BuffManager* m = instance();
  return m ? m->buffNumbers_.Follow(m->BuffDatasList).Resolve(ref) : ref.TryGet<std::string>();
}

void BuffManager::ReadBuffData(const nlohmann::ordered_json& json, BuffData& record,
                               const engine::reflect::Registry& registry, const ActionModuleResolver& modules,
                               engine::reflect::ReadContext& ctx) {
  const auto* type = registry.Get<BuffData>();
  if (!type) ctx.Fail("BuffData is not registered");
  if (!json.is_object()) ctx.Fail("expected an object of BuffData");
  // A copy, because the hook entries are erased from it below and `json` is const.
  nlohmann::ordered_json plain = json;
  for (std::size_t i = 0; i < kBuffHookCount; ++i) {
    const auto hook = static_cast<BuffHook>(i);
    const std::string name(BuffHookName(hook));
    auto it = plain.find(name);
    // A record may leave out a hook; its list then stays as it was.
    if (it == plain.end()) continue;
    engine::reflect::ReadContext::Scope scope(ctx, name);
    record.Hook(hook) = modules.Read(*it, ctx);
    // Taken out so that ReadFields below is left with the plain fields only.
    plain.erase(it);
  }
  registry.ReadFields(*type, &record, plain, ctx);
}

void BuffManager::Start() { Load(); }

void BuffManager::Load() {
  if (loaded_) return;
  // Set before the work, so that a second call, even one made during the load, returns at the
  // check above.
  loaded_ = true;
  // The hook lists name modifiers, so their registry loads first whichever manager started first.
  if (auto* modifiers = EntityStatsManager::instance()) modifiers->Load();
  const engine::reflect::Registry& registry = world().registry();
  const ActionModuleResolver& modules = ActionModuleResolver::Of(world());
  auto loaded = LoadRecordFiles<BuffData>(
      world(), kDataKind, "Buff",
      [&](const nlohmann::ordered_json& json, BuffData& record, engine::reflect::ReadContext& ctx) {
        ReadBuffData(json, record, registry, modules, ctx);
      });
  BuffDatasList.insert(BuffDatasList.end(), loaded.begin(), loaded.end());
}

}  // namespace game
