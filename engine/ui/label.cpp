/*
 * Turns a component's string, font size, colour, anchor and outline into a text style that serves
 * both measuring and drawing. Shown() supplies the string and Style() the settings, so a height
 * measured at the rect's width comes from the same input that Draw submits. The measuring methods
 * find the renderer through the world's render service and answer 0, or an empty list, without
 * one, while Draw is handed its renderer. No measurement is kept here, so asking again does the
 * work again.
 */
#include "engine/ui/label.h"

#include <utf8.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/render/color.h"
#include "engine/render/render_service.h"
#include "engine/render/rich_text.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void Label::SetText(std::string text) {
  if (text != text_) text_ = std::move(text);
}

// The view points into text_ or escaped_, so it must be used before the text is set again and,
// with rich text off, before the next call, which rewrites escaped_. That write happens in a const
// method, so two threads must not measure or draw one label at once.
std::string_view Label::Shown() const {
  if (richText_) return text_;
  escaped_ = render::EscapeRichText(text_);
  return escaped_;
}

render::TextStyle Label::Style(float wrapWidth) const {
  render::TextStyle style;
  style.fontSize = fontSize;
  style.color = render::ToColor8(color);
  // TextAnchor runs row by row with three columns: MiddleRight is 5, so 5 % 3 = 2 picks right and
  // 5 / 3 = 1 picks middle. Reordering the enum would break this, the same sums in Draw and those
  // in LayoutGroup.
  const int column = static_cast<int>(alignment) % 3;
  const int row = static_cast<int>(alignment) / 3;
  style.align = column == 0 ? render::TextAlign::Left : column == 1 ? render::TextAlign::Center : render::TextAlign::Right;
  style.verticalAlign = row == 0   ? render::TextVerticalAlign::Top
                        : row == 1 ? render::TextVerticalAlign::Middle
                                   : render::TextVerticalAlign::Bottom;
  // A small positive width would round to 0, which means no wrapping, so it is held at 1: 0.3
  // gives 1 and 120.6 gives 121.
  style.wrapWidth = wrapWidth > 0 ? std::max(1, static_cast<int>(std::lround(wrapWidth))) : 0;
  style.outlineWidth = outline.outlineWidth;
  style.outlineColor = render::ToColor8(outline.outlineColor);
  style.lineSpacing = lineSpacing;
  return style;
}

render::Renderer* Label::FindRenderer() const {
  auto* service = world().FindService<render::RenderService>();
  return service ? &service->renderer() : nullptr;
}

float Label::preferredWidth() const {
  render::Renderer* renderer = FindRenderer();
  if (!renderer || !renderer->fonts().available() || text_.empty()) return 0;
  int widest = 0;
  std::string piece;
  for (const render::TextLine& line : renderer->text().Layout(Shown(), Style(0))) {
    piece.clear();
    // A line comes as runs, so they are joined before measuring; the width is then that of the
    // whole line, not a sum of separately measured parts.
    for (const auto& run : line) piece += run.text;
    widest = std::max(widest, renderer->fonts().Measure(piece, fontSize));
  }
  // The outline widens both sides: a widest line of 100 with an outline of 2 gives 104. A negative
  // outline counts as 0.
  return static_cast<float>(widest + 2 * std::max(outline.outlineWidth, 0));
}

float Label::preferredHeight(float width) const {
  render::Renderer* renderer = FindRenderer();
  if (!renderer || text_.empty()) return 0;
  // With wrap off the caller's width is ignored. The height is lines times line height, so three
  // lines of 40 give 120.
  const render::TextStyle style = Style(wrap ? width : 0);
  const std::size_t lines = renderer->text().Layout(Shown(), style).size();
  return static_cast<float>(lines) * static_cast<float>(renderer->text().LineHeight(style));
}

float Label::TextWidth(std::string_view plain) const {
  render::Renderer* renderer = FindRenderer();
  if (!renderer || plain.empty()) return 0;
  // Bad byte sequences are swapped for the replacement character first; only such text pays for
  // the copy.
  if (!utf8::is_valid(plain.begin(), plain.end())) {
    return static_cast<float>(renderer->fonts().Measure(utf8::replace_invalid(std::string(plain)), fontSize));
  }
  return static_cast<float>(renderer->fonts().Measure(plain, fontSize));
}

void Label::CaretOffsets(std::u32string_view chars, std::vector<float>& offsets) const {
  // Cleared before the early return, so a reused vector never keeps old offsets. Empty `chars`
  // still yields the single offset 0, unlike a missing font.
  offsets.clear();
  render::Renderer* renderer = FindRenderer();
  if (!renderer || !renderer->fonts().available()) return;
  offsets.reserve(chars.size() + 1);
  int x = 0;
  offsets.push_back(0);
  for (const char32_t c : chars) {
    x += renderer->fonts().Advance(c, fontSize);
    offsets.push_back(static_cast<float>(x));
  }
}

bool Label::HitTest(Vec2 screen, const render::Camera* camera) const {
  const RectTransform* rt = gameObject().TryGet<RectTransform>();
  return rt && rt->ContainsScreenPoint(screen, camera);
}

void Label::Draw(render::Renderer& renderer, const render::MeshDrawParams& params) {
  const RectTransform* rt = gameObject().TryGet<RectTransform>();
  if (!rt || text_.empty()) return;
  const render::Rect r = rt->rect();
  const render::TextStyle style = Style(wrap ? r.w : 0);
  const int column = static_cast<int>(alignment) % 3;
  const int row = static_cast<int>(alignment) / 3;
  // The point on the rect that the style's alignment refers to. Y grows upward, so rows are taken
  // off the top edge: a rect at (-50, -20) of 100 by 40 with LowerCenter gives (0, -20), the
  // middle of its bottom edge.
  const Vec2 local{r.x + r.w * static_cast<float>(column) / 2, r.y + r.h - r.h * static_cast<float>(row) / 2};
  const GameObject& self = gameObject();
  const Vec3 scale = self.LossyScale();
  render::TextDrawParams p;
  p.position = self.TransformPoint(local);
  p.space = params.space;
  p.scale = {scale.x, scale.y};
  p.sortingLayer = params.sortingLayer;
  p.orderInLayer = params.orderInLayer;
  renderer.DrawText(Shown(), style, p);
}

void Label::Register(reflect::Registry& registry) {
  registry.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                           {"UpperCenter", TextAnchor::UpperCenter},
                                           {"UpperRight", TextAnchor::UpperRight},
                                           {"MiddleLeft", TextAnchor::MiddleLeft},
                                           {"MiddleCenter", TextAnchor::MiddleCenter},
                                           {"MiddleRight", TextAnchor::MiddleRight},
                                           {"LowerLeft", TextAnchor::LowerLeft},
                                           {"LowerCenter", TextAnchor::LowerCenter},
                                           {"LowerRight", TextAnchor::LowerRight}});
  registry.Component<Label>("Label")
      .Field("text", &Label::text_)
      .Field("richText", &Label::richText_)
      .Field("fontSize", &Label::fontSize)
      .Field("color", &Label::color)
      .Field("alignment", &Label::alignment)
      .Field("wrap", &Label::wrap)
      .Field("lineSpacing", &Label::lineSpacing)
      .Field("outline", &Label::outline)
      .Field("hitTarget", &Label::hitTarget);
}

}  // namespace engine::ui
