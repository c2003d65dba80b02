#pragma once
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine::ui {

class Image;
class Label;
class RectTransform;

/// Tweens of canvas UI fields, for TweenService sequences like the engine's own helpers. Each
/// holds a handle to its target: a destroyed target is left alone and the sequence runs on.
/// The layout follows a moved or resized node at the next frame's layout.
struct UiTween {
  static Tween AnchorX(const RectTransform& target, float to, float duration);
  static Tween AnchorY(const RectTransform& target, float to, float duration);
  static Tween AnchorPosition(const RectTransform& target, Vec2 to, float duration);
  /// The size added to the span between the anchors.
  static Tween Size(const RectTransform& target, Vec2 to, float duration);
  static Tween ImageColor(const Image& target, Color to, float duration);
  static Tween ImageAlpha(const Image& target, float to, float duration);
  static Tween LabelColor(const Label& target, Color to, float duration);
  static Tween LabelAlpha(const Label& target, float to, float duration);
  /// A filled image's fill amount (clamped to 0..1 as it is written).
  static Tween FillAmount(const Image& target, float to, float duration);
};

}  // namespace engine::ui
