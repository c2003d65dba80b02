/*
 * Builds tweens that read and write one property of a UI component. Each public function supplies
 * a getter and a setter, and FloatOf, Vec2Of or ColorOf wraps them in closures that look the
 * target up through a handle at each call. The closures hold no reference to the target, so a
 * tween may outlive it: reads then give a default value and writes do nothing.
 */
#include "engine/ui/ui_tween.h"

#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

// A float of a component read and written through its handle; a dead handle reads `get` of
// nothing as 0 and writes nothing.
template <class T, class Get, class Set>
Tween FloatOf(const T& target, Get get, Set set, float to, float duration) {
  // Taken from a const target, yet the handle gives write access, which is why the callers can
  // accept const references.
  const Handle<T> h = target.template HandleAs<T>();
  return Tween::Float([h, get] { const T* t = h.Get(); return t ? get(*t) : 0.0f; },
                      [h, set](float v) { if (T* t = h.Get()) set(*t, v); }, to, duration);
}

// The same handle scheme for a two-part value; a dead target reads as Vec2{}.
template <class T, class Get, class Set>
Tween Vec2Of(const T& target, Get get, Set set, Vec2 to, float duration) {
  const Handle<T> h = target.template HandleAs<T>();
  return Tween::Vector2([h, get] { const T* t = h.Get(); return t ? get(*t) : Vec2{}; },
                        [h, set](Vec2 v) { if (T* t = h.Get()) set(*t, v); }, to, duration);
}

// As above for colours, with Color{} read from a dead target.
template <class T, class Get, class Set>
Tween ColorOf(const T& target, Get get, Set set, Color to, float duration) {
  const Handle<T> h = target.template HandleAs<T>();
  return Tween::Colour([h, get] { const T* t = h.Get(); return t ? get(*t) : Color{}; },
                       [h, set](Color v) { if (T* t = h.Get()) set(*t, v); }, to, duration);
}

}  // namespace

Tween UiTween::AnchorX(const RectTransform& target, float to, float duration) {
  // The setter reads y again at every write, so an AnchorX and an AnchorY tween can run on one
  // node together without undoing each other.
  return FloatOf(
      target, [](const RectTransform& r) { return r.anchoredPosition().x; },
      [](RectTransform& r, float v) { r.SetAnchoredPosition({v, r.anchoredPosition().y}); }, to, duration);
}

Tween UiTween::AnchorY(const RectTransform& target, float to, float duration) {
  return FloatOf(
      target, [](const RectTransform& r) { return r.anchoredPosition().y; },
      [](RectTransform& r, float v) { r.SetAnchoredPosition({r.anchoredPosition().x, v}); }, to, duration);
}

Tween UiTween::AnchorPosition(const RectTransform& target, Vec2 to, float duration) {
  return Vec2Of(
      target, [](const RectTransform& r) { return r.anchoredPosition(); },
      [](RectTransform& r, Vec2 v) { r.SetAnchoredPosition(v); }, to, duration);
}

Tween UiTween::Size(const RectTransform& target, Vec2 to, float duration) {
  return Vec2Of(
      target, [](const RectTransform& r) { return r.size(); }, [](RectTransform& r, Vec2 v) { r.SetSize(v); }, to,
      duration);
}

Tween UiTween::ImageColor(const Image& target, Color to, float duration) {
  return ColorOf(
      target, [](const Image& i) { return i.color(); }, [](Image& i, Color c) { i.SetColor(c); }, to, duration);
}

Tween UiTween::ImageAlpha(const Image& target, float to, float duration) {
  return FloatOf(
      target, [](const Image& i) { return i.color().a; },
      [](Image& i, float a) {
        // Starts from the current colour each time, so changes made to red, green and blue while
        // the fade runs are kept.
        Color c = i.color();
        c.a = a;
        i.SetColor(c);
      },
      to, duration);
}

Tween UiTween::LabelColor(const Label& target, Color to, float duration) {
  // A label's colour is a plain field and is assigned directly, where an image goes through
  // SetColor.
  return ColorOf(
      target, [](const Label& l) { return l.color; }, [](Label& l, Color c) { l.color = c; }, to, duration);
}

Tween UiTween::LabelAlpha(const Label& target, float to, float duration) {
  return FloatOf(
      target, [](const Label& l) { return l.color.a; }, [](Label& l, float a) { l.color.a = a; }, to, duration);
}

Tween UiTween::FillAmount(const Image& target, float to, float duration) {
  return FloatOf(
      target, [](const Image& i) { return i.fillAmount(); }, [](Image& i, float v) { i.SetFillAmount(v); }, to,
      duration);
}

}  // namespace engine::ui
