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

std::uint32_t FactionBit(FactionsType faction) { return 1u << (static_cast<std::uint32_t>(faction) & 31u); }

}  // namespace

std::shared_ptr<const AoeData> AoeManager::GetAoeData(std::string_view id) {
  AoeManager* m = instance();
  return m ? FindRecordById(m->AoeDatasList, id) : nullptr;
}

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
  spotsByX_.resize(bulletSpots_.size());
  for (std::uint32_t i = 0; i < spotsByX_.size(); ++i) spotsByX_[i] = i;
  std::sort(spotsByX_.begin(), spotsByX_.end(), [this](std::uint32_t a, std::uint32_t b) {
    const float xa = bulletSpots_[a].position.x, xb = bulletSpots_[b].position.x;
    return xa != xb ? xa < xb : a < b;
  });
  return bulletSpots_;
}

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
  return (hitAlly && (factions & ownBit) != 0) || (hitFoe && (factions & ~ownBit) != 0);
}

void AoeManager::OwnedBulletsNear(engine::Vec2 at, float radius, std::vector<BulletSpot>& out) {
  out.clear();
  const std::vector<BulletSpot>& spots = OwnedBulletsThisStep();
  const float r2 = radius * radius;
  // Only the band of x that can be within the radius, then back in the live list's order.
  std::vector<std::uint32_t>& near = nearScratch_;
  near.clear();
  auto i = std::lower_bound(spotsByX_.begin(), spotsByX_.end(), at.x - std::fabs(radius),
                            [&spots](std::uint32_t s, float x) { return spots[s].position.x < x; });
  for (; i != spotsByX_.end() && spots[*i].position.x <= at.x + std::fabs(radius); ++i) {
    const BulletSpot& spot = spots[*i];
    const float dx = spot.position.x - at.x, dy = spot.position.y - at.y;
    if (dx * dx + dy * dy < r2) near.push_back(*i);
  }
  std::sort(near.begin(), near.end());
  for (std::uint32_t s : near) out.push_back(spots[s]);
}

void AoeManager::ReadAoeData(const nlohmann::ordered_json& json, AoeData& record, const engine::reflect::Registry& registry,
                             const ActionModuleResolver& modules, const engine::Assets& assets,
                             engine::reflect::ReadContext& ctx) {
  const auto* type = registry.Get<AoeData>();
  if (!type) ctx.Fail("AoeData is not registered");
  if (!json.is_object()) ctx.Fail("expected an object of AoeData");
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
  AoeInfo info(std::move(aoeData), creator->handle());
  info.aoeMovement.direction = direction;
  info.aoeMovement.curSpeed = info.aoeData->moveSpeed;

  shot.handler->LendRangeStorage(info);
  shot.object->SetPosition(position);
  shot.handler->aoeInfo = std::move(info);
  shot.entity->factionsType = shot.owner->factionsType;
  const EntityStats& from = shot.owner->groupStats.entityStats;
  EntityStats& into = shot.entity->groupStats.baseStats;
  into.attack = from.attack;
  into.criticalRate = from.criticalRate;
  into.criticalDamage = from.criticalDamage;
  shot.handler->Initialize(isDeath);
  return shot.object;
}

}  // namespace game
