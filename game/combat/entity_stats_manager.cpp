#include "game/combat/entity_stats_manager.h"

#include "engine/reflect/registry.h"
#include "game/combat/record_files.h"

namespace game {

std::shared_ptr<const ModifiedStatsData> EntityStatsManager::GetModifiedStatsData(std::string_view id) {
  EntityStatsManager* m = instance();
  return m ? FindRecordById(m->modifiedStatsDatasList, id) : nullptr;
}

void EntityStatsManager::Start() { Load(); }

void EntityStatsManager::Load() {
  if (loaded_) return;
  loaded_ = true;
  const engine::reflect::Registry& registry = world().registry();
  const auto* type = registry.Get<ModifiedStatsData>();
  if (!type) {
    engine::LogError("[Modifier] ModifiedStatsData is not registered: no modifiers loaded");
    return;
  }
  auto loaded = LoadRecordFiles<ModifiedStatsData>(
      world(), kDataKind, "Modifier",
      [&](const nlohmann::ordered_json& json, ModifiedStatsData& record, engine::reflect::ReadContext& ctx) {
        registry.ReadFields(*type, &record, json, ctx);
      });
  modifiedStatsDatasList.insert(modifiedStatsDatasList.end(), loaded.begin(), loaded.end());
}

}  // namespace game
