#include "game/combat/bullet_handler.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "game/combat/acts_here.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/bullet_show.h"
#include "game/combat/bullet_show_batch.h"
#include "game/combat/damage_cause.h"
#include "game/combat/damage_info.h"
#include "game/combat/damage_manager.h"
#include "game/combat/effect_manager.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/entity.h"
#include "game/combat/placeholder_type.h"
#include "game/combat/sending_view.h"
#include "game/core/entity_link.h"
#include "game/core/network_manager.h"
#include "game/core/tag_layer_mask_manager.h"

namespace game {

namespace {

constexpr const char* kSpriteMain = "View Container/Sprite Main";
constexpr const char* kRocketTag = "火箭";

const Entity* EntityOf(engine::Handle<engine::GameObject> object) {
  const engine::GameObject* o = object.Get();
  return o && !o->isDestroyPending() ? o->TryGet<Entity>() : nullptr;
}

std::int32_t ViewIdOf(engine::Handle<engine::GameObject> object) {
  const engine::GameObject* o = object.Get();
  const auto* view = o ? o->TryGet<engine::net::NetworkView>() : nullptr;
  return view ? view->viewId() : 0;
}

engine::Handle<engine::GameObject> ObjectOfView(engine::World& world, std::int32_t viewId) {
  auto* service = viewId != 0 ? world.FindService<engine::net::NetworkService>() : nullptr;
  auto* view = service ? service->FindView(viewId) : nullptr;
  return view ? view->gameObject().handle() : engine::Handle<engine::GameObject>();
}

}  // namespace

void BulletHandler::RemoteCalls(engine::net::RemoteCallTable<BulletHandler>& calls) {
  calls.Add("SyncShowBullet", &BulletHandler::SyncShowBullet).Add("SyncBulletOutline", &BulletHandler::SyncBulletOutline);
}

void BulletHandler::RunHooks(const ActionModuleList& hooks, engine::Handle<engine::GameObject> target,
                             DamageInfo* damage) {
  if (hooks.empty()) return;
  std::vector<engine::Handle<engine::GameObject>> targets = std::move(hookTargets_);
  targets.assign(1, target);
  for (const auto& module : hooks) {
    if (damage) {
      module->Apply(targets, nullptr, damage);
    } else {
      DamageInfo fresh(bulletInfo->creator, gameObject().handle());
      module->Apply(targets, nullptr, &fresh);
    }
  }
  hookTargets_ = std::move(targets);
}

void BulletHandler::SetAnimatorFor(FactionsType faction) {
  const std::string& path = faction == FactionsType::Hostile ? hostileAnimator : friendlyAnimator;
  if (path.empty()) return;
  if (engine::GameObject* sprite = gameObject().FindChild(kSpriteMain))
    if (auto* animator = sprite->TryGet<engine::anim::SpriteAnimator>()) animator->SetController(path);
}

// A player's shot whose muzzle is inside or behind a wall, seen from the character's centre.
bool BulletHandler::FiredThroughWall() const {
  const engine::GameObject* creator = bulletInfo->creator.Get();
  if (!creator || !creator->TryGet<PlayerMoveLink>() || !bulletInfo->bulletData->removeOnGround) return false;
  const engine::Vec3 from = gameObject().Position();
  const engine::Vec3 centre = creator->Position();
  const engine::Vec2 delta{centre.x - from.x, centre.y + 0.5f - from.y};
  const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  if (distance <= 0) return false;
  engine::physics::QueryFilter filter;
  filter.layers = TagLayerMaskManager::GetLayerGround();
  filter.hitStartInside = true;
  const auto hit = engine::physics::Physics2D::Raycast({from.x, from.y}, delta, distance, filter);
  const engine::GameObject* wall = hit ? hit->gameObject() : nullptr;
  return wall && wall->tag() == TagLayerMaskManager::GetTagGround();
}

void BulletHandler::Initialize() {
  if (!bulletInfo || !bulletInfo->bulletData) {
    engine::LogError("[Bullet] {} initialized without its record", gameObject().name());
    return;
  }
  if (!live_) BulletManager::TrackLive(*this, true);
  live_ = true;
  ++life_;
  const BulletData& data = *bulletInfo->bulletData;
  RunHooks(data.OnCreate, gameObject().handle(), nullptr);
  if (!live_) return;
  if (const auto* entity = gameObject().TryGet<Entity>()) SetAnimatorFor(entity->factionsType);
  if (FiredThroughWall()) {
    OnRemove(false);
    return;
  }
  // A new life's outline goes with its show when it differs from the last life's.
  SendShow(true);
}

void BulletHandler::ShowEffect(engine::Vec3 at) {
  auto* view = SendingViewToOthers(gameObject());
  if (!view) {
    EffectManager::CreateEffect(at, bulletInfo->bulletData->effectType);
    return;
  }
  // Here at once; to the others with the shows, a few bytes in place of an effect event.
  ShowEffectHere(at, bulletInfo->bulletData->effectType);
  BulletShow spark;
  spark.isSpark = true;
  spark.position = at;
  SetEffect(spark);
  BulletShowBatch::Of(world()).Queue(view->viewId(), spark);
}

void BulletHandler::SetEffect(BulletShow& show) const {
  // A copy that took a course knows the record, and so its effect.
  show.ownEffect = copyFliesCourse_;
  show.effect = bulletInfo->bulletData->effectType;
}

void BulletHandler::ShowEffectHere(engine::Vec3 at, EffectType effect) {
  if (auto* effects = EffectManager::instance()) effects->ShowLocalEffect(EffectManager::FindEffect(effect), at, 0, false);
}

void BulletHandler::SendShow(bool isShow) {
  auto* view = SendingViewToOthers(gameObject());
  if (!view) return;
  const auto* entity = gameObject().TryGet<Entity>();
  BulletShow show;
  show.isShow = isShow;
  show.factionsType = entity ? entity->factionsType : FactionsType::Friendly;
  if (isShow) {
    show.position = gameObject().Position();
    show.course = Course();
    copyFliesCourse_ = show.course.has_value();
    if (const auto outline = CurrentOutline(); OutlineDue(outline)) {
      show.outline = outline;
      MarkOutlineSent(outline);
    }
  } else if (removalEffectAt_ && bulletInfo && bulletInfo->bulletData) {
    show.position = *removalEffectAt_;
    SetEffect(show);
  }
  BulletShowBatch::Of(world()).Queue(view->viewId(), show);
  if (isShow) courseSentAt_ = world().time().realtimeSinceStartup;
}

std::optional<BulletShow::Course> BulletHandler::Course() const {
  const BulletManager* bullets = BulletManager::instance();
  if (!bullets || !bulletInfo || !bulletInfo->bulletData) return std::nullopt;
  // Records load in the same order on every client, so the index names the record.
  const auto& records = bullets->BulletDatasList;
  const auto record = std::find_if(records.begin(), records.end(),
                                   [&](const auto& r) { return r && r->id == bulletInfo->bulletData->id; });
  if (record == records.end()) return std::nullopt;
  const BulletMovement& m = bulletInfo->bulletMovement;
  BulletShow::Course course;
  course.record = static_cast<std::int32_t>(record - records.begin());
  course.rotation = gameObject().Rotation();
  course.direction = m.direction;
  // The copy takes the listed record's speed when none comes.
  if (m.curSpeed != (*record)->moveSpeed) course.speed = m.curSpeed;
  course.charge = m.accumulation;
  course.flown = m.elapsedTime;
  course.life = LifeForCopy();
  course.target = ViewIdOf(m.followingTarget);
  course.creator = ViewIdOf(bulletInfo->creator);
  return course;
}

float BulletHandler::LifeForCopy() const {
  const float dt = world().time().fixedDeltaTime;
  float left = bulletInfo->durationTimer;
  if (dt <= 0) return left;
  // The steps the owner's lifetime still passes its check, counted as the owner counts them
  // (so float rounding cannot move the end); the copy starts half a step into the last, where
  // rounding on the wire cannot move it either.
  constexpr int kMostCounted = 4096;
  int steps = 0;
  for (; left >= 0 && steps < kMostCounted; ++steps) left -= dt;
  if (left >= 0) steps += static_cast<int>(left / dt) + 1;
  return (static_cast<float>(steps) - 0.5f) * dt;
}

void BulletHandler::TakeCourse(const BulletShow::Course& course) {
  // The record was checked when the show was read.
  const BulletManager* bullets = BulletManager::instance();
  if (!bulletInfo) bulletInfo.emplace();
  bulletInfo->bulletData = bullets->BulletDatasList[static_cast<std::size_t>(course.record)];
  bulletInfo->creator = ObjectOfView(world(), course.creator);
  BulletMovement& m = bulletInfo->bulletMovement;
  m.direction = course.direction;
  m.curSpeed = course.speed.value_or(bulletInfo->bulletData->moveSpeed);
  m.accumulation = course.charge;
  m.elapsedTime = course.flown;
  m.followingTarget = ObjectOfView(world(), course.target);
  bulletInfo->durationTimer = course.life;
  gameObject().SetRotation(course.rotation);
}

void BulletHandler::FixedUpdate() {
  // The manager's step has run this one's already.
  if (steppedByManager_) return;
  if (ActsHere(gameObject())) {
    BulletUpdate();
    return;
  }
  // The copy is for show: it moves as the owner's does, and the owner alone decides its hits.
  // Its lifetime runs out on the same step as the owner's, which sends no hide for that.
  if (!flying_ || !bulletInfo || !bulletInfo->bulletData) return;
  if (bulletInfo->durationTimer < 0) {
    EndCopy();
    return;
  }
  bulletInfo->durationTimer -= world().time().fixedDeltaTime;
  if (bulletInfo->bulletData->bulletTween) bulletInfo->bulletData->bulletTween->Move(gameObject(), bulletInfo->bulletMovement);
}

void BulletHandler::EndCopy() {
  flying_ = false;
  engine::GameObject& o = gameObject();
  if (const EffectType effect = bulletInfo->bulletData->effectType; effect != EffectType::None)
    ShowEffectHere(o.Position(), effect);
  o.transform().localScale = {0, 0, 0};
  o.SetActive(false);
}

BulletHits BulletHandler::TakeHitStorage() {
  BulletHits hits = bulletInfo ? std::move(bulletInfo->bulletHits) : std::move(spareHits_);
  hits.clear();
  return hits;
}

void BulletHandler::Awake() {
  spareHits_.reserve(kMetAtOnce);
  contacts_.reserve(kMetAtOnce);
  hookTargets_.reserve(1);
}

void BulletHandler::OnRemove(bool isEffect) { Remove(isEffect, false); }

void BulletHandler::Remove(bool isEffect, bool copyEndsItself) {
  if (!live_) return;
  live_ = false;
  BulletManager::TrackLive(*this, false);
  if (isEffect) removalEffectAt_ = gameObject().Position();
  // The removal's effect plays here, and on the others with the hide, where it costs a few
  // bytes in place of an effect event of its own.
  if (removalEffectAt_) ShowEffectHere(*removalEffectAt_, bulletInfo->bulletData->effectType);
  RunHooks(bulletInfo->bulletData->OnRemove, gameObject().handle(), nullptr);
  if (!copyEndsItself) SendShow(false);
  removalEffectAt_.reset();
  if (NetworkManager::instance()) NetworkManager::PushObject(gameObject());
  gameObject().SetActive(false);
}

std::optional<engine::physics::CircleQuery> BulletHandler::Advance(const ShotLayers& layers) {
  if (!live_ || !bulletInfo) return std::nullopt;
  if (!ActsHere(gameObject())) {
    // Its view went to another client: from now on this is a copy, which flies by itself.
    steppedByManager_ = false;
    return std::nullopt;
  }
  BulletInfo& info = *bulletInfo;
  if (info.durationTimer < 0) {
    Remove(true, copyFliesCourse_);
    return std::nullopt;
  }
  info.durationTimer -= world().time().fixedDeltaTime;
  engine::GameObject& self = gameObject();
  const engine::Vec3 before = self.Position();
  const engine::Handle<engine::GameObject> followed = info.bulletMovement.followingTarget;
  if (info.bulletData->bulletTween) info.bulletData->bulletTween->Move(self, info.bulletMovement);
  if (!live_) return std::nullopt;
  // A new target turns the copy's bullet another way than it would go by itself.
  if (info.bulletMovement.followingTarget != followed) SendShow(true);
  const engine::Vec3 after = self.Position();
  engine::physics::CircleQuery query;
  query.origin = {before.x, before.y};
  query.end = {after.x, after.y};
  query.radius = info.bulletData->radius;
  // A bullet that moved farther than its radius sweeps its circle along the way, so that thin
  // targets and walls between two steps are not passed through. What it overlapped where it
  // started was the last step's to hit.
  query.sweep = (query.end - query.origin).Length() > query.radius;
  // A bullet that ground does not end acts on entities only (ground is any collider whose
  // object is on a ground layer, whatever the collider's own layer, so it cannot be masked);
  // shots ride query-only bodies and never hit one another, so those are left out.
  if (!info.bulletData->removeOnGround) query.filter.layers = layers.entity;
  query.filter.includeQueryOnly = false;
  return query;
}

void BulletHandler::HitAlong(const engine::physics::CircleQuery& query,
                             std::span<const engine::physics::RaycastHit2D> cast,
                             std::span<const engine::physics::RaycastHit2D> atEnd, const ShotLayers& layers) {
  contacts_.clear();
  const float travelled = (query.end - query.origin).Length();
  const auto add = [this](const engine::physics::RaycastHit2D& hit, float distance) {
    const engine::GameObject* o = hit.gameObject();
    if (!o) return;
    // An object with several colliders is one target.
    const auto h = o->handle();
    for (const Contact& c : contacts_)
      if (c.object == h) return;
    contacts_.push_back({h, hit.point, distance});
  };
  for (const auto& hit : cast)
    if (hit.distance > 0) add(hit, hit.distance);
  for (const auto& hit : atEnd) add(hit, travelled);
  // A stable insertion sort: the list is short, and std::stable_sort would take a buffer.
  for (std::size_t i = 1; i < contacts_.size(); ++i)
    for (std::size_t j = i; j > 0 && contacts_[j].distance < contacts_[j - 1].distance; --j)
      std::swap(contacts_[j], contacts_[j - 1]);
  for (const Contact& contact : contacts_)
    if (!HitContact(contact, layers)) return;
}

bool BulletHandler::HitContact(const Contact& contact, const ShotLayers& layers) {
  engine::GameObject* target = contact.object.Get();
  // Hooks of an earlier contact may have parked or destroyed this one.
  if (!target || target->isDestroyPending() || !target->activeInHierarchy()) return true;
  BulletInfo& info = *bulletInfo;
  const BulletData& data = *info.bulletData;
  if (data.removeOnGround && layers.IsGround(*target)) {
    removalEffectAt_ = engine::Vec3{contact.point.x, contact.point.y, 0};
    OnRemove(false);
    return false;
  }
  if (!engine::physics::MaskHas(layers.entity, target->layer()) ||
      target->TryGet<ShotEntityRole>())
    return true;
  const auto* victim = target->TryGet<Entity>();
  const auto* own = gameObject().TryGet<Entity>();
  if (!victim || !own) return true;
  const bool sameFaction = victim->factionsType == own->factionsType;
  if ((!sameFaction && !data.hitFoe) || (sameFaction && !data.hitAlly)) return true;

  const double now = world().time().fixedTime;
  auto [last, inserted] = info.bulletHits.try_emplace(contact.object, now);
  if (!inserted) {
    if (now - last->time < data.hitTargetDelay) return true;
    last->time = now;
  }
  ++info.curHitCount;
  // The hit that ends the bullet shows its effect with the removal.
  const engine::Vec3 spark{contact.point.x, contact.point.y, 0};
  if (info.curHitCount >= data.maxHitCount) {
    removalEffectAt_ = spark;
  } else {
    ShowEffect(spark);
  }

  const Entity* creator = EntityOf(info.creator);
  const PlaceholderType context(creator);
  const float ratio = data.damageRatioExpression.Evaluate(data.damageRatio, &context).value_or(0.0f);
  DamageInfo damage(info.creator, contact.object);
  damage.position = {contact.point.x, contact.point.y, 0};
  damage.procCoefficient = data.procCoefficient;
  damage.damageCause = DamageCause::Entity;
  if (creator) {
    const EntityStats& stats = creator->groupStats.entityStats;
    damage.damage = ratio * stats.attack;
    damage.criticalRate = stats.criticalRate;
    damage.criticalDamage = stats.criticalDamage;
    for (const auto& tag : data.tags)
      if (tag == kRocketTag) damage.damage *= 3 + stats.rocketDamage / 100;
  }
  RunHooks(data.OnHit, contact.object, &damage);
  if (!live_) return false;
  if (ratio > 0 && creator)
    if (auto* damages = DamageManager::instance()) damages->OnDamage(DamageManager::OperationalDamage(damage), false);
  if (!live_) return false;
  if (info.curHitCount >= data.maxHitCount) {
    OnRemove(false);
    return false;
  }
  // Hooks that took hits back leave the bullet live: its effect goes alone after all.
  if (removalEffectAt_) ShowEffect(*std::exchange(removalEffectAt_, std::nullopt));
  return true;
}

void BulletHandler::BulletUpdate() {
  if (!live_) return;
  const ShotLayers layers = ShotLayers::Current();
  const auto query = Advance(layers);
  if (!query) return;
  ownQuery_.assign(1, *query);
  engine::physics::Physics2D::CircleQueries(ownQuery_, ownHits_, ownRanges_);
  const engine::physics::CircleQueryRange r = ownRanges_.front();
  const std::span<const engine::physics::RaycastHit2D> hits(ownHits_);
  HitAlong(*query, hits.subspan(r.begin, r.split - r.begin), hits.subspan(r.split, r.end - r.split), layers);
}

void BulletHandler::Update() {
  updateTimer -= world().time().deltaTime;
  if (updateTimer >= 0) return;
  if (live_ && ActsHere(gameObject())) {
    OutlineSync();
    if (world().time().realtimeSinceStartup - courseSentAt_ >= kCourseRefreshSeconds) SendShow(true);
  }
  updateTimer = kOutlineSyncInterval;
}

std::optional<BulletShow::Outline> BulletHandler::CurrentOutline() const {
  const auto* outline = gameObject().TryGet<EffectSpriteOutline>();
  if (!outline) return std::nullopt;
  return BulletShow::Outline{outline->outline, outline->color};
}

bool BulletHandler::OutlineDue(const std::optional<BulletShow::Outline>& outline) const {
  // The copy keeps the last outline it took, through its pooled lives too.
  return outline != sentOutline_ || world().time().realtimeSinceStartup - outlineSentAt_ >= kOutlineRefreshSeconds;
}

void BulletHandler::MarkOutlineSent(const std::optional<BulletShow::Outline>& outline) {
  sentOutline_ = outline;
  outlineSentAt_ = world().time().realtimeSinceStartup;
}

void BulletHandler::OutlineSync() {
  // The outline rides on a show, which sets the copy's course right on the way.
  if (OutlineDue(CurrentOutline())) SendShow(true);
}

void BulletHandler::SyncShowBullet(const engine::net::RemoteCallInfo& info, std::string shows) {
  const BulletManager* bullets = BulletManager::instance();
  const auto check = [bullets](const BulletShow& show) -> const char* {
    const bool known = !show.course || (bullets && show.course->record >= 0 &&
                                        static_cast<std::size_t>(show.course->record) < bullets->BulletDatasList.size());
    return known ? nullptr : "a course names no bullet record";
  };
  TakeShows<BulletHandler>(info, shows, world().FindService<engine::net::NetworkService>(), "[Bullet] SyncShowBullet",
                           "an entry names a view that is no bullet", check, takenShows_);
}

void BulletHandler::TakeShow(const BulletShow& show) {
  engine::GameObject& o = gameObject();
  if (!show.isShow) {
    const EffectType effect =
        !show.ownEffect ? show.effect : bulletInfo && bulletInfo->bulletData ? bulletInfo->bulletData->effectType : EffectType::None;
    if (effect != EffectType::None) ShowEffectHere(show.position, effect);
    // A spark leaves the copy flying on.
    if (show.isSpark) return;
  }
  if (show.course) TakeCourse(*show.course);
  flying_ = show.course.has_value();
  if (show.isShow) {
    if (auto* outline = o.TryGet<EffectSpriteOutline>(); outline && show.outline) {
      outline->outline = show.outline->outline;
      outline->color = show.outline->color;
    }
    SetAnimatorFor(show.factionsType);
    o.SetPosition(show.position);
    o.transform().localScale = {1, 1, 1};
  } else {
    o.transform().localScale = {0, 0, 0};
  }
  o.SetActive(show.isShow);
}

void BulletHandler::SyncBulletOutline(const engine::net::RemoteCallInfo& info, [[maybe_unused]] std::string uuid,
                                      engine::net::ValueMap statsList) {
  if (ActsHere(gameObject())) return;
  if (!info.senderControlsView) {
    engine::LogWarning("[Bullet] SyncBulletOutline dropped: the sender does not control the view");
    return;
  }
  if (statsList.size() > kMaxOutlineEntries) {
    engine::LogWarning("[Bullet] SyncBulletOutline dropped: statsList has {} entries", statsList.size());
    return;
  }
  for (const auto& [key, value] : statsList) {
    const float* f = value.TryGet<float>();
    if (!f || !std::isfinite(*f)) {
      engine::LogWarning("[Bullet] SyncBulletOutline dropped: statsList.{} is not a finite number", key);
      return;
    }
  }
  auto* outline = gameObject().TryGet<EffectSpriteOutline>();
  const auto on = statsList.find("outline");
  if (!outline || on == statsList.end()) return;
  outline->outline = *on->second.TryGet<float>() > 0;
  // A channel the map lacks keeps its value.
  const auto channel = [&statsList](const char* key, float& into) {
    if (auto it = statsList.find(key); it != statsList.end()) into = std::clamp(*it->second.TryGet<float>(), 0.0f, 1.0f);
  };
  channel("colorR", outline->color.r);
  channel("colorG", outline->color.g);
  channel("colorB", outline->color.b);
  channel("colorA", outline->color.a);
}

}  // namespace game
