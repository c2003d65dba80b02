/*
 * Spawns pooled areas, reads their authored records and answers the questions areas ask about live
 * bullets. CreateAoe takes a pooled object, fills its AoeInfo and stats, and hands over to the
 * handler's Initialize. The bullet queries share snapshots stamped with frame, fixed time and the
 * bullet manager's live-add count, so the first caller in a physics step pays for the gathering
 * and later ones reuse it. Positions go through a column index that must be rebuilt together with
 * the spot list, because it stores indices into that list.
 */
#include "game/combat/aoe_manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/aoe_handler.h"
#include "game/combat/aoe_info.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/entity.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/record_files.h"
#include "game/combat/shot_record_reading.h"
#include "game/combat/shot_spawn.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

constexpr const char* kEntityTag = "Entity";

// The mask keeps the shift within 32 bits, where a larger one would be undefined; values 32 apart
// share a bit, so 33 maps to bit 1 as 1 does.
std::uint32_t FactionBit(FactionsType faction) { return 1u << (static_cast<std::uint32_t>(faction) & 31u); }

}  // namespace

std::shared_ptr<const AoeData> AoeManager::GetAoeData(std::string_view id) {
  AoeManager* m = instance();
  return m ? FindRecordById(m->AoeDatasList, id) : nullptr;
}

// Looks the manager up again only when the kept handle no longer resolves. With none bound an
// empty handle is stored, so the next call tries again.
BulletManager* AoeManager::Bullets() {
  if (BulletManager* kept = bullets_.Get()) return kept;
  BulletManager* bound = BulletManager::instance();
  // The manager's own handle, so a Handle of its type.
  const engine::Handle<engine::Component> own = bound ? bound->handle() : engine::Handle<engine::Component>();
  bullets_ = engine::Handle<BulletManager>(own.index(), own.generation());
  return bound;
}

const std::vector<AoeManager::BulletSpot>& AoeManager::OwnedBulletsThisStep() {
  const engine::Time& time = world().time();
  // Gathered again once a bullet has gone live since: an area that scans later in the step
  // finds a bullet fired earlier in it.
  BulletManager* bullets = Bullets();
  const std::uint64_t adds = bullets ? bullets->LiveAddCount() : 0;
  // Both clocks are compared because one frame can run several physics steps. Bullets that move
  // after the gathering keep their recorded spot until the stamp changes.
  if (time.frameCount == spotsFrame_ && time.fixedTime == spotsTime_ && adds == spotsLiveAdds_) return bulletSpots_;
  spotsFrame_ = time.frameCount;
  spotsTime_ = time.fixedTime;
  spotsLiveAdds_ = adds;
  bulletSpots_.clear();
  if (bullets)
    for (const auto bullet : bullets->PrunedLiveBullets()) {
      const engine::GameObject* o = bullet.Get();
      if (o->isDestroyPending() || !o->activeInHierarchy() || o->tag() != kEntityTag) continue;
      const engine::Vec3 p = o->Position();
      // A bullet nowhere is near no area (and would break the order below).
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      bulletSpots_.push_back({bullet, {p.x, p.y}});
    }
  FileSpotsByColumn();
  return bulletSpots_;
}

void AoeManager::FileSpotsByColumn() {
  const std::size_t n = bulletSpots_.size();
  // With no spots a single entry remains, which is too short for ColumnOf; OwnedBulletsNear
  // therefore returns on an empty list before asking for a column.
  columnStarts_.assign(1, 0);
  if (n == 0) return;
  float left = bulletSpots_[0].position.x, right = left;
  for (const BulletSpot& spot : bulletSpots_) {
    left = std::min(left, spot.position.x);
    right = std::max(right, spot.position.x);
  }
  // About kColumnWidth wide, and never more columns than spots, so a far bullet costs nothing.
  const std::size_t columns = std::min(n, static_cast<std::size_t>(std::min((right - left) / kColumnWidth, 1e6f)) + 1);
  columnsLeft_ = left;
  // The floor avoids dividing by zero when all spots share one x; they then fall into column 0.
  columnWidth_ = std::max((right - left) / static_cast<float>(columns), 1e-30f);
  // A counting sort: each column keeps its spots in the live list's order.
  columnStarts_.assign(columns + 1, 0);
  spotColumns_.resize(n);
  // Counts go one slot to the right, so that the running sum turns them into starts: for x = 0, 1
  // and 5 the counts 0, 2, 0, 1 become 0, 2, 2, 3, and column 1 is empty.
  for (std::size_t i = 0; i < n; ++i) ++columnStarts_[(spotColumns_[i] = ColumnOf(bulletSpots_[i].position.x)) + 1];
  for (std::size_t c = 0; c < columns; ++c) columnStarts_[c + 1] += columnStarts_[c];
  spotsByColumn_.resize(n);
  // A separate copy of the starts serves as write cursors, leaving columnStarts_ intact for the
  // queries.
  columnFill_.assign(columnStarts_.begin(), columnStarts_.end() - 1);
  for (std::uint32_t i = 0; i < n; ++i) spotsByColumn_[columnFill_[spotColumns_[i]]++] = i;
}

std::uint32_t AoeManager::ColumnOf(float x) const {
  const float at = (x - columnsLeft_) / columnWidth_;
  const auto last = static_cast<std::uint32_t>(columnStarts_.size() - 2);
  // Written as a negation so that NaN lands in column 0 too. Both ends are settled before the
  // cast, because converting an out-of-range float to an integer is undefined.
  if (!(at > 0)) return 0;
  if (!(at < static_cast<float>(last))) return last;
  return std::min(static_cast<std::uint32_t>(at), last);
}

// Looser than the spot gathering: neither tag nor position is checked, so a set bit means a bullet
// may pass, not that one will be found.
std::uint32_t AoeManager::LiveFactionsThisStep() {
  const engine::Time& time = world().time();
  BulletManager* bullets = Bullets();
  const std::uint64_t adds = bullets ? bullets->LiveAddCount() : 0;
  if (time.frameCount == factionsFrame_ && time.fixedTime == factionsTime_ && adds == factionsLiveAdds_)
    return bulletFactions_;
  factionsFrame_ = time.frameCount;
  factionsTime_ = time.fixedTime;
  factionsLiveAdds_ = adds;
  bulletFactions_ = 0;
  if (bullets)
    for (const auto bullet : bullets->PrunedLiveBullets()) {
      const engine::GameObject* o = bullet.Get();
      if (o->isDestroyPending() || !o->activeInHierarchy()) continue;
      if (const auto* entity = o->TryGet<Entity>()) bulletFactions_ |= FactionBit(entity->factionsType);
    }
  return bulletFactions_;
}

const ShotLayers& AoeManager::LayersThisStep() {
  const engine::Time& time = world().time();
  if (time.frameCount != layersFrame_ || time.fixedTime != layersTime_) {
    layersFrame_ = time.frameCount;
    layersTime_ = time.fixedTime;
    layers_.Refresh();
  }
  return layers_;
}

bool AoeManager::LiveBulletMayPass(FactionsType own, bool hitAlly, bool hitFoe) {
  const std::uint32_t factions = LiveFactionsThisStep();
  const std::uint32_t ownBit = FactionBit(own);
  // For own faction 1 and live factions 1 and 2 the mask is 6: 6 & 2 answers for allies, 6 & ~2 =
  // 4 for foes.
  return (hitAlly && (factions & ownBit) != 0) || (hitFoe && (factions & ~ownBit) != 0);
}

void AoeManager::OwnedBulletsNear(engine::Vec2 at, float radius, std::vector<BulletSpot>& out) {
  out.clear();
  const std::vector<BulletSpot>& spots = OwnedBulletsThisStep();
  const float r2 = radius * radius;
  // Only the band of x that can be within the radius, then back in the live list's order.
  std::vector<std::uint32_t>& near = nearScratch_;
  near.clear();
  const float low = at.x - std::fabs(radius), high = at.x + std::fabs(radius);
  // Also turns away NaN bounds, which fail the comparison.
  if (spots.empty() || !(low <= high)) return;
  const std::uint32_t last = ColumnOf(high);
  for (std::uint32_t c = ColumnOf(low); c <= last; ++c)
    for (std::uint32_t k = columnStarts_[c]; k < columnStarts_[c + 1]; ++k) {
      const BulletSpot& spot = spots[spotsByColumn_[k]];
      // The end columns reach beyond the band and also hold what ColumnOf clamps into them, so x
      // is checked for each spot.
      if (spot.position.x < low || spot.position.x > high) continue;
      const float dx = spot.position.x - at.x, dy = spot.position.y - at.y;
      // Strictly less: a bullet exactly 3 away is outside a radius of 3, and a radius of 0 finds
      // nothing.
      if (dx * dx + dy * dy < r2) near.push_back(spotsByColumn_[k]);
    }
  // Spots were collected column by column; sorting their indices restores the live list's order.
  std::sort(near.begin(), near.end());
  for (std::uint32_t s : near) out.push_back(spots[s]);
}

void AoeManager::ReadAoeData(const nlohmann::ordered_json& json, AoeData& record, const engine::reflect::Registry& registry,
                             const ActionModuleResolver& modules, const engine::Assets& assets,
                             engine::reflect::ReadContext& ctx) {
  const auto* type = registry.Get<AoeData>();
  if (!type) ctx.Fail("AoeData is not registered");
  if (!json.is_object()) ctx.Fail("expected an object of AoeData");
  // A copy, because entries handled here are erased before the registry reads the rest.
  nlohmann::ordered_json plain = json;
  TakeHookLists<AoeData>(plain, record,
                         {{"OnCreate", &AoeData::OnCreate},
                          {"OnRemove", &AoeData::OnRemove},
                          {"OnTick", &AoeData::OnTick},
                          {"OnEntityEnter", &AoeData::OnEntityEnter},
                          {"OnEntityLeave", &AoeData::OnEntityLeave},
                          {"OnBulletEnter", &AoeData::OnBulletEnter},
                          {"OnBulletLeave", &AoeData::OnBulletLeave}},
                         modules, ctx);
  if (auto it = plain.find("aoeTween"); it != plain.end()) {
    engine::reflect::ReadContext::Scope scope(ctx, "aoeTween");
    record.aoeTween = AoeTween::Read(*it, registry, ctx);
    plain.erase(it);
  }
  registry.ReadFields(*type, &record, plain, ctx);
  CheckPrefab(record.prefab, kTemplateFolder, assets, ctx);
  // Checked after reading, so that an absent strategy is reported under its own field name.
  engine::reflect::ReadContext::Scope scope(ctx, "aoeTween");
  if (!record.aoeTween) ctx.Fail("an area needs a movement strategy");
}

void AoeManager::Start() { LoadShotRecords<AoeData>(world(), kDataKind, "Aoe", AoeDatasList, &ReadAoeData); }

engine::GameObject* AoeManager::CreateAoe(engine::GameObject* creator, std::shared_ptr<const AoeData> aoeData,
                                          engine::Vec3 position, engine::Vec2 direction, bool isDeath) {
  if (!aoeData) {
    engine::LogWarning("[Aoe] no area record: nothing spawned");
    return nullptr;
  }
  AoeManager* m = instance();
  const auto shot = TakeShotObject<AoeHandler>(creator, aoeData->id, kTemplateFolder, aoeData->prefab,
                                               m ? &m->templatePath_ : nullptr, "Aoe");
  if (!shot.object) return nullptr;
  // The record pointer is moved only now, after its id and prefab were used above; from here on it
  // is read through info.
  AoeInfo info(std::move(aoeData), creator->handle());
  info.aoeMovement.direction = direction;
  info.aoeMovement.curSpeed = info.aoeData->moveSpeed;

  // Lends the pooled handler's grown lists to the new info before that info replaces the old one.
  shot.handler->LendRangeStorage(info);
  shot.object->SetPosition(position);
  shot.handler->aoeInfo = std::move(info);
  shot.entity->factionsType = shot.owner->factionsType;
  const EntityStats& from = shot.owner->groupStats.entityStats;
  // The creator's final values become the area's base values, so later changes to the creator's
  // stats do not reach a live area through them.
  EntityStats& into = shot.entity->groupStats.baseStats;
  into.attack = from.attack;
  into.criticalRate = from.criticalRate;
  into.criticalDamage = from.criticalDamage;
  // Comes last, because it runs the OnCreate hooks and shows the area to the others, which need
  // the place, faction and stats set above.
  shot.handler->Initialize(isDeath);
  return shot.object;
}

}  // namespace game
