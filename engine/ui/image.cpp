/*
 * Turns a sprite and its settings into a mesh and submits it each time Draw is called. Setters
 * only mark the mesh dirty; Draw calls RebuildMesh, which resolves the texture and runs the
 * virtual BuildMesh when the mesh or the canvas layout is out of date. The cached mesh stays in
 * rect-local units, and Draw transforms a copy into output space, so moving the object needs no
 * rebuild. A blur material bypasses the mesh and draws the screen behind the image instead.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "engine/render/color.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
namespace {

// The mesh builders work in y-down pixels; a rect-local rect (y up) seen that way.
render::Rect YDown(const render::Rect& r) { return {r.x, -(r.y + r.h), r.w, r.h}; }

// Moves a y-down mesh into `out` with y pointing up again.
void AppendYUp(const render::Mesh& built, render::Mesh& out) {
  // The indices in `built` count from 0, so they are shifted past the vertices already in `out`:
  // with 4 there, 0, 1, 2 become 4, 5, 6.
  const int base = static_cast<int>(out.vertices.size());
  for (render::Vertex v : built.vertices) {
    v.position.y = -v.position.y;
    out.vertices.push_back(v);
  }
  for (int i : built.indices) out.indices.push_back(base + i);
}

}  // namespace

void Image::SetSprite(const render::Sprite& sprite) {
  sprite_ = sprite;
  meshDirty_ = true;
}
void Image::SetColor(Color color) {
  color_ = color;
  meshDirty_ = true;
}
void Image::SetTint(Color tint) {
  // Setting the same tint again, as a control may do repeatedly, costs no rebuild.
  if (tint == tint_) return;
  tint_ = tint;
  meshDirty_ = true;
}
void Image::SetType(ImageType type) {
  type_ = type;
  meshDirty_ = true;
}
void Image::SetKeepAspect(bool keep) {
  keepAspect_ = keep;
  meshDirty_ = true;
}
void Image::SetBorders(const render::SliceBorders& borders) {
  borders_ = borders;
  meshDirty_ = true;
}
void Image::SetFill(render::FillMethod method, render::FillOrigin origin, bool clockwise) {
  fillMethod_ = method;
  fillOrigin_ = origin;
  fillClockwise_ = clockwise;
  meshDirty_ = true;
}
void Image::SetFillAmount(float amount) {
  // NaN needs its own test because std::clamp compares with < and would return it unchanged.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  meshDirty_ = true;
}

// Multiplies in float and converts to 8 bits once at the end. Alphas of 1, 0.5 and 0.5 give 0.25.
render::Color Image::VertexColor() const {
  const Color& s = sprite_.color;
  return render::ToColor8({s.r * color_.r * tint_.r, s.g * color_.g * tint_.g, s.b * color_.b * tint_.b,
                           s.a * color_.a * tint_.a});
}

render::Rect Image::SpriteRect() const {
  const RectTransform* rt = gameObject().TryGet<RectTransform>();
  if (!rt) return {};
  render::Rect r = rt->rect();
  const bool picture = sprite_.shape == render::SpriteShape::Image;
  // An empty region stands for the whole texture. The texture size comes from ResolveTexture, so
  // that has to run before this method can measure such a sprite.
  const float pw = sprite_.region.w > 0 ? sprite_.region.w : static_cast<float>(textureWidth_);
  const float ph = sprite_.region.h > 0 ? sprite_.region.h : static_cast<float>(textureHeight_);
  if (keepAspect_ && picture && pw > 0 && ph > 0 && r.w > 0 && r.h > 0) {
    // The smaller ratio makes the picture fit both ways: 50 x 50 in a 200 x 100 rect gives min(4,
    // 2) = 2, so 100 x 100 with 50 units free on either side.
    const float scale = std::min(r.w / pw, r.h / ph);
    const float w = pw * scale, h = ph * scale;
    r = {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
  }
  return r;
}

render::Rect Image::UvRect() const {
  const render::Rect& g = sprite_.region;
  // Falls back to the full texture when there is no region or no known size, which also keeps the
  // divisions below from a zero divisor.
  if (textureWidth_ <= 0 || textureHeight_ <= 0 || g.w <= 0 || g.h <= 0) return {0, 0, 1, 1};
  const float w = static_cast<float>(textureWidth_), h = static_cast<float>(textureHeight_);
  // A region at (64, 0) of 32 x 32 in a 128 x 64 texture becomes {0.5, 0, 0.25, 0.5}.
  return {g.x / w, g.y / h, g.w / w, g.h / h};
}

void Image::ResolveTexture(render::Renderer* renderer) {
  texture_ = {};
  // The region's size stands in until a texture loads, and remains if there is no renderer or the
  // load fails. BuildMesh can then still measure a sprite that has a region.
  textureWidth_ = static_cast<int>(sprite_.region.w);
  textureHeight_ = static_cast<int>(sprite_.region.h);
  if (sprite_.shape != render::SpriteShape::Image || sprite_.image.empty() || !renderer) return;
  std::string error;
  if (const render::SpriteTexture* t = renderer->textures().Image(sprite_.image, error)) {
    texture_ = t->texture;
    textureWidth_ = t->width;
    textureHeight_ = t->height;
  } else {
    // Logged once per rebuild rather than per frame, since RebuildMesh clears the dirty flag even
    // after a failed load.
    LogWarning("ui: image {} of {}: {}", sprite_.image, gameObject().Path(), error);
  }
}

void Image::RebuildMesh(render::Renderer* renderer) {
  const RectTransform* rt = gameObject().TryGet<RectTransform>();
  const Canvas* c = rt ? rt->canvas() : nullptr;
  const std::uint64_t version = c ? c->layoutVersion() : 0;
  // meshDirty_ starts true, so the first call builds even when the layout version is still 0, as
  // it is without a canvas.
  if (!meshDirty_ && version == builtVersion_) return;
  // Must come before BuildMesh, which reads the texture size through SpriteRect and UvRect.
  ResolveTexture(renderer);
  mesh_.Clear();
  BuildMesh(mesh_);
  meshDirty_ = false;
  builtVersion_ = version;
}

void Image::BuildMesh(render::Mesh& mesh) {
  const render::Rect r = SpriteRect();
  const render::Rect d = YDown(r);
  const render::Color color = VertexColor();
  render::Mesh built;
  switch (sprite_.shape) {
    case render::SpriteShape::Circle:
      built = render::CircleFan({d.x + d.w / 2, d.y + d.h / 2}, std::min(d.w, d.h) / 2, 64, 1, color, color);
      for (render::Vertex& v : built.vertices) v.color = color;  // the fan whitens its centre
      break;
    case render::SpriteShape::Triangle: {
      // In y-down coordinates d.y + d.h is the bottom edge, so a and b are the bottom corners and
      // t is the middle of the top.
      const int a = built.Add({d.x, d.y + d.h}, color, {0, 1});
      const int b = built.Add({d.x + d.w, d.y + d.h}, color, {1, 1});
      const int t = built.Add({d.x + d.w / 2, d.y}, color, {0.5f, 0});
      built.Triangle(a, b, t);
      break;
    }
    case render::SpriteShape::Box:
    case render::SpriteShape::Image: {
      const render::Rect uv = UvRect();
      // The sprite's size in texture pixels, the unit of the borders: a 0.25 share of a 128 pixel
      // texture gives 32.
      const int pw = static_cast<int>(uv.w * static_cast<float>(textureWidth_));
      const int ph = static_cast<int>(uv.h * static_cast<float>(textureHeight_));
      // A sliced sprite of unknown size has nothing to measure its borders against and ends in the
      // plain quad of the last branch.
      if (type_ == ImageType::Sliced && pw > 0 && ph > 0) {
        built = render::NineSlice(d, pw, ph, borders_, color);
        // Remaps UVs from fractions of the sprite to fractions of the texture. With uv {0.5, 0,
        // 0.25, 0.5}, the corner (1, 1) becomes (0.75, 0.5).
        for (render::Vertex& v : built.vertices) v.uv = {uv.x + v.uv.x * uv.w, uv.y + v.uv.y * uv.h};
      } else if (type_ == ImageType::Filled) {
        built = render::FilledQuad(d, fillMethod_, fillOrigin_, fillAmount_, fillClockwise_, color, uv);
      } else {
        built = render::FilledQuad(d, render::FillMethod::Horizontal, render::FillOrigin::Left, 1, false, color, uv);
      }
      break;
    }
  }
  AppendYUp(built, mesh);
}

// Tests the node's full rect, not the drawn shape, so the margins left by keepAspect and the
// unfilled part of a filled image also count as hits.
bool Image::HitTest(Vec2 screen, const render::Camera* camera) const {
  const RectTransform* rt = gameObject().TryGet<RectTransform>();
  return rt && rt->ContainsScreenPoint(screen, camera);
}

render::Rect Image::ScreenBox(render::Renderer& renderer, bool screen, float screenHeight) const {
  const RectTransform* rt = gameObject().TryGet<RectTransform>();
  if (!rt) return {};
  float left = 0, top = 0, right = 0, bottom = 0;
  // The first corner seeds all four bounds; starting from 0 would stretch the box to the output's
  // origin. For a rotated rect the result is the upright box around it.
  bool first = true;
  for (const Vec2 corner : rt->WorldCorners()) {
    const Vec2 p = screen ? Vec2{corner.x, screenHeight - corner.y} : renderer.camera().WorldToTargetPoint(corner);
    left = first ? p.x : std::min(left, p.x);
    right = first ? p.x : std::max(right, p.x);
    top = first ? p.y : std::min(top, p.y);
    bottom = first ? p.y : std::max(bottom, p.y);
    first = false;
  }
  return {left, top, right - left, bottom - top};
}

void Image::Draw(render::Renderer& renderer, const render::MeshDrawParams& params, float screenHeight) {
  const bool screen = params.space == render::TextSpace::Screen;
  // Returns before RebuildMesh, so meshDirty_ keeps its value and a later switch back to None
  // still picks up changes made meanwhile.
  if (material != ImageMaterial::None) {
    const render::Rect box = ScreenBox(renderer, screen, screenHeight);
    const bool full = material == ImageMaterial::BackdropBlurFullScreen;
    if (!full && (box.w <= 0 || box.h <= 0)) return;
    // A null box asks for the full screen. The blend uses color_.a alone; the sprite's colour and
    // the tint take no part.
    renderer.DrawBackdropBlur(full ? nullptr : &box, color_.a, blurStrength, params.sortingLayer, params.orderInLayer);
    return;
  }
  RebuildMesh(&renderer);
  if (mesh_.indices.empty()) return;
  const GameObject& self = gameObject();
  // mesh_ must stay in local units because later draws reuse it; transforming it in place would
  // apply the transform again on each draw.
  placed_.vertices.assign(mesh_.vertices.begin(), mesh_.vertices.end());
  placed_.indices.assign(mesh_.indices.begin(), mesh_.indices.end());
  for (render::Vertex& v : placed_.vertices) {
    const Vec2 w = self.TransformPoint(v.position);
    // A screen canvas has y up from the bottom, so y 100 on a 1080 high screen becomes 980. World
    // canvases keep their world coordinates.
    v.position = screen ? Vec2{w.x, screenHeight - w.y} : w;
  }
  renderer.DrawMesh(placed_, texture_, params);
}

void Image::Register(reflect::Registry& registry) {
  // FillMethod stands for the whole group: if it is already registered, FillOrigin and
  // SliceBorders are skipped too, so code that registers it elsewhere must add all three.
  if (!registry.Get<render::FillMethod>()) {
    registry.Enum<render::FillMethod>("FillMethod", {{"Horizontal", render::FillMethod::Horizontal},
                                                     {"Vertical", render::FillMethod::Vertical},
                                                     {"Radial360", render::FillMethod::Radial360}});
    registry.Enum<render::FillOrigin>("FillOrigin", {{"Left", render::FillOrigin::Left},
                                                     {"Right", render::FillOrigin::Right},
                                                     {"Bottom", render::FillOrigin::Bottom},
                                                     {"Top", render::FillOrigin::Top}});
    registry.Record<render::SliceBorders>("SliceBorders")
        .Field("left", &render::SliceBorders::left)
        .Field("right", &render::SliceBorders::right)
        .Field("top", &render::SliceBorders::top)
        .Field("bottom", &render::SliceBorders::bottom);
  }
  registry.Enum<ImageMaterial>("ImageMaterial", {{"None", ImageMaterial::None},
                                                 {"BackdropBlur", ImageMaterial::BackdropBlur},
                                                 {"BackdropBlurFullScreen", ImageMaterial::BackdropBlurFullScreen}});
  registry.Enum<ImageType>("ImageType",
                           {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
  // The fields bind to the members, not the setters, so a write through one does not itself set
  // meshDirty_; after the first build such a change needs MarkMeshDirty to show.
  registry.Component<Image>("Image")
      .Field("sprite", &Image::sprite_)
      .Field("color", &Image::color_)
      .Field("type", &Image::type_)
      .Field("keepAspect", &Image::keepAspect_)
      .Field("borders", &Image::borders_)
      .Field("fillMethod", &Image::fillMethod_)
      .Field("fillOrigin", &Image::fillOrigin_)
      .Field("fillClockwise", &Image::fillClockwise_)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("material", &Image::material)
      .Field("blurStrength", &Image::blurStrength)
      .Field("hitTarget", &Image::hitTarget);
}

}  // namespace engine::ui
