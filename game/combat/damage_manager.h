#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/text_material.h"
#include "game/combat/damage_info.h"
#include "game/core/manager_instances.h"

namespace game {

/// Routes hits to the target's owner and applies them there, in a fixed order of hooks:
/// the attacker's OnHit, the target's OnBeHurt, the attacker's OnCrit, the damage, the target's
/// OnBeKill and, on a confirmed kill of a non-boss, the attacker's OnKill. One per World, on an
/// object of the persistent scene.
///
/// A hit on an entity owned by another client goes to all clients as "SyncSubmitDamage" on the
/// target's view and only its owner applies it; an attacker's hooks owned elsewhere go as
/// "SyncSubmitDamageAction" on the attacker's view.
class DamageManager : public BoundManager<DamageManager> {
 public:
  /// Queued hits applied per second of game time; at least one per frame, so the queue drains
  /// at the same pace at a low frame rate instead of falling behind.
  static constexpr float kQueuedHitsPerSecond = 60.0f;
  /// Hits that come faster than that pace, as area hits on a crowd do, are applied fast enough
  /// that the queue holds about this many seconds of them: otherwise the queue, and the wait of
  /// every hit in it, would grow for as long as the fight lasts.
  static constexpr float kQueueBacklogSeconds = 0.5f;

  /// The damage formula on a record whose target has an Entity, with this World's general
  /// random source; a record whose attacker is gone is computed with empty attacker stats.
  static DamageInfo& OperationalDamage(DamageInfo& info);

  /// Hands a computed hit to the target's owner: here, queued with `isQueue` or applied at once;
  /// elsewhere, by remote call.
  void OnDamage(const DamageInfo& info, bool isQueue);
  /// Applies a hit on the target's owner. Both ends are re-checked here: an inactive or destroyed
  /// target drops the hit; without a creator the hit applies and only the attacker's hooks, the
  /// run sheet and threat are skipped.
  void SubmitDamage(DamageInfo info);

  /// The queued hits, the next first.
  std::span<const DamageInfo> GetDamageInfoQueue() const {
    return std::span<const DamageInfo>(damageInfoQueue_).subspan(queueHead_);
  }

  /// Outline of ordinary damage numbers: dark, 2 pixels.
  engine::render::TextMaterial outlineBack{2, {0.08f, 0.08f, 0.1f, 1}};
  /// Outline of critical damage numbers: deep red, 2 pixels.
  engine::render::TextMaterial outlineRed{2, {0.55f, 0.05f, 0.05f, 1}};
  const engine::render::TextMaterial& GetOutlineBack() const { return outlineBack; }
  const engine::render::TextMaterial& GetOutlineRed() const { return outlineRed; }

  void Update() override;

 private:
  // A queue that keeps its storage: the hits from `queueHead_` on wait, the ones before it are
  // spent. The spent part is dropped once it is the larger half, so the storage stays within
  // twice the most hits ever waiting.
  std::vector<DamageInfo> damageInfoQueue_;
  std::size_t queueHead_ = 0;
  float queueBudget_ = 0;
};

}  // namespace game
