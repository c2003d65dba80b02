#include "game/combat/aoe_handler.h"

#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_2d.h"
#include "game/combat/acts_here.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/entity.h"
#include "game/combat/object_show_batch.h"
#include "game/combat/sending_view.h"
#include "game/combat/show_queue.h"
#include "game/combat/shot_layers.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

void LogRange(const engine::GameObject* object, const char* text) {
  const AoeManager* manager = AoeManager::instance();
  if (manager && manager->logRangeEvents) engine::LogInfo("{}{}", object ? object->name() : std::string(), text);
}

}  // namespace

void AoeHandler::RemoteCalls(engine::net::RemoteCallTable<AoeHandler>& calls) { calls.Add("SyncShowAoe", &AoeHandler::SyncShowAoe); }

bool AoeHandler::RunHooks(const ActionModuleList& hooks, const Targets& targets, std::uint32_t life) {
  for (const auto& module : hooks) {
    module->Apply(targets, nullptr, &damageInfo);
    if (!Lasts(life)) return false;
  }
  return true;
}

bool AoeHandler::RunHooksOn(const ActionModuleList& hooks, engine::Handle<engine::GameObject> target, std::uint32_t life) {
  if (hooks.empty()) return true;
  Targets targets = std::move(hookTargets_);
  targets.assign(1, target);
  const bool lasts = RunHooks(hooks, targets, life);
  hookTargets_ = std::move(targets);
  return lasts;
}

void AoeHandler::SendShow(bool isShow) {
  if (auto* view = SendingViewToOthers(gameObject()))
    ObjectShowBatch::Of(world()).QueueArea(view->viewId(), isShow, gameObject().Position());
}

void AoeHandler::Initialize(bool isDeath) {
  if (!aoeInfo || !aoeInfo->aoeData) {
    engine::LogError("[Aoe] {} initialized without its record", gameObject().name());
    return;
  }
  const AoeData& data = *aoeInfo->aoeData;
  const auto self = gameObject().handle();
  damageInfo = DamageInfo(isDeath ? self : aoeInfo->creator, self);
  damageInfo.position = gameObject().Position();
  damageInfo.procCoefficient = data.procCoefficient;
  // The spawner copied the creator's final values into the area's base stats.
  if (const auto* entity = gameObject().TryGet<Entity>()) {
    const EntityStats& copied = entity->groupStats.baseStats;
    damageInfo.damage = copied.attack * data.damageRatio;
    damageInfo.criticalRate = copied.criticalRate;
    damageInfo.criticalDamage = copied.criticalDamage;
  }
  aoeInfo->entitysInRange.Clear();
  aoeInfo->bulletsInRange.Clear();
  live_ = true;
  const std::uint32_t life = ++life_;
  if (!RunHooks(data.OnCreate, {}, life)) return;
  SendShow(true);
}

void AoeHandler::LendRangeStorage(AoeInfo& next) {
  InRangeList& entities = aoeInfo ? aoeInfo->entitysInRange : spareEntities_;
  InRangeList& bullets = aoeInfo ? aoeInfo->bulletsInRange : spareBullets_;
  next.entitysInRange = std::move(entities);
  next.bulletsInRange = std::move(bullets);
}

void AoeHandler::Awake() {
  spareEntities_.Reserve(kCrowd);
  spareBullets_.Reserve(kCrowd);
  scannedEntities_.Reserve(kCrowd);
  scannedBullets_.Reserve(kCrowd);
  snapshot_.reserve(kCrowd);
  nearBullets_.reserve(kCrowd);
  hookTargets_.reserve(1);
  removedEntities_.reserve(kCrowd);
  removedBullets_.reserve(kCrowd);
  hits_.reserve(2 * kCrowd);
}

void AoeHandler::OnRemove() {
  if (!live_) return;
  live_ = false;
  const AoeData& data = *aoeInfo->aoeData;
  // Copies: the hooks may change what the area holds. Into kept buffers, taken while in use,
  // so that a removal allocates nothing once warm and one nested in a hook starts its own.
  Targets entities = std::move(removedEntities_);
  Targets bullets = std::move(removedBullets_);
  entities.assign(aoeInfo->entitysInRange.objects.begin(), aoeInfo->entitysInRange.objects.end());
  bullets.assign(aoeInfo->bulletsInRange.objects.begin(), aoeInfo->bulletsInRange.objects.end());
  for (const auto& module : data.OnRemove) module->Apply(entities, nullptr, &damageInfo);
  for (const auto& module : data.OnRemove) module->Apply(bullets, nullptr, &damageInfo);
  removedEntities_ = std::move(entities);
  removedBullets_ = std::move(bullets);
  // Sent before the pool deactivates the view.
  SendShow(false);
  if (NetworkManager::instance()) NetworkManager::PushObject(gameObject());
  gameObject().SetActive(false);
}

bool AoeHandler::TakesFaction(const Entity& other, const Entity* own) const {
  if (!own) return false;
  const AoeData& data = *aoeInfo->aoeData;
  const bool sameFaction = other.factionsType == own->factionsType;
  return sameFaction ? data.hitAlly : data.hitFoe;
}

bool AoeHandler::Passes(const engine::GameObject& object, const Entity* own) const {
  const auto* other = object.TryGet<Entity>();
  return other && !object.TryGet<AoeHandler>() && TakesFaction(*other, own);
}

bool AoeHandler::Scan() {
  scannedEntities_.Clear();
  scannedBullets_.Clear();
  const AoeData& data = *aoeInfo->aoeData;
  const engine::Vec3 at = gameObject().Position();
  const Entity* own = gameObject().TryGet<Entity>();
  // What every area reads alike comes from the manager once a step.
  AoeManager* manager = AoeManager::instance();
  const ShotLayers fallback = manager ? ShotLayers() : ShotLayers::Current();
  const ShotLayers& layers = manager ? manager->LayersThisStep() : fallback;
  const engine::physics::LayerMask entities = layers.entity;
  // An area that ground does not end acts on entities only. (Ground is any collider whose
  // object is on a ground layer, whatever the collider's own layer, so it cannot be masked.)
  engine::physics::QueryFilter filter;
  filter.layers = data.removeOnGround ? engine::physics::kAllLayers : entities;
  // Of what rides query-only bodies (bullets alone) only a bullet live here can count, so
  // their tree, and the bullets by distance, are searched only while one of those may pass
  // the faction filter.
  const bool bulletsMayCount = own && (!manager || manager->LiveBulletMayPass(own->factionsType, data.hitAlly, data.hitFoe));
  filter.includeQueryOnly = bulletsMayCount;
  engine::physics::Physics2D::OverlapCircleAll({at.x, at.y}, data.radius, filter, hits_);
  for (const auto& hit : hits_) {
    const engine::GameObject* o = hit.gameObject();
    if (!o || o->isDestroyPending() || !o->activeInHierarchy()) continue;
    if (data.removeOnGround && layers.IsGround(*o)) {
      OnRemove();
      return false;
    }
    if (!engine::physics::MaskHas(entities, o->layer())) continue;
    const auto* other = o->TryGet<Entity>();
    if (!other || !TakesFaction(*other, own)) continue;
    // Most of what an area finds are entities, which carry many components: one look tells
    // them from both kinds of shot.
    if (!o->TryGet<ShotEntityRole>()) {
      scannedEntities_.Add(o->handle());
    } else if (!o->TryGet<AoeHandler>()) {
      if (!o->TryGet<BulletHandler>())
        scannedEntities_.Add(o->handle());
      else if (ActsHere(*o))  // the other client's copies are its own to count
        scannedBullets_.Add(o->handle());
    }
  }
  // Gathered once a step for all areas: where the bullets stood when the first area looked.
  if (!bulletsMayCount || !manager) return true;
  manager->OwnedBulletsNear({at.x, at.y}, data.radius, nearBullets_);
  for (const auto& spot : nearBullets_) {
    // Mostly found by its collider already: once is enough for the passes.
    if (scannedBullets_.Contains(spot.bullet)) continue;
    const engine::GameObject* o = spot.bullet.Get();
    // An earlier hook this step may have removed it.
    if (o && !o->isDestroyPending() && o->activeInHierarchy() && Passes(*o, own)) scannedBullets_.Add(spot.bullet);
  }
  return true;
}

bool AoeHandler::EnterAndLeave(InRangeList& inRange, const InRangeList& scanned, const ActionModuleList& onEnter,
                               const ActionModuleList& onLeave, const char* enterText, const char* leaveText,
                               std::uint32_t life) {
  for (const auto o : scanned.objects) {
    const engine::GameObject* object = o.Get();
    // An earlier hook may have parked or destroyed it.
    if (inRange.Contains(o) || !object || object->isDestroyPending() || !object->activeInHierarchy()) continue;
    LogRange(object, enterText);
    inRange.Add(o);
    if (!RunHooksOn(onEnter, o, life)) return false;
  }
  for (std::size_t i = inRange.objects.size(); i-- > 0;) {
    const auto o = inRange.objects[i];
    if (scanned.Contains(o)) continue;
    LogRange(o.Get(), leaveText);
    inRange.RemoveAt(i);
    if (!RunHooksOn(onLeave, o, life)) return false;
  }
  return true;
}

void AoeHandler::aoeUpdate() {
  if (!live_ || !aoeInfo || !ActsHere(gameObject())) return;
  AoeInfo& info = *aoeInfo;
  // Held for the step: a hook that takes this pooled area again replaces its info.
  const std::shared_ptr<const AoeData> record = info.aoeData;
  const AoeData& data = *record;
  const float step = world().time().fixedDeltaTime;
  if (info.durationTimer < 0) {
    OnRemove();
    return;
  }
  info.durationTimer -= step;
  const std::uint32_t life = life_;
  if (data.aoeTween) data.aoeTween->Move(gameObject(), info.aoeMovement);
  if (!Lasts(life) || !Scan()) return;
  if (!EnterAndLeave(info.entitysInRange, scannedEntities_, data.OnEntityEnter, data.OnEntityLeave, " 进入AOE范围",
                     " 离开AOE范围...", life))
    return;
  if (!EnterAndLeave(info.bulletsInRange, scannedBullets_, data.OnBulletEnter, data.OnBulletLeave, " 子弹进入AOE范围",
                     " 子弹离开AOE范围...", life))
    return;
  if (info.tickTimer >= 0) {
    info.tickTimer -= step;
    return;
  }
  // Snapshots: a hook that changes what the area holds does not change whom this tick reaches.
  snapshot_ = info.entitysInRange.objects;
  if (!RunHooks(data.OnTick, snapshot_, life)) return;
  snapshot_ = info.bulletsInRange.objects;
  if (!RunHooks(data.OnTick, snapshot_, life)) return;
  info.tickTimer = data.tickTime;
}

void AoeHandler::SyncShowAoe(const engine::net::RemoteCallInfo& info, std::string shows) {
  std::vector<TakenShow<ObjectShow>> taken;
  TakeShows<AoeHandler>(info, shows, world().FindService<engine::net::NetworkService>(), "[Aoe] SyncShowAoe",
                        "an entry names a view that is no area", [](const ObjectShow&) { return nullptr; }, taken);
}

void AoeHandler::TakeShow(const ObjectShow& show) {
  engine::GameObject& o = gameObject();
  if (show.isShow) {
    o.SetPosition(show.position);
    o.transform().localScale = {1, 1, 1};
  } else {
    o.transform().localScale = {0, 0, 0};
  }
  o.SetActive(show.isShow);
}

}  // namespace game
