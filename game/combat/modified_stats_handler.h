#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/value.h"
#include "game/combat/group_stats.h"
#include "game/combat/modified_stats_info.h"

namespace engine::net {
template <class T>
class RemoteCallTable;
}

namespace game {

class Entity;

/// The active stat modifiers of an entity, kept and counted down on the entity's owner only.
/// Each modifier writes its blocks into the entity's modifier maps; the entity's next
/// recomputation folds them into its final stats.
class ModifiedStatsHandler : public engine::Component {
 public:
  /// The receivers "SyncAddModifiedStats" and "SyncCreateModifiedStats" on the entity's view.
  static void RemoteCalls(engine::net::RemoteCallTable<ModifiedStatsHandler>& calls);

  /// Active modifiers, oldest first.
  std::vector<ModifiedStatsInfo> statsList;

  /// Adds a modifier, or refreshes the active one of the same data id: its blocks are written
  /// again and its timer restarts at the new record's duration (the new record is not kept).
  /// A duration or expression that does not evaluate changes nothing (logged).
  void AddModifiedStats(ModifiedStatsInfo info);
  /// The first active modifier with that data id, or null; valid until the list changes.
  ModifiedStatsInfo* FindModifiedStats(std::string_view id);
  /// Removes the modifier's blocks and the modifier; null or a record not in the list does nothing.
  void RemoveModifiedStats(const ModifiedStatsInfo* info);
  /// Writes the modifier's blocks into the target's maps; false (logged, nothing written) when
  /// an entry's expression does not evaluate.
  bool AddEntityStats(const ModifiedStatsInfo& info);
  /// Removes the keys of the modifier's entries from the target's maps.
  void RemoveEntityStats(const ModifiedStatsInfo& info);
  /// Initialization of the entity: the list is emptied (the entity clears its maps itself).
  void ClearModifiedStats() { statsList.clear(); }
  /// Empties one of the entity's modifier maps, keeping its entries' storage for the next
  /// modifiers written here.
  void ReleaseBlocks(StatsBlocks& map);
  /// Adds the registry's modifier of that id, applied by the buff `buffId` ("" for none); an
  /// unknown id adds nothing (logged).
  void AddModifiedStatsById(std::string_view id, std::string buffId = {});

  /// Room for the stat blocks an entity's modifiers hand back, so that the first releases
  /// allocate nothing.
  void Awake() override;
  /// Expiry, one physics step, on the owner: a modifier whose timer is already below 0 goes,
  /// the others lose the step's time, so a modifier lasts one step longer than its duration.
  void FixedUpdate() override;

  /// Adds the registry's modifier to the target, when the target is owned here.
  void SyncAddModifiedStats(std::string targetId, std::string modifierId, std::string buffId);
  /// Adds a modifier made from the arguments (one entry under `key`, id = key, not forever) to
  /// the target owned here and recomputes its stats at once. A bad type, or a value that is not
  /// a finite float or names no stat, is refused with a log line.
  void SyncCreateModifiedStats(std::string targetId, std::string key, std::string duration, std::int32_t type,
                               std::string expression, engine::net::ValueMap values);

 private:
  bool IsMine() const;
  std::optional<float> Duration(const ModifiedStatsData& data) const;

  // The blocks being made by AddEntityStats, kept with their capacity.
  std::vector<EntityStats> blocks_;
  // Map entries taken out of the entity's maps, kept for the next keys written: a modifier
  // that expires and comes back, or an entity's initialization, allocates nothing. Never more
  // than the maps ever held.
  static constexpr std::size_t kSpareBlocksAtOnce = 16;
  std::vector<StatsBlocks::node_type> spareBlocks_;
};

}  // namespace game
