#pragma once
#include <string>

#include "engine/net/value.h"
#include "game/combat/recovery_info.h"
#include "game/core/manager_instances.h"

namespace game {

/// Routes heals to the target's owner and applies them there. Holds no state: the operations
/// are static and work without a bound instance.
///
/// A heal on an entity owned by another client goes to all clients as "SyncSubmitRecovery" on
/// the target's view, and only its owner applies it.
class RecoveryManager : public BoundManager<RecoveryManager> {
 public:
  static constexpr const char* kHpColor = "#b4ee00";
  static constexpr const char* kShieldColor = "#31B0E5";
  static constexpr const char* kTempHpColor = "#F2C026";

  /// Applies the heal here when this client owns the target, else sends it to the owner.
  static void OnRecovery(const RecoveryInfo& info);
  /// Applies a heal on the target's owner: the health part raised by the healing percent, one
  /// number per kind restored by 1 or more, health above the maximum turned into temporary
  /// health under `excessRecover`. Nothing is clamped here (the next physics step does it). An
  /// amount that is not finite or is negative, also after the healing percent, applies as 0.
  /// An inactive, gone or foreign target changes nothing.
  static void SubmitRecovery(RecoveryInfo info);

  /// The map that "SyncSubmitRecovery" carries: "hitPointX", "hitPointY", "hpRecovery",
  /// "shieldRecovery", "tempHpRecovery".
  static engine::net::ValueMap RecoveryMessage(const RecoveryInfo& info);
  /// Reads a received map into `info` (whose ends and flag the caller sets). Missing keys read
  /// 0; a value that is not a float, or a position that is not finite, fails with `error` set.
  static bool ReadRecoveryMessage(const engine::net::ValueMap& map, RecoveryInfo& info, std::string& error);
};

}  // namespace game
