#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/physics_2d.h"
#include "game/combat/bullet_data.h"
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
class BulletHandler;

/// The registry of bullet records ("Data/Bullet", loaded when the manager starts) and the
/// spawner of pooled bullets.
class BulletManager : public BoundManager<BulletManager> {
 public:
  static constexpr std::string_view kDataKind = "Bullet";
  /// Where the bullet templates live: "Entity/Bullet/" + the record's prefab.
  static constexpr std::string_view kTemplateFolder = "Entity/Bullet/";

  /// In load order; records added before the load (tests, tools) stay ahead of the loaded ones.
  std::vector<std::shared_ptr<const BulletData>> BulletDatasList;

  /// The first record with that id, or null. Linear.
  static std::shared_ptr<const BulletData> GetBulletData(std::string_view id);

  /// Spawns one bullet owned by this client at `position`, flying along `direction`, with the
  /// creator's faction and outline, and initializes it. The bullet, or null (one log line) when
  /// the record is missing, its template is missing or lacks a BulletHandler, or the creator is
  /// gone. The bullet may already be back in its pool when its spawn check removed it.
  static engine::GameObject* CreateBullet(engine::GameObject* creator, std::shared_ptr<const BulletData> bulletData,
                                          engine::Vec3 position, engine::Vec2 direction, engine::GameObject* target,
                                          float accumulation);

  /// Keeps the list of the bullets live on this client: from `Initialize` to `OnRemove`, one
  /// call each way. O(1): the handler remembers its place.
  static void TrackLive(BulletHandler& bullet, bool live);
  /// The bullets live on this client, in no set order, without those destroyed since (a pool
  /// clear destroys bullets without removing them). Null without a bound manager.
  static const std::vector<engine::Handle<engine::GameObject>>* LiveBullets();
  /// How many times a bullet has gone live here so far: a change tells that the list has
  /// bullets it did not have when last looked at. 0 without a bound manager.
  static std::uint64_t LiveAdds();
  /// LiveAdds of this manager.
  std::uint64_t LiveAddCount() const { return liveAdds_; }
  /// LiveBullets of this manager.
  const std::vector<engine::Handle<engine::GameObject>>& PrunedLiveBullets();

  void Start() override;
  /// Steps every bullet live here that its owner runs: all move, one query answers them all
  /// (PhysicsWorld::CircleQueries), then each takes its hits, in the live list's order.
  void FixedUpdate() override;

  /// Reads one bullet record: the hook lists through `modules`, the strategy inline, every other
  /// field through the registry; compiles both expressions and checks that the prefab names a
  /// template. Throws AssetError naming the file and field.
  static void ReadBulletData(const nlohmann::ordered_json& json, BulletData& record,
                             const engine::reflect::Registry& registry, const ActionModuleResolver& modules,
                             const engine::Assets& assets, engine::reflect::ReadContext& ctx);

 private:
  std::vector<engine::Handle<engine::GameObject>> liveBullets_;
  std::vector<engine::Handle<BulletHandler>> liveHandlers_;  // beside liveBullets_, each its bullet's
  // The step's buffers, kept from step to step: the bullets it started with, the circles of
  // those that moved and whose life each belongs to, and the answers.
  struct Queried {
    engine::Handle<BulletHandler> bullet;
    std::uint32_t life = 0;
  };
  std::vector<engine::Handle<BulletHandler>> stepping_;
  std::vector<engine::physics::CircleQuery> queries_;
  std::vector<Queried> queried_;
  std::vector<engine::physics::RaycastHit2D> hits_;
  std::vector<engine::physics::CircleQueryRange> ranges_;
  ShotLayers layers_;
  std::uint64_t liveAdds_ = 0;
  std::string templatePath_;  // CreateBullet's kept path buffer
};

}  // namespace game
