#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/combat/aoe_data.h"
#include "game/combat/factions_type.h"
#include "game/combat/shot_layers.h"
#include "game/core/manager_instances.h"

namespace engine {
class Assets;
class GameObject;
}  // namespace engine
namespace engine::reflect {
class Registry;
struct ReadContext;
}  // namespace engine::reflect

namespace game {

class ActionModuleResolver;
class BulletManager;

/// The registry of area records ("Data/Aoe", loaded when the manager starts) and the spawner
/// of pooled areas.
class AoeManager : public BoundManager<AoeManager> {
 public:
  static constexpr std::string_view kDataKind = "Aoe";
  /// Where the area templates live: "Entity/Aoe/" + the record's prefab.
  static constexpr std::string_view kTemplateFolder = "Entity/Aoe/";

  /// In load order; records added before the load (tests, tools) stay ahead of the loaded ones.
  std::vector<std::shared_ptr<const AoeData>> AoeDatasList;
  /// Whether areas log what enters and leaves them: debugging lines, off by default.
  bool logRangeEvents = false;

  /// A bullet an area can find by distance, where it stood when gathered.
  struct BulletSpot {
    engine::Handle<engine::GameObject> bullet;
    engine::Vec2 position;
  };
  /// Of the active "Entity"-tagged bullets live on this client (so run here), those that stood
  /// less than `radius` from `at`, in the order the live list holds them, into `out` (cleared
  /// first). Where they stand is gathered once a physics step for every area, and again once a
  /// bullet has gone live since (O(n) at such a call, filed in columns of x); a call then costs
  /// O(bullets in the columns within `radius` in x).
  void OwnedBulletsNear(engine::Vec2 at, float radius, std::vector<BulletSpot>& out);
  /// Whether an active bullet live on this client may pass the faction filter of an area of
  /// faction `own` (`hitAlly`, `hitFoe`). The factions are gathered once a physics step, and
  /// again once a bullet has gone live since.
  bool LiveBulletMayPass(FactionsType own, bool hitAlly, bool hitFoe);
  /// The layer masks and the ground tag, read once a physics step for every area.
  const ShotLayers& LayersThisStep();

  /// The first record with that id, or null. Linear.
  static std::shared_ptr<const AoeData> GetAoeData(std::string_view id);

  /// Spawns one area owned by this client at `position` with the creator's faction and final
  /// attack, critical rate and critical damage, and initializes it; with `isDeath` the area
  /// itself is the creator of its damage record. The area, or null (one log line) when the
  /// record is missing, its template is missing or lacks an AoeHandler, or the creator is gone.
  static engine::GameObject* CreateAoe(engine::GameObject* creator, std::shared_ptr<const AoeData> aoeData,
                                       engine::Vec3 position, engine::Vec2 direction, bool isDeath);

  void Start() override;

  /// Reads one area record: the hook lists through `modules`, the strategy inline, every other
  /// field through the registry; checks that the prefab names a template. Throws AssetError
  /// naming the file and field.
  static void ReadAoeData(const nlohmann::ordered_json& json, AoeData& record, const engine::reflect::Registry& registry,
                          const ActionModuleResolver& modules, const engine::Assets& assets,
                          engine::reflect::ReadContext& ctx);

 private:
  /// The bound bullet manager, or null; kept by handle, since finding it anew costs a lookup.
  BulletManager* Bullets();
  /// Gathers the step's spots once.
  const std::vector<BulletSpot>& OwnedBulletsThisStep();
  /// The factions (bit 1 << value) of the active live bullets, gathered as LiveBulletMayPass says.
  std::uint32_t LiveFactionsThisStep();

  engine::Handle<BulletManager> bullets_;
  std::vector<BulletSpot> bulletSpots_;
  /// Files the spots into columns of x for OwnedBulletsNear; O(spots).
  void FileSpotsByColumn();
  /// The column of `x`, those beyond either end in the end column.
  std::uint32_t ColumnOf(float x) const;
  static constexpr float kColumnWidth = 2.0f;
  // Indices of bulletSpots_ by column, each column in index order, and where each column starts
  // (one entry more than there are columns); the columns' left edge and width.
  std::vector<std::uint32_t> spotsByColumn_, columnStarts_, columnFill_, spotColumns_;
  float columnsLeft_ = 0, columnWidth_ = 1;
  std::vector<std::uint32_t> nearScratch_;
  std::uint64_t spotsFrame_ = 0;
  double spotsTime_ = -1;
  std::uint64_t spotsLiveAdds_ = 0;  // BulletManager::LiveAdds when the spots were gathered
  std::uint32_t bulletFactions_ = 0;
  std::uint64_t factionsFrame_ = 0;
  double factionsTime_ = -1;
  std::uint64_t factionsLiveAdds_ = 0;  // BulletManager::LiveAdds when the factions were gathered
  ShotLayers layers_;
  std::uint64_t layersFrame_ = 0;
  double layersTime_ = -1;
  std::string templatePath_;  // CreateAoe's kept path buffer
};

}  // namespace game
