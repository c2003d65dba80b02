/*
 * Turns bullet records into pooled bullets, keeps a list of those live on this client and steps
 * them together. Records are read and checked at load with their expressions compiled, so a spawn
 * only has to evaluate them. CreateBullet fills in a pooled object before initializing it, and the
 * bullet is listed from then until its removal. The list is two parallel vectors in which one
 * index means one bullet, and the bullet stores that index too, so every change must update all
 * three. Hooks can change the list in the middle of a step, which is why FixedUpdate walks a copy.
 */
#include "game/combat/bullet_manager.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "engine/core/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_2d.h"
#include "engine/reflect/registry.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/bullet_info.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/entity.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/record_files.h"
#include "game/combat/shot_record_reading.h"
#include "game/combat/shot_spawn.h"
#include "game/core/network_manager.h"

namespace game {

std::shared_ptr<const BulletData> BulletManager::GetBulletData(std::string_view id) {
  BulletManager* m = instance();
  return m ? FindRecordById(m->BulletDatasList, id) : nullptr;
}

// Adding appends; removing moves the last entry into the gap, so order is not kept. Without a
// manager the bullet is marked as not stepped by one and no list is touched.
void BulletManager::TrackLive(BulletHandler& bullet, bool live) {
  BulletManager* m = instance();
  bullet.steppedByManager_ = live && m;
  if (!m) return;
  auto& list = m->liveBullets_;
  auto& handlers = m->liveHandlers_;
  const auto self = bullet.gameObject().handle();
  if (live) {
    // Counts additions only, so a bullet replaced by another is noticed even when the list's size
    // is the same.
    ++m->liveAdds_;
    bullet.liveSlot_ = list.size();
    list.push_back(self);
    // The handler's own handle, so a Handle of its type.
    const engine::Handle<engine::Component> own = bullet.handle();
    handlers.push_back(engine::Handle<BulletHandler>(own.index(), own.generation()));
    return;
  }
  std::size_t at = bullet.liveSlot_;
  // The stored slot is trusted only if it still holds this bullet; otherwise a linear search finds
  // it, or ends at size() when the bullet is not listed.
  if (at >= list.size() || list[at] != self) at = static_cast<std::size_t>(std::find(list.begin(), list.end(), self) - list.begin());
  if (at == list.size()) return;
  // With A, B, C, D and B leaving slot 1, D is copied there, the list becomes A, D, C, and D's
  // slot is set to 1. When the last entry leaves, `at` equals the new size and no slot needs
  // correcting.
  list[at] = list.back();
  list.pop_back();
  handlers[at] = handlers.back();
  handlers.pop_back();
  if (at < list.size())
    if (BulletHandler* moved = handlers[at].Get()) moved->liveSlot_ = at;
}

const std::vector<engine::Handle<engine::GameObject>>* BulletManager::LiveBullets() {
  BulletManager* m = instance();
  return m ? &m->PrunedLiveBullets() : nullptr;
}

const std::vector<engine::Handle<engine::GameObject>>& BulletManager::PrunedLiveBullets() {
  if (std::all_of(liveBullets_.begin(), liveBullets_.end(), [](engine::Handle<engine::GameObject> b) { return b.Get() != nullptr; }))
    return liveBullets_;
  // A pool clear destroyed some: the rest close up, in order, and learn their new places.
  std::size_t kept = 0;
  // `kept` never passes `i`, so no entry is overwritten before it is read: A, gone, C becomes A, C
  // with C's slot going from 2 to 1.
  for (std::size_t i = 0; i < liveBullets_.size(); ++i)
    if (liveBullets_[i].Get()) {
      if (BulletHandler* handler = liveHandlers_[i].Get()) handler->liveSlot_ = kept;
      liveHandlers_[kept] = liveHandlers_[i];
      liveBullets_[kept++] = liveBullets_[i];
    }
  liveBullets_.resize(kept);
  liveHandlers_.resize(kept);
  return liveBullets_;
}

void BulletManager::FixedUpdate() {
  // Every live bullet moves first, then one query answers them all, then each takes its hits
  // in the same order. A hook may remove, fire or fire again any bullet meanwhile: one fired
  // in this step waits for the next, and one fired again takes no hits meant for its last life.
  PrunedLiveBullets();
  // A copy, since hooks run during the step may grow or reorder the live list.
  stepping_.assign(liveHandlers_.begin(), liveHandlers_.end());
  layers_.Refresh();
  queries_.clear();
  queried_.clear();
  for (const auto h : stepping_) {
    BulletHandler* handler = h.Get();
    // An earlier bullet's turn may have destroyed or removed this one, so its state is checked
    // here and not when the copy is made.
    if (!handler || !handler->isActiveAndEnabled() || !handler->steppedByManager_ || handler->gameObject().isDestroyPending())
      continue;
    if (const auto query = handler->Advance(layers_)) {
      queries_.push_back(*query);
      // Pushed together with its query, so index i means the same bullet in `queried_`, `queries_`
      // and `ranges_`.
      queried_.push_back({h, handler->life()});
    }
  }
  if (queries_.empty()) return;
  engine::physics::Physics2D::CircleQueries(queries_, hits_, ranges_);
  const std::span<const engine::physics::RaycastHit2D> hits(hits_);
  for (std::size_t i = 0; i < queried_.size(); ++i) {
    BulletHandler* handler = queried_[i].bullet.Get();
    // A live bullet is not enough: one queried in life 3 and fired again as life 4 by another's
    // hook must not take hits found on its old path.
    if (!handler || !handler->IsLive() || handler->life() != queried_[i].life || handler->gameObject().isDestroyPending())
      continue;
    const engine::physics::CircleQueryRange r = ranges_[i];
    // The range splits the shared hits in two: begin 10, split 12, end 15 gives hits 10 and 11
    // along the way and 12 to 14 at the end.
    handler->HitAlong(queries_[i], hits.subspan(r.begin, r.split - r.begin), hits.subspan(r.split, r.end - r.split), layers_);
  }
}

std::uint64_t BulletManager::LiveAdds() {
  const BulletManager* m = instance();
  return m ? m->liveAdds_ : 0;
}

void BulletManager::ReadBulletData(const nlohmann::ordered_json& json, BulletData& record,
                                   const engine::reflect::Registry& registry, const ActionModuleResolver& modules,
                                   const engine::Assets& assets, engine::reflect::ReadContext& ctx) {
  const auto* type = registry.Get<BulletData>();
  if (!type) ctx.Fail("BulletData is not registered");
  if (!json.is_object()) ctx.Fail("expected an object of BulletData");
  // A working copy, because keys handled by hand are erased before the registry reads the rest.
  nlohmann::ordered_json plain = json;
  TakeHookLists<BulletData>(
      plain, record, {{"OnCreate", &BulletData::OnCreate}, {"OnRemove", &BulletData::OnRemove}, {"OnHit", &BulletData::OnHit}},
      modules, ctx);
  if (auto it = plain.find("bulletTween"); it != plain.end()) {
    engine::reflect::ReadContext::Scope scope(ctx, "bulletTween");
    record.bulletTween = BulletTween::Read(*it, registry, ctx);
    plain.erase(it);
  }
  registry.ReadFields(*type, &record, plain, ctx);
  CheckPrefab(record.prefab, kTemplateFolder, assets, ctx);
  {
    engine::reflect::ReadContext::Scope scope(ctx, "bulletTween");
    // Tested after all reading, so that an absent key and a strategy that read as null fail alike.
    if (!record.bulletTween) ctx.Fail("a bullet needs a movement strategy");
  }
  {
    engine::reflect::ReadContext::Scope scope(ctx, "damageRatio");
    record.damageRatioExpression = CompiledExpression::Compile(record.damageRatio, ctx);
  }
  engine::reflect::ReadContext::Scope scope(ctx, "duration");
  // Kept in the record beside its source text; BulletInfo evaluates it once for each spawn.
  record.durationExpression = CompiledExpression::Compile(record.duration, ctx);
}

void BulletManager::Start() { LoadShotRecords<BulletData>(world(), kDataKind, "Bullet", BulletDatasList, &ReadBulletData); }

engine::GameObject* BulletManager::CreateBullet(engine::GameObject* creator, std::shared_ptr<const BulletData> bulletData,
                                                engine::Vec3 position, engine::Vec2 direction, engine::GameObject* target,
                                                float accumulation) {
  if (!bulletData) {
    engine::LogWarning("[Bullet] no bullet record: nothing spawned");
    return nullptr;
  }
  BulletManager* m = instance();
  const auto shot = TakeShotObject<BulletHandler>(creator, bulletData->id, kTemplateFolder, bulletData->prefab,
                                                  m ? &m->templatePath_ : nullptr, "Bullet");
  // Must precede the first use of `creator` below, as the creator may be gone.
  if (!shot.object) return nullptr;
  // `bulletData` is moved from here on, so the record is reached through `info`.
  BulletInfo info(std::move(bulletData), creator->handle());
  info.bulletMovement.direction = direction;
  info.bulletMovement.curSpeed = info.bulletData->moveSpeed;
  info.bulletMovement.followingTarget = target ? target->handle() : engine::Handle<engine::GameObject>();
  info.bulletMovement.accumulation = accumulation;

  // Taken before `bulletInfo` is replaced below, while the last life's storage is still there to
  // reuse.
  info.bulletHits = shot.handler->TakeHitStorage();
  engine::GameObject* bullet = shot.object;
  bullet->SetPosition(position);
  shot.handler->bulletInfo = std::move(info);
  shot.entity->factionsType = shot.owner->factionsType;
  if (auto* outline = bullet->TryGet<EffectSpriteOutline>()) {
    // Switched off first, since a pooled bullet may still wear its last shooter's outline and this
    // creator may have none.
    outline->outline = false;
    if (const auto* source = creator->TryGet<EffectSpriteOutline>()) {
      outline->color = source->color;
      outline->outline = source->outline;
    }
  }
  // Comes last because it runs hooks and shows the bullet to others, which need the record,
  // position, faction and outline in place.
  shot.handler->Initialize();
  return bullet;
}

}  // namespace game
