#pragma once
#include <string>

#include "engine/core/component.h"

namespace game {

/// A pooled damage number. Its rise-and-fade completes at once until the canvas UI draws it:
/// it is filled, then goes back to the local pool.
class UIDamageInfo : public engine::Component {
 public:
  /// The rich text shown.
  std::string text;
  int fontSize = 72;
  /// Red outline for a critical hit, dark otherwise.
  bool redOutline = false;
  /// The sideways offset drawn in [-0.75, 0.75].
  float offsetX = 0;

  /// Fills the number: the amount truncated toward zero inside a colour tag; "Inval" for a
  /// whole number of 0, empty when negative, "Kill" from 1e8 on.
  void SetUIDamageInfo(float damage, bool isCrit, const std::string& color);
};

}  // namespace game
