/*
 * Buys enemies with credits and brings them into the level. A wave runs as a coroutine that picks
 * a weighted entry every quarter second, pays for it, perhaps as an elite, and starts a separate
 * SpawnEnemy coroutine for it. Credits left when the level is full go to the shared EnemyCredits,
 * which StartEnemyDirector sets for the stage. Requests run here on the master or outside a room,
 * and are otherwise sent to the other clients. Coroutines look the manager up again after their
 * waits, as it may be gone by then.
 */
#include "game/run/scene_director_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/expr/numeric_cast.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/physics/physics_2d.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/registry.h"
#include "engine/tilemap/tilemap.h"
#include "game/combat/effect_manager.h"
#include "game/combat/entity.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/core/network_manager.h"
#include "game/core/tag_layer_mask_manager.h"
#include "game/run/coeff_manager.h"
#include "game/run/random_room_manager.h"

namespace game {

void SceneDirectorManager::Register(engine::reflect::Registry& registry) {
  if (registry.Get<SceneDirectorManager>()) return;
  // EliteInfo has its own check, so it is not registered twice if something else did so first.
  if (!registry.Get<EliteInfo>())
    registry.Record<EliteInfo>("EliteInfo", "game.EliteInfo")
        .Field("itemID", &EliteInfo::itemID)
        .Field("costMultiple", &EliteInfo::costMultiple);
  registry.Component<SceneDirectorManager>("SceneDirectorManager")
      .Field("eliteLevels1", &SceneDirectorManager::eliteLevels1)
      .Field("eliteLevels2", &SceneDirectorManager::eliteLevels2);
}

void SceneDirectorManager::Awake() {
  BoundManager::Awake();
  // A layer mask that is already set is kept; 0 stands for unset and takes the ground layer.
  if (groundLayer == 0) groundLayer = TagLayerMaskManager::GetLayerGround();
  Register(world().registry());
  try {
    const auto json = world().assets().ReadJson(kEliteTiersPath);
    engine::reflect::ReadContext ctx{kEliteTiersPath, "", false, {}};
    world().registry().ReadFields(*world().registry().Get<SceneDirectorManager>(), this, json, ctx);
  } catch (const engine::AssetError& e) {
    engine::LogError("[Director] {}", e.what());
    // A read that fails midway may have filled part of the tiers, so both are emptied. The manager
    // carries on, and waves then hold ordinary enemies only.
    eliteLevels1.clear();
    eliteLevels2.clear();
  }
}

namespace {

// The tier's entries whose item exists; each other one is an error naming its field path.
void DropUnknownEliteItems(std::vector<EliteInfo>& tier, const char* field) {
  // Survivors go to a new list instead of being erased in place, so i stays the entry's position
  // in the tier as loaded and the error names the right one.
  std::vector<EliteInfo> kept;
  for (std::size_t i = 0; i < tier.size(); ++i) {
    if (ItemManager::GetItemData(tier[i].itemID)) {
      kept.push_back(tier[i]);
      continue;
    }
    engine::LogError("[Director] {}: {}[{}].itemID: no item \"{}\"", SceneDirectorManager::kEliteTiersPath, field, i,
                     tier[i].itemID);
  }
  tier = std::move(kept);
}

// The first frame starts every registry; the tiers are checked against the items after it.
engine::Routine CheckTiersAfterStart(engine::Handle<SceneDirectorManager> self) {
  co_await engine::NextFrame{};
  // The handle is resolved after the wait because the component may have been destroyed during
  // that frame.
  SceneDirectorManager* m = self.Get();
  if (!m || !ItemManager::instance()) co_return;
  DropUnknownEliteItems(m->eliteLevels1, "eliteLevels1");
  DropUnknownEliteItems(m->eliteLevels2, "eliteLevels2");
}

}  // namespace

void SceneDirectorManager::Start() { StartRoutine(CheckTiersAfterStart(HandleAs<SceneDirectorManager>())); }

void SceneDirectorManager::AddEnemyCredits(std::int32_t amount) {
  // The sum is taken in 64 bits and then clamped, so it cannot wrap: 2147483000 + 1000 is stored
  // as 2147483647. A negative amount lowers the credits.
  const std::int64_t sum = static_cast<std::int64_t>(statics().EnemyCredits) + amount;
  statics().EnemyCredits = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool SceneDirectorManager::HasGroundTile(engine::Vec2 point) {
  for (auto h : GroundTileMap()) {
    const engine::tilemap::Tilemap* map = h.Get();
    if (!map) continue;
    // Cells count from the map's own position, so the world point is shifted by it first; for a
    // map at x = 100, a point at x = 103 is looked up at 3.
    const engine::Vec3 origin = map->gameObject().Position();
    const engine::tilemap::Cell cell = engine::tilemap::WorldToCell(point.x - origin.x, point.y - origin.y);
    for (const auto& layer : map->map.layers())
      if (map->map.Has(layer->name(), cell)) return true;
  }
  return false;
}

namespace {

constexpr float kSpawnWarning = 0.9f;
constexpr float kSpawnSettle = 0.1f;
constexpr float kWaveInterval = 0.25f;

engine::Random& EngineRandom() { return engine::World::Current()->random(); }

// A free spot 10 to 35 from the local player or another, clear of ground colliders within
// `size` and of ground tiles; none once the tries run out.
std::optional<engine::Vec3> FindSpawnSpot(float size, engine::physics::LayerMask groundLayer) {
  std::vector<engine::GameObject*> anchors;
  if (engine::GameObject* mine = NetworkManager::GetMinePlayer()) anchors.push_back(mine);
  for (engine::GameObject* other : NetworkManager::GetPlayers()) anchors.push_back(other);
  // Without a player there is nothing to measure the distance from, and the draw from anchors
  // below needs at least one entry.
  if (anchors.empty()) return std::nullopt;
  engine::Random& random = EngineRandom();
  for (int i = 0; i < SceneDirectorManager::kSpawnSpotTries; ++i) {
    const float distance = random.Range(10.0f, 35.0f);
    engine::Vec2 direction{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
    // Points are drawn from a square, and dropping those outside the unit circle keeps diagonals
    // from being favoured when the direction is normalised. A dropped point still uses up a try,
    // which happens to about 21% of them.
    if (direction.SqrLength() > 1) continue;  // inside the unit circle only
    const float length = direction.Length();
    // A length near zero is not divided by.
    direction = length <= 0.00001f ? engine::Vec2{} : direction / length;
    const engine::GameObject* anchor = anchors[random.Range(0, static_cast<int>(anchors.size()))];
    const engine::Vec2 spot = anchor->Position().xy() + direction * distance;
    if (engine::physics::Physics2D::OverlapCircle(spot, size, groundLayer)) continue;
    if (SceneDirectorManager::HasGroundTile({std::trunc(spot.x + 0.5f), std::trunc(spot.y + 0.5f)})) continue;
    return engine::Vec3{spot.x, spot.y, 0};
  }
  return std::nullopt;
}

void GiveEnemyItem(engine::GameObject& enemy, std::string_view itemID, std::int32_t amount = 1) {
  auto* items = enemy.TryGet<ItemHandler>();
  auto data = ItemManager::GetItemData(itemID);
  // Both the holder component and the item data are needed; if either is missing the enemy stays
  // in play without the item.
  if (!items || !data) {
    engine::LogWarning("[Director] {} cannot hold item {}: not given", enemy.name(), itemID);
    return;
  }
  items->GiveItem(ItemInfo(std::move(data), enemy.handle()), amount);
}

const EliteInfo* PickElite(const std::vector<EliteInfo>& tier) {
  if (tier.empty()) return nullptr;
  return &tier[EngineRandom().Range(0, static_cast<int>(tier.size()))];
}

// (int)(PlayerCount × 0.5 + 0.5): 1 for one or two players.
std::int32_t PlayerCreditFactor() {
  // Three players give 2.0, so 2; four give 2.5, cut to 2; five give 3.
  return static_cast<std::int32_t>(CoeffManager::PlayerCount() * 0.5f + 0.5f);
}

}  // namespace

std::int32_t SceneDirectorManager::GetEnemyCount() {
  std::int32_t count = 0;
  engine::World::Current()->ForEachWithTag("Entity", [&count](const engine::GameObject& o) {
    // Both tag and name must match, so a tagged object with another name is not counted. The
    // result is also stored, because the limit checks read the stored count and do not scan the
    // world themselves.
    if (o.name().find("Entity") != std::string::npos) ++count;
  });
  statics().EnemyCount = count;
  return count;
}

// The parameters are copies because the coroutine outlives the call: references to the caller's
// entry or item id could dangle after the first wait.
engine::Routine SceneDirectorManager::SpawnEnemy(GenerateEnemyInfo enemyInfo, std::string itemID) {
  SceneDirectorManager* self = instance();
  // This compares the count GetEnemyCount last stored; with enemyCountMax at 40, spawning stops
  // from 46 on.
  if (!self || statics().EnemyCount > self->enemyCountMax + 5) co_return;
  const CoeffManager* coeff = CoeffManager::instance();
  const bool swarming = coeff && coeff->extendSwarming;
  for (int n = 0; n < (swarming ? 2 : 1); ++n) {
    self = instance();
    if (!self) co_return;
    const auto spot = FindSpawnSpot(enemyInfo.size, self->groundLayer);
    if (!spot) {
      engine::LogWarning("[Director] no free spot for {}: not spawned", enemyInfo.enemy);
      // Leaving here also gives up the second enemy of a swarming pair. Credits already paid by a
      // wave are not returned.
      co_return;
    }
    // The effect marks the spot 0.9 s before the enemy appears on it.
    NetworkManager::SyncCreateEffect(EffectManager::FindEffect(EffectType::EntitySpawn), *spot, 0, false);
    co_await engine::WaitForSeconds{kSpawnWarning};
    engine::GameObject* enemy = NetworkManager::GetNetworkObject("Entity/Enemy/" + enemyInfo.enemy);
    Entity* entity = enemy ? enemy->TryGet<Entity>() : nullptr;
    if (!entity) {
      engine::LogError("[Director] Entity/Enemy/{} is not an enemy: not spawned", enemyInfo.enemy);
      // An object without an Entity component goes back to the pool, so a wrong template does not
      // leave it in the level.
      if (enemy) NetworkManager::PushObject(*enemy);
      co_return;
    }
    enemy->SetPosition(*spot);
    // The level is a float and the cast drops its fraction: 3.9 gives level 3.
    entity->SetEntityLevel(static_cast<int>(CoeffManager::statics().EnemyLevel));
    entity->Initialize(*spot);
    // A handle is kept over the wait, as the enemy may be destroyed or the manager gone within
    // that 0.1 s and a raw pointer would not show it.
    const engine::Handle<engine::GameObject> spawned = enemy->handle();
    co_await engine::WaitForSeconds{kSpawnSettle};
    enemy = spawned.Get();
    self = instance();
    coeff = CoeffManager::instance();
    if (!enemy || !self) co_return;
    // Under nightmare, an enemy that was not bought as an elite still gets a random elite item.
    // The draw is stored in itemID, so the second of a swarming pair finds it set and receives the
    // same item.
    if (itemID.empty() && coeff && coeff->extendNightmare) {
      std::vector<std::string> candidates;
      for (const auto& e : self->eliteLevels1) candidates.push_back(e.itemID);
      // The second tier joins the draw from stage 4 on. Every entry has the same chance, whichever
      // tier it is from.
      if (CoeffManager::statics().StagesCompleted > 3)
        for (const auto& e : self->eliteLevels2) candidates.push_back(e.itemID);
      if (!candidates.empty()) itemID = candidates[EngineRandom().Range(0, static_cast<int>(candidates.size()))];
    }
    if (!itemID.empty()) GiveEnemyItem(*enemy, itemID);
    // These items come on top of an elite item, each in the amount the run holds.
    if (coeff && coeff->extendEvolve)
      if (ItemManager* items = ItemManager::instance())
        for (const auto& held : items->enemyItems)
          if (held.itemData) GiveEnemyItem(*enemy, held.itemData->id, held.amount);
  }
}

engine::Routine SceneDirectorManager::StartInstantaneousEnemyDirector(std::shared_ptr<const RoomInfo> roomInfo,
                                                                      std::int32_t credits) {
  if (!roomInfo) co_return;
  const CoeffManager* coeff = CoeffManager::instance();
  credits *= PlayerCreditFactor();
  // Nightmare waves buy less, as their ordinary enemies carry elite items for free: 700 credits
  // become 200.
  if (coeff && coeff->extendNightmare) credits = static_cast<std::int32_t>(credits / 3.5);
  const auto& run = CoeffManager::statics();
  // The elite limit is fixed once per wave: one player on stage 1 gives 1 × 2 + 2 = 4, four
  // players on stage 2 give 2 × 3.5 + 2 = 9.
  const auto eliteMax = static_cast<std::int32_t>(run.StagesCompleted * (run.PlayerCount * 0.5f + 1.5f) + 2);
  std::int32_t elites = 0;
  // The picks point into roomInfo, which the coroutine's own shared_ptr parameter keeps alive over
  // the waits.
  const auto picks = roomInfo->WeightedEnemies();
  if (picks.empty()) co_return;
  co_await engine::WaitForSeconds{kWaveInterval};
  for (;;) {
    SceneDirectorManager* self = instance();
    if (!self) co_return;
    // Counting each round keeps the stored number fresh for the limit check below and for the
    // SpawnEnemy coroutines started here.
    GetEnemyCount();
    engine::LogInfo("怪物积分: {}", credits);
    if (statics().EnemyCount > self->enemyCountMax + 5) {
      engine::LogInfo("已达到最大怪物生成数量, 取消瞬时生成, 并将剩余分数转交给持续生成导演...");
      AddEnemyCredits(credits);
      co_return;
    }
    const GenerateEnemyInfo& pick = *picks[EngineRandom().Range(0, static_cast<int>(picks.size()))];
    // The cost is widened to 64 bits so that 12 × cost cannot overflow.
    const std::int64_t cost = pick.cost;
    const bool elitePossible = elites < eliteMax;
    const EliteInfo* elite = nullptr;
    // For an entry costing 10, the second tier needs 120 credits and a stage above 3, the first
    // tier 60. An empty second tier gives null, so the first is tried next.
    if (run.StagesCompleted > 3 && elitePossible && credits >= 12 * cost) elite = PickElite(self->eliteLevels2);
    if (!elite && elitePossible && credits >= 6 * cost) elite = PickElite(self->eliteLevels1);
    if (elite) {
      credits = static_cast<std::int32_t>(credits - cost * elite->costMultiple);
      ++elites;
      self->StartRoutine(SpawnEnemy(pick, elite->itemID));
    } else {
      // An ordinary enemy is bought even when the credits do not cover it: with 5 left and a cost
      // of 10, it still spawns, the credits fall to -5 and the wave ends.
      credits = static_cast<std::int32_t>(credits - cost);
      self->StartRoutine(SpawnEnemy(pick, ""));
    }
    if (credits <= 0) co_return;
    co_await engine::WaitForSeconds{kWaveInterval};
  }
}

void SceneDirectorManager::StartEnemyDirector(const std::shared_ptr<const RoomInfo>& roomInfo) {
  SceneDirectorManager* self = instance();
  if (!self) return;
  self->isEnemyDirector = true;
  if (!roomInfo) return;
  // The stage's credits replace the old value, including any left over from a wave. 300 credits
  // with three players give 600; without a configuration the old value stays, though the director
  // is already on.
  statics().EnemyCredits = engine::expr::TruncateToInt32(static_cast<double>(roomInfo->enemysCredits) * PlayerCreditFactor());
}

bool SceneDirectorManager::DecidesHere() {
  const auto* service = engine::net::NetworkService::Current();
  // Without a network service or outside a room there is no master to ask, so this client decides.
  return !service || !service->client().InRoom() || service->client().IsMasterClient();
}

void SceneDirectorManager::RequestSpawnEntity(std::int32_t index, std::int32_t count) {
  if (count <= 0) return;
  if (DecidesHere()) {
    SpawnEntities(index, count);
    return;
  }
  // This client is not the master here, so the master is among the others the call reaches.
  if (engine::net::NetworkView* view = NetworkManager::GetMineView())
    view->RPC("SyncRequestSpawnEntity", engine::net::CallTarget::Others, index, count);
}

void SceneDirectorManager::RequestEnemyDirector(std::int32_t credits) {
  if (DecidesHere()) {
    StartWave(credits);
    return;
  }
  if (engine::net::NetworkView* view = NetworkManager::GetMineView())
    view->RPC("SyncRequestEnemyDirector", engine::net::CallTarget::Others, credits);
}

void SceneDirectorManager::SpawnEntities(std::int32_t index, std::int32_t count) {
  SceneDirectorManager* self = instance();
  const auto room = RandomRoomManager::roomInfo();
  // The index is tested for being negative before the cast, which would turn -1 into a huge
  // number. It refers to this client's current stage list.
  if (!self || !room || index < 0 || static_cast<std::size_t>(index) >= room->enemyList.size() || count < 1 ||
      count > kMaxRequestedSpawns) {
    engine::LogWarning("[Director] spawn of entry {} × {}: no such stage entry or count, nothing spawned", index, count);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) self->StartRoutine(SpawnEnemy(room->enemyList[index], ""));
}

void SceneDirectorManager::StartWave(std::int32_t credits) {
  SceneDirectorManager* self = instance();
  const auto room = RandomRoomManager::roomInfo();
  // The limit scales with the stage's credits, taken as at least 1, so a stage with 0 credits
  // still allows a small wave. The 64-bit product cannot overflow.
  const std::int64_t most = static_cast<std::int64_t>(kMaxRequestedWaveRatio) * std::max(room ? room->enemysCredits : 0, 1);
  if (!self || !room || credits < 1 || credits > most) {
    engine::LogWarning("[Director] wave of {} credits: no stage or credits out of range, nothing spawned", credits);
    return;
  }
  self->StartRoutine(StartInstantaneousEnemyDirector(room, credits));
}

}  // namespace game
