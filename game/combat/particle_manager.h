#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/combat/particle_data.h"
#include "game/core/manager_instances.h"

namespace engine {
class Assets;
class GameObject;
class LayerTable;
}  // namespace engine
namespace engine::reflect {
class Registry;
struct ReadContext;
}  // namespace engine::reflect

namespace game {

/// The registry of particle records ("Data/Particle", loaded when the manager starts) and the
/// way particles reach every client: `CreateParticle` broadcasts the request as event 4 and each
/// client, the sender included, shows its own copy from its local pool.
class ParticleManager : public BoundManager<ParticleManager> {
 public:
  static constexpr std::string_view kDataKind = "Particle";
  /// Where the particle templates live: "Particle/" + the record's prefab.
  static constexpr std::string_view kTemplateFolder = "Particle/";

  /// In load order; records added before the load (tests, tools) stay ahead of the loaded ones.
  std::vector<std::shared_ptr<const ParticleData>> ParticleDatasList;

  /// The first record with that id, or null. Linear.
  static std::shared_ptr<const ParticleData> GetParticleData(std::string_view id);
  /// Every record; empty without a manager.
  static const std::vector<std::shared_ptr<const ParticleData>>& GetParticleDataList();
  /// Asks every client to show the particle at `position`, following `target` (its `UUID`; ""
  /// when the target is null, gone or has no identity). Nothing shows until the event returns.
  static void CreateParticle(const std::string& id, engine::Vec3 position, engine::Handle<engine::GameObject> target);
  /// Stops every particle shown here and still playing and parks it: run at a scene arrival,
  /// so that looping ones do not play on for good. O(components).
  static void StopParticles();

  /// Shows the record's particle here only, from the local pool: the receiver of event 4.
  /// False (one log line) when no record has the id.
  bool ShowParticle(const std::string& id, engine::Handle<engine::GameObject> follow, engine::Vec3 position);

  /// Loads the records and fills the particle slot of the broadcast sinks.
  void Start() override;
  void OnDestroy() override;

  /// Reads one particle record: the strategy inline, every other field through the registry;
  /// checks that the prefab names a template carrying a ParticleHandler and a particle system.
  /// Throws AssetError naming the file and field.
  static void ReadParticleData(const nlohmann::ordered_json& json, ParticleData& record,
                               const engine::reflect::Registry& registry, engine::Assets& assets,
                               const engine::LayerTable& layers, engine::reflect::ReadContext& ctx);
  /// Registers the record, the strategies, the handler and the manager once.
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
