#include "game/combat/damage_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/combat/buff_handler.h"
#include "game/combat/damage_action_batch.h"
#include "game/combat/damage_formula.h"
#include "game/combat/damage_message.h"
#include "game/combat/entity.h"
#include "game/combat/entity_ref.h"

namespace game {

namespace {

// The object's view when there is a room to reach it through, and (with `elsewhere`) only when
// another client owns it.
engine::net::NetworkView* RoomView(engine::GameObject& object, bool elsewhere) {
  auto* view = object.TryGet<engine::net::NetworkView>();
  auto* service = engine::net::NetworkService::Current();
  return view && view->viewId() != 0 && (!elsewhere || !view->isMine()) && service && service->client().InRoom() ? view
                                                                                                              : nullptr;
}

bool Offline() {
  const auto* service = engine::net::NetworkService::Current();
  return service && service->client().IsOfflineMode();
}

engine::net::NetworkView* RemoteView(engine::GameObject& object) { return RoomView(object, true); }

// The attacker's buff hooks and entity, when the attacker still exists.
struct Attacker {
  engine::GameObject* object = nullptr;
  Entity* entity = nullptr;
  BuffHandler* buffs = nullptr;

  explicit Attacker(engine::Handle<engine::GameObject> h) : object(h.Get()) {
    if (!object) return;
    entity = object->TryGet<Entity>();
    buffs = object->TryGet<BuffHandler>();
  }
  // The attacker's own hook runs on its owner, here or by remote call on the attacker's view
  // (an attacker owned elsewhere gets the frame's together, from DamageActionBatch); the entity
  // there marks itself in combat. With `alwaysByCall` it goes by call also when the
  // attacker is owned here, so its modules see a rebuilt copy of the record and cannot change
  // the hit being applied; without a view, offline or without a room the copy is made here as
  // the call's receiver would make it.
  void RunHook(BuffHook hook, DamageInfo& info, bool alwaysByCall = false) {
    if (!buffs) return;
    const bool remote = entity && !entity->IsMine();
    if (remote || alwaysByCall) {
      auto* view = RoomView(*object, remote);
      if (view && remote) {
        DamageActionBatch::Of(view->world()).Queue(
            view->viewId(), {EntityRefOf(info.target), static_cast<std::int32_t>(hook), WriteDamageMessage(info)});
      } else if (view && !Offline()) {
        DamageMessage m = WriteDamageMessage(info);
        view->RPC("SyncSubmitDamageAction", engine::net::CallTarget::All, EntityRefOf(info.target),
                  static_cast<std::int32_t>(hook), std::move(m.numbers), m.flags, std::move(m.color));
      } else if (!remote) {
        DamageInfo copy = DamageMessageCopy(info, object->handle(), info.target);
        RunHere(hook, copy);
      }
      return;
    }
    RunHere(hook, info);
  }
  void RunHere(BuffHook hook, DamageInfo& info) {
    if (entity) entity->OnComBatStatus();
    buffs->RunHook(hook, &info);
  }
};

}  // namespace

DamageInfo& DamageManager::OperationalDamage(DamageInfo& info) {
  engine::GameObject* target = info.target.Get();
  Entity* t = target ? target->TryGet<Entity>() : nullptr;
  engine::World* world = engine::World::Current();
  if (!t || !world) return info;
  engine::GameObject* creator = info.creator.Get();
  const Entity* a = creator ? creator->TryGet<Entity>() : nullptr;
  const EntityStats none;
  engine::Random& random = world->random();
  ComputeDamage(info, a ? a->groupStats.entityStats : none, t->groupStats.entityStats, t->groupStats.currentStats,
                [&random] { return random.Range(0.0f, 100.0f); });
  return info;
}

void DamageManager::OnDamage(const DamageInfo& info, bool isQueue) {
  if (engine::GameObject* target = info.target.Get()) {
    const Entity* entity = target->TryGet<Entity>();
    if (entity && !entity->IsMine()) {
      // Only the target's owner applies the hit; every client hears it and the others drop it.
      if (auto* view = RemoteView(*target)) {
        DamageMessage m = WriteDamageMessage(info, isQueue);
        view->RPC("SyncSubmitDamage", engine::net::CallTarget::All, EntityRefOf(info.creator), std::move(m.numbers),
                  m.flags, std::move(m.color));
      }
      return;
    }
  }
  if (isQueue) damageInfoQueue_.push_back(info);
  else SubmitDamage(info);
}

void DamageManager::Update() {
  if (queueHead_ == damageInfoQueue_.size()) {
    damageInfoQueue_.clear();
    queueHead_ = 0;
    queueBudget_ = 0;
    return;
  }
  if (queueHead_ * 2 > damageInfoQueue_.size()) {
    damageInfoQueue_.erase(damageInfoQueue_.begin(), damageInfoQueue_.begin() + static_cast<std::ptrdiff_t>(queueHead_));
    queueHead_ = 0;
  }
  const float dt = world().time().deltaTime;
  queueBudget_ += dt * kQueuedHitsPerSecond;
  const int paced = std::max(1, static_cast<int>(std::floor(queueBudget_)));
  queueBudget_ = std::max(0.0f, queueBudget_ - static_cast<float>(paced));
  const std::size_t waiting = damageInfoQueue_.size() - queueHead_;
  const auto backlogShare = static_cast<int>(std::ceil(static_cast<float>(waiting) * dt / kQueueBacklogSeconds));
  int count = std::max(paced, backlogShare);
  // A hit applied here may queue more: the list may grow (and move) during SubmitDamage.
  while (count-- > 0 && queueHead_ < damageInfoQueue_.size()) {
    DamageInfo info = std::move(damageInfoQueue_[queueHead_++]);
    SubmitDamage(std::move(info));
  }
}

void DamageManager::SubmitDamage(DamageInfo info) {
  engine::GameObject* target = info.target.Get();
  if (!target || !target->activeInHierarchy()) return;
  Entity* victim = target->TryGet<Entity>();
  if (!victim) return;
  Attacker attacker(info.creator);
  const bool lands = info.IsOnDamage();
  if (lands) attacker.RunHook(BuffHook::OnHit, info);

  BuffHandler* targetBuffs = target->TryGet<BuffHandler>();
  if (!targetBuffs) return;
  if (!lands) {
    victim->isCanBeKill(info, true);
    return;
  }
  targetBuffs->RunHook(BuffHook::OnBeHurt, &info);
  victim->OnComBatStatus();
  if (info.IsCrit()) attacker.RunHook(BuffHook::OnCrit, info, true);
  if (!victim->isCanBeKill(info, true)) return;

  targetBuffs->RunHook(BuffHook::OnBeKill, &info);
  // Reads the boss flag before the death handling parks the entity.
  const bool isBoss = victim->groupStats.entityStats.isBoss > 0;
  if (!victim->isCanBeKill(info, false)) return;
  if (!isBoss) attacker.RunHook(BuffHook::OnKill, info);
}

}  // namespace game
