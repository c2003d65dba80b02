/*
 * Fills a list of stat modifiers once and answers lookups from it; a lookup made earlier searches
 * whatever the list holds by then.
 */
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
  // Set before the reading starts, so a repeated call cannot append the records twice.
  loaded_ = true;
  auto loaded = LoadRegisteredRecords<ModifiedStatsData>(world(), kDataKind, "Modifier");
  modifiedStatsDatasList.insert(modifiedStatsDatasList.end(), loaded.begin(), loaded.end());
}

}  // namespace game
