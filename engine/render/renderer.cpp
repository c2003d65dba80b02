/*
 * Queues a frame's draw calls as items with sort keys, then sorts them and replays them to the
 * backend in one go. The draw methods do their placing, culling and colouring when called, so the
 * camera has to be set before them. Flush does the replay for both the window (EndFrame) and a
 * texture (EndTargetPass). The two share one queue, and a target pass empties it when it starts
 * and when it ends, so passes belong after BeginFrame and before the window's own draws. Blurs and
 * shock waves read back what lies under them, so a frame holding one is built in frameTarget_ and
 * copied out at the end.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/render/distortion.h"

namespace engine::render {

namespace {

// The centre stays put: {10, 10, 20, 20} grown by 2 is {8, 8, 24, 24}.
Rect Grow(const Rect& r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// -32768..32767 to 0..65535, keeping the order.
std::uint64_t Biased16(int v) { return static_cast<std::uint64_t>(std::clamp(v, -32768, 32767) + 32768); }

// Rects that do not meet give a zero width or height, never a negative one, so callers test the
// size: {0, 0, 10, 10} with {20, 0, 5, 5} gives {20, 0, 0, 5}.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w);
  const float y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Counter-clockwise where y points up: (1, 0) turned by 90 is (0, 1). Where y points down the same
// call turns clockwise as seen, so such callers negate the angle.
Vec2 Turn(Vec2 v, float degrees) {
  const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

// textures_ and text_ are built from *backend_, and members initialise in declaration order, so
// the class must declare backend_ ahead of both.
Renderer::Renderer(std::unique_ptr<RenderBackend> backend, std::filesystem::path assetsRoot)
    : backend_(std::move(backend)),
      textures_(*backend_, std::move(assetsRoot)),
      text_(*backend_, fonts_) {}

// The body runs before any member is destroyed, so backend_ is still alive here. Targets that were
// never needed have an empty id and are skipped.
Renderer::~Renderer() {
  for (const TextureId t : {frameTarget_, grabTarget_, blurTargets_[0], blurTargets_[1], blurTargets_[2]}) {
    if (t) backend_->DestroyTexture(t);
  }
}

std::uint64_t Renderer::SortKey(TextSpace space, int layer, int order) {
  // space (1 bit) | layer (16 bits) | order (16 bits) | submission (31 bits): one integer
  // compare sorts the frame, and equal keys never happen, so the sort is stable by itself.
  const std::uint64_t s = space == TextSpace::Screen ? 1 : 0;
  // The bias lets an unsigned compare put negative layers first: layer -1 becomes 32767, layer 0
  // becomes 32768. Layers past the 16-bit range clamp to its end, so 40000 and 50000 tie and the
  // order decides.
  const std::uint64_t l = Biased16(layer);
  const std::uint64_t o = Biased16(order);
  // Each call uses up one sequence number, so of two items with the same space, layer and order
  // the later one is drawn on top.
  return (s << 63) | ((l & 0xFFFF) << 47) | ((o & 0xFFFF) << 31) | (sequence_++ & 0x7FFFFFFF);
}

// Clip index 0 stands for no clip, so clips_ restarts with one placeholder entry and real clips
// begin at 1. Items refer to clips, vertices and batches by index, which is why all these lists
// are emptied together.
void Renderer::ResetFrame() {
  items_.clear();
  batched_.clear();
  vertices_.clear();
  indices_.clear();
  clips_.assign(1, Rect{});
  clipStack_.clear();
  sequence_ = 0;
}

// The pixel size is read before anything is queued, because placing and culling depend on it. The
// draw counter restarts here and not in ResetFrame, so target passes within the frame add to it.
void Renderer::BeginFrame() {
  backend_->BeginFrame();
  camera_.SetPixelSize(backend_->width(), backend_->height());
  ResetFrame();
  drawnLastFrame_ = 0;
}

// Passes do not nest: a second one, or a target whose size the backend cannot give, returns false
// and leaves queue and camera untouched. On success whatever was queued before is dropped.
bool Renderer::BeginTargetPass(TextureId target, Vec2 position, float orthographicSize) {
  int w = 0;
  int h = 0;
  if (passTarget_ || !backend_->TextureSize(target, w, h)) return false;
  ResetFrame();
  savedCamera_ = camera_;
  camera_.position = position;
  camera_.orthographicSize = orthographicSize;
  camera_.SetPixelSize(w, h);
  passTarget_ = target;
  return true;
}

// Without an open pass this does nothing, so it may follow a failed BeginTargetPass. The last
// reset keeps the pass's items from being drawn again in the window.
void Renderer::EndTargetPass() {
  if (!passTarget_) return;
  Flush(passTarget_);
  backend_->SetRenderTarget({});
  passTarget_ = {};
  camera_ = savedCamera_;
  ResetFrame();
}

// Stamps the item with the clip in force now, since the stack will have changed by the time Flush
// runs. False means the clip is empty and nothing was queued; DrawMesh relies on that to skip
// storing its vertices.
bool Renderer::Submit(Item& item) {
  item.clip = clipStack_.empty() ? 0 : clipStack_.back();
  if (item.clip != 0 && (clips_[item.clip].w <= 0 || clips_[item.clip].h <= 0)) return false;
  items_.push_back(item);
  return true;
}

// A nested clip is cut to the one around it, so it can narrow the visible area but not widen it.
void Renderer::PushClip(const Rect& rect) {
  Rect clip = rect;
  if (!clipStack_.empty()) clip = Intersect(clips_[clipStack_.back()], rect);
  // The negated tests catch NaN as well as zero and negative sizes. The empty clip is still
  // pushed, so that every PushClip keeps its matching PopClip.
  if (!(clip.w > 0) || !(clip.h > 0)) clip = {0, 0, 0, 0};
  clips_.push_back(clip);
  clipStack_.push_back(static_cast<int>(clips_.size()) - 1);
}

// Takes the clip off the stack but leaves its rect in clips_, because queued items still point to
// it by index. A surplus call is ignored.
void Renderer::PopClip() {
  if (!clipStack_.empty()) clipStack_.pop_back();
}

// Tests a rect in output pixels, with touching edges counted as visible. A 100 by 20 rect has a
// reach of 50, so on the left it is culled once its right edge lies beyond -50.
bool Renderer::Visible(const Rect& t) const {
  // Generous for rotation: a rotated sprite stays inside its box grown by half a diagonal.
  const float reach = 0.5f * std::max(t.w, t.h);
  return t.x + t.w + reach >= 0 && t.y + t.h + reach >= 0 &&
         t.x - reach <= camera_.pixelWidth() && t.y - reach <= camera_.pixelHeight();
}

// Fills in the item's target, angle and flips, and crops its source for a partial fill. Kind and
// source must therefore be set before the call. False means nothing is filled or the rect is off
// the output.
bool Renderer::PlaceSprite(Vec2 size, const Sprite& sprite, const SpriteDrawParams& p, Item& item) const {
  const float fill = std::clamp(p.fillAmount, 0.0f, 1.0f);
  if (fill <= 0) return false;
  const float w = size.x * std::abs(p.scale.x);
  const float full = size.y * std::abs(p.scale.y);
  // Example: height 4, pivot in the middle and fill 0.5 give h = 2 and an offset of -(4 - 2) / 2 =
  // -1. The centre drops by 1, so the box spans -2 to 0 and its bottom stays at -2.
  const float h = full * fill;
  const bool mirrorX = p.scale.x < 0;
  const bool mirrorY = p.scale.y < 0;
  // The pivot sits at the position; the centre is offset from it, turned with the sprite. A
  // partial fill keeps the bottom edge where it was.
  const Vec2 offset{(0.5f - sprite.pivot.x) * w * (mirrorX ? -1.0f : 1.0f),
                    ((0.5f - sprite.pivot.y) * full - (full - h) * 0.5f) * (mirrorY ? -1.0f : 1.0f)};
  const Vec2 center = p.position + Turn(offset, p.rotation);
  const float ppu = p.screenSpace ? 1.0f : camera_.PixelsPerUnit();
  // Screen positions count up from the bottom edge while the target rect counts down from the top,
  // hence the subtraction.
  const Vec2 at = p.screenSpace ? Vec2{center.x, camera_.pixelHeight() - center.y} : camera_.WorldToTargetPoint(center);
  item.target = {at.x - w * ppu * 0.5f, at.y - h * ppu * 0.5f, w * ppu, h * ppu};
  // Rotation is counter-clockwise with y up; the target's y points down, so the sign turns over.
  item.angle = -p.rotation;
  // A negative scale and a flip flag on the same axis cancel out.
  item.flipX = p.flipX != mirrorX;
  item.flipY = p.flipY != mirrorY;
  if (fill < 1 && item.kind == Kind::Texture && item.hasSource) {
    // Texture rows run downward: the shown part is the source's lower rows.
    item.source.y += item.source.h * (1 - fill);
    // Must follow the shift of y, which needs the full height: a source with y 0 and height 64 at
    // fill 0.25 becomes y 48, height 16.
    item.source.h *= fill;
  }
  return Visible(item.target);
}

// A cheap test that loads no picture and queues nothing. True means the sprite might show and may
// still be culled later; screen sprites and pictures without a size of their own are passed
// without a check.
bool Renderer::MayShow(const Sprite& sprite, const SpriteDrawParams& p) const {
  if (p.screenSpace) return true;
  if (sprite.shape == SpriteShape::Image && (sprite.size.x <= 0 || sprite.size.y <= 0)) return true;  // sized by its picture
  const float w = sprite.size.x * std::abs(p.scale.x);
  const float h = sprite.size.y * std::abs(p.scale.y);
  // The drawn box's centre lies within (1/2 + pivot's distance from the middle) of a side from
  // the position, whatever the turn and fill, and Visible grows the box by half its longer
  // side: (w + h) times that, plus outline and border, bounds every pixel's reach.
  const float offCentre = std::max(std::abs(sprite.pivot.x - 0.5f), std::abs(sprite.pivot.y - 0.5f));
  const float ppu = camera_.PixelsPerUnit();
  // Example: a 2 by 1 sprite with a centred pivot and no border, at 100 pixels per unit, reaches
  // (2 + 1) * 1 * 100 = 300 pixels plus twice the outline.
  const float reach = ((w + h) * (1 + offCentre) + 2 * std::abs(sprite.borderWidth)) * ppu + 2 * kOutlinePixels;
  const Vec2 at = camera_.WorldToTargetPoint(p.position);
  return at.x + reach >= 0 && at.y + reach >= 0 && at.x - reach <= camera_.pixelWidth() &&
         at.y - reach <= camera_.pixelHeight();
}

void Renderer::DrawSprite(const Sprite& sprite, const SpriteDrawParams& p) {
  if (Item item{}; MakeSpriteItem(sprite, p, item)) Submit(item);
}

// Queues many copies as one entry, so the frame's sort handles one key. The first copy's layer and
// order place the whole batch, and inside it the copies are drawn in the order given. The clip is
// also taken once, for the batch.
void Renderer::DrawSpriteBatch(const Sprite& sprite, std::span<const SpriteDrawParams> copies) {
  if (copies.empty()) return;
  Item batch{};
  batch.kind = Kind::Batch;
  batch.batchBegin = static_cast<std::uint32_t>(batched_.size());
  for (const SpriteDrawParams& p : copies)
    if (Item item{}; MakeSpriteItem(sprite, p, item)) {
      // A tinted shape is drawn from a white texture coloured at draw time, so copies in different
      // colours can share one cached texture.
      item.tinted = item.kind == Kind::Shape;
      batched_.push_back(item);
    }
  // Copies that were culled or had no picture were not appended, so this can be less than
  // copies.size(), or zero.
  batch.batchCount = static_cast<std::uint32_t>(batched_.size()) - batch.batchBegin;
  if (batch.batchCount == 0) return;
  batch.sortKey = SortKey(TextSpace::World, copies.front().sortingLayer, copies.front().orderInLayer);
  Submit(batch);
}

// Builds a finished item without queueing it, so that single sprites and batches share the code. A
// texture in the parameters wins over the sprite's own picture or shape. False means there is
// nothing to draw.
bool Renderer::MakeSpriteItem(const Sprite& sprite, const SpriteDrawParams& p, Item& item) {
  Vec2 size = sprite.size;
  if (p.texture) {
    item.kind = Kind::Texture;
    item.texture = p.texture;
  } else if (sprite.shape == SpriteShape::Image) {
    std::string error;
    const SpriteTexture* t = textures_.Image(sprite.image, error);
    // Kept for TakeErrors; an error may come along with a usable texture, so the null test below
    // is separate.
    if (!error.empty()) errors_.push_back(error);
    if (!t) return false;
    item.kind = Kind::Texture;
    item.texture = t->texture;
    item.silhouette = t->silhouette;
    const bool whole = sprite.region.w <= 0 || sprite.region.h <= 0;
    // A partial fill crops the picture, which needs its whole rect as the source.
    item.hasSource = !whole || p.fillAmount < 1;
    item.source = whole ? Rect{0, 0, static_cast<float>(t->width), static_cast<float>(t->height)} : sprite.region;
    if (size.x <= 0 || size.y <= 0) {
      // A sprite without a size takes it from its pixels: 200 by 100 at 100 pixels per unit is 2
      // by 1. The lower bound keeps a zero pixelsPerUnit from dividing by zero.
      const float ppu = std::max(sprite.pixelsPerUnit, 1e-3f);
      size = whole ? Vec2{t->width / ppu, t->height / ppu}
                   : Vec2{sprite.region.w / ppu, sprite.region.h / ppu};
    }
  } else {
    item.kind = Kind::Shape;
    item.shape = sprite.shape;
  }
  if (!PlaceSprite(size, sprite, p, item)) return false;
  const bool picture = item.kind == Kind::Texture;
  const Color base = picture ? p.color : Multiply(ToColor8(sprite.color), p.color);
  const float flash = std::clamp(p.flashAmount, 0.0f, 1.0f);
  // A shape has one flat colour, which can be mixed towards white right here. A picture cannot be
  // whitened by a tint, so its flash amount is kept and Issue lays a white silhouette over it.
  item.flash = picture ? flash : 0;
  item.color = picture ? base : LerpRgb(base, Color::White(), flash);
  item.borderPixels = picture ? 0 : sprite.borderWidth * (p.screenSpace ? 1.0f : camera_.PixelsPerUnit());
  item.borderColor = LerpRgb(Multiply(ToColor8(sprite.borderColor), p.color), Color::White(), flash);
  item.outline = p.outline;
  item.outlineColor = p.outlineColor;
  // Taken last, so a culled sprite uses up no sequence number.
  item.sortKey = SortKey(p.screenSpace ? TextSpace::Screen : TextSpace::World, p.sortingLayer, p.orderInLayer);
  return true;
}

// Queues a distortion over the sprite's box. The box is kept upright, because the effect's grid is
// built from a plain rect with no angle.
void Renderer::DrawSpriteEffect(const Sprite& sprite, const SpriteDrawParams& p, const SpriteEffect& effect) {
  if (passTarget_) return;  // a camera pass draws the plain world, which the effects then bend
  Item item{};
  SpriteDrawParams upright = p;
  upright.rotation = 0;
  if (!PlaceSprite(sprite.size, sprite, upright, item)) return;
  if (effect.material == SpriteMaterial::ShockWave) {
    // Written as negated comparisons so that NaN is refused together with out-of-range values.
    if (!(effect.waveDistance >= 0) || !(effect.waveSize > 0)) return;
    item.kind = Kind::ShockWave;
    item.amount = effect.waveDistance;
    item.size = effect.waveSize;
  } else if (effect.material == SpriteMaterial::Collapse) {
    int w = 0;
    int h = 0;
    // A collapse of exactly 0 is accepted: Issue draws it as one plain copy.
    if (!(effect.collapse >= 0) || !backend_->TextureSize(effect.texture, w, h)) return;
    item.kind = Kind::Collapse;
    item.texture = effect.texture;
    item.amount = effect.collapse;
  } else {
    return;
  }
  item.sortKey = SortKey(TextSpace::World, p.sortingLayer, p.orderInLayer);
  Submit(item);
}

// False is kept for a faulty mesh, with the reason left in refusal_. An empty, clipped-out or
// skipped mesh gives true, since nothing is wrong with it.
bool Renderer::DrawMesh(const Mesh& mesh, TextureId texture, const MeshDrawParams& p) {
  if (const char* fault = CheckMesh(mesh); *fault) {
    refusal_ = fault;
    return false;
  }
  if (mesh.indices.empty() || (passTarget_ && p.space == TextSpace::Screen)) return true;
  Item item{};
  item.kind = Kind::Mesh;
  item.texture = texture;
  // The ranges are noted before the vertices are appended. Indices stay relative to the mesh's own
  // first vertex, because Issue passes a span that starts there: with first at 4, index 0 means
  // vertices_[4].
  item.first = static_cast<int>(vertices_.size());
  item.count = static_cast<int>(mesh.vertices.size());
  item.indexFirst = static_cast<int>(indices_.size());
  item.indexCount = static_cast<int>(mesh.indices.size());
  item.sortKey = SortKey(p.space, p.sortingLayer, p.orderInLayer);
  // Queued before the vertices are copied, so a mesh under an empty clip costs no transforms and
  // leaves no stray data.
  if (!Submit(item)) return true;
  for (Vertex v : mesh.vertices) {
    // Scaling comes before turning; the other way round, uneven scales would skew the mesh. Screen
    // meshes take their position with y down from the top, unlike DrawSprite and DrawText, which
    // measure it from the bottom.
    const Vec2 local{v.position.x * p.scale.x, v.position.y * p.scale.y};
    if (p.space == TextSpace::World) {
      v.position = camera_.WorldToTargetPoint(p.position + Turn(local, p.rotation));
    } else {
      // y points down on screen: turning by -rotation there is counter-clockwise as seen.
      v.position = p.position + Turn(local, -p.rotation);
    }
    vertices_.push_back(v);
  }
  indices_.insert(indices_.end(), mesh.indices.begin(), mesh.indices.end());
  return true;
}

// The target is already in output pixels with y down, so it is used unchanged. A source without
// width or height means the whole texture.
void Renderer::DrawScreenQuad(const ScreenQuad& q) {
  if (passTarget_ || !q.texture) return;
  Item item{};
  item.kind = Kind::Texture;
  item.texture = q.texture;
  item.hasSource = q.source.w > 0 && q.source.h > 0;
  item.source = q.source;
  item.target = q.target;
  item.angle = q.angle;
  item.flipX = q.flipX;
  item.flipY = q.flipY;
  item.color = q.tint;
  item.sortKey = SortKey(TextSpace::Screen, q.sortingLayer, q.orderInLayer);
  if (Visible(item.target)) Submit(item);
}

// A null rect blurs the whole output. The blur covers what sorts below it; anything sorted above
// stays sharp.
void Renderer::DrawBackdropBlur(const Rect* rect, float alpha, float strength, int sortingLayer, int orderInLayer) {
  if (passTarget_ || !(alpha > 0) || !(strength > 0)) return;
  Item item{};
  item.kind = Kind::Blur;
  item.target = rect ? *rect : Rect{0, 0, static_cast<float>(camera_.pixelWidth()), static_cast<float>(camera_.pixelHeight())};
  item.amount = std::min(alpha, 1.0f);
  // Becomes the number of blur passes in Blur, so it is a whole number from 1 to 8: a strength of
  // 0.2 still makes one pass.
  item.size = std::clamp(std::round(strength), 1.0f, 8.0f);
  item.sortKey = SortKey(TextSpace::Screen, sortingLayer, orderInLayer);
  Submit(item);
}

// Creates the texture on first use and keeps it afterwards, so a changed width or height takes
// effect only after ReleaseRenderTexture.
bool Renderer::MakeRenderTexture(RenderTexture& t) {
  if (t.texture) return true;
  t.texture = backend_->CreateRenderTarget(std::max(t.width, 0), std::max(t.height, 0));
  return static_cast<bool>(t.texture);
}

// Clearing the id makes a second call harmless and lets MakeRenderTexture create the texture anew.
void Renderer::ReleaseRenderTexture(RenderTexture& t) {
  if (t.texture) backend_->DestroyTexture(t.texture);
  t.texture = {};
}

// Runs at once instead of being queued, so it comes before the items still waiting for Flush.
// Source and target must differ, as a texture cannot be read while it is being drawn to.
bool Renderer::CopyInto(TextureId source, TextureId target) {
  int w = 0;
  int h = 0;
  int sw = 0;
  int sh = 0;
  if (source == target || !backend_->TextureSize(source, sw, sh) || !backend_->TextureSize(target, w, h)) return false;
  if (!backend_->SetRenderTarget(target)) return false;
  TextureDraw d;
  d.texture = source;
  d.target = {0, 0, static_cast<float>(w), static_cast<float>(h)};
  d.blend = false;
  backend_->DrawTexture(d);
  backend_->SetRenderTarget(passTarget_);
  // -1 matches no clip index, so the next UseClip is sure to reach the backend.
  appliedClip_ = -1;
  return true;
}

// Renders the text at the size it will be shown at rather than stretching a fixed size, which
// keeps it sharp. Font size 20 at a screen scale of 1.5 is rendered at 30, and a wrap width of 200
// becomes 300, so the lines break in the same proportion.
void Renderer::DrawText(std::string_view richText, const TextStyle& style, const TextDrawParams& p) {
  if (passTarget_ && p.space == TextSpace::Screen) return;
  const float unit = p.space == TextSpace::World ? camera_.PixelsPerUnit() : 1.0f;
  const float sy = std::abs(p.scale.y) * unit;
  if (sy <= 0 || !std::isfinite(sy)) return;
  TextStyle shown = style;
  shown.fontSize = static_cast<int>(std::lround(std::min(style.fontSize * sy, 512.0f)));
  if (shown.fontSize < 1) return;  // too small to read
  // At least 1, so that a tiny scale does not round the width down to 0, which the test here
  // treats as no wrapping.
  if (style.wrapWidth > 0) shown.wrapWidth = std::max(1, static_cast<int>(std::lround(style.wrapWidth * sy)));
  const RenderedText* rendered = text_.Render(richText, shown);
  if (!rendered || rendered->lines.empty()) return;
  Vec2 at;
  if (p.space == TextSpace::World) {
    at = camera_.WorldToTargetPoint(p.position);
  } else {
    at = {p.position.x, camera_.pixelHeight() - p.position.y};
  }
  // The lines are rendered at the shown height; only a different x scale stretches them.
  const float sx = std::abs(p.scale.y) > 0 ? std::abs(p.scale.x) / std::abs(p.scale.y) : 1.0f;
  // Only widths need the stretch: with scale {3, 2} the glyphs are already rendered twice as high,
  // and sx = 1.5 supplies the rest.
  const float blockW = rendered->width * sx;
  const float blockH = static_cast<float>(rendered->height);
  // The position names the block's left edge, middle or right edge. A block 100 wide at x 300
  // starts at 300, 250 or 200.
  float left = at.x;
  if (style.align == TextAlign::Center) left -= blockW / 2;
  if (style.align == TextAlign::Right) left -= blockW;
  float top = at.y;
  if (style.verticalAlign == TextVerticalAlign::Middle) top -= blockH / 2;
  if (style.verticalAlign == TextVerticalAlign::Bottom) top -= blockH;

  // A negative scale mirrors the block about the label's position, and each line with it.
  const bool mirrorX = p.scale.x < 0;
  const bool mirrorY = p.scale.y < 0;
  float y = top;
  for (const auto& line : rendered->lines) {
    const float lw = line.width * sx;
    const float lh = static_cast<float>(line.height);
    if (line.texture) {
      float x = left;
      // Lines are aligned a second time inside the block: one 60 wide in a centred block of 100
      // moves in by 20.
      if (style.align == TextAlign::Center) x += (blockW - lw) / 2;
      if (style.align == TextAlign::Right) x += blockW - lw;
      Item item{};
      item.kind = Kind::Texture;
      item.texture = line.texture;
      // Mirroring reflects the line's rect about the position: with at.x = 100, a line from 100 to
      // 130 ends up at 70 to 100. The flips below turn the glyphs themselves.
      item.target = {mirrorX ? 2 * at.x - x - lw : x, mirrorY ? 2 * at.y - y - lh : y, lw, lh};
      item.flipX = mirrorX;
      item.flipY = mirrorY;
      item.color = Color::White();
      item.sortKey = SortKey(p.space, p.sortingLayer, p.orderInLayer);
      if (Visible(item.target)) Submit(item);
    }
    // Outside the texture test, so an empty line still takes up its height.
    y += static_cast<float>(rendered->lineHeight);
  }
}

// Draws one filled shape centred on r. The turn is part of the cached texture, so no angle goes to
// the backend.
void Renderer::FillShape(const Item& item, const Rect& r, Color color) {
  if (color.a == 0 || r.w <= 0 || r.h <= 0) return;
  const int degrees = static_cast<int>(std::lround(item.angle));
  // Whole pixels and whole degrees, so that a cached texture is copied one to one.
  const int w = std::max(1, static_cast<int>(std::lround(r.w)));
  const int h = std::max(1, static_cast<int>(std::lround(r.h)));
  int texW = 0;
  int texH = 0;
  // A turned shape needs a larger bounding box than w by h; the target is placed around r's centre
  // with that larger size.
  TextureStore::TurnedSize(w, h, degrees, texW, texH);
  TextureDraw d;
  // An untinted shape has its colour in the texture itself; a tinted one asks for white and gets
  // its colour from the tint.
  d.texture = textures_.Shape(item.shape, w, h, degrees, item.flipY, item.tinted ? Color::White() : color);
  if (item.tinted) d.tint = color;
  d.target = {std::round(r.x + r.w / 2 - texW / 2.0f), std::round(r.y + r.h / 2 - texH / 2.0f),
              static_cast<float>(texW), static_cast<float>(texH)};
  // An upright opaque box has no soft edge: copying beats blending (filling is slower still
  // on SDL's software renderer).
  d.blend = !(item.shape == SpriteShape::Box && degrees % 360 == 0 && color.a == 255);
  backend_->DrawTexture(d);
  ++drawnLastFrame_;
}

// Draws one item to the current target; the clip has already been set by Flush.
void Renderer::Issue(const Item& item) {
  switch (item.kind) {
    case Kind::Batch:
      // The copies are textures or shapes, never batches, so the recursion goes one level deep.
      for (std::uint32_t i = 0; i < item.batchCount; ++i) Issue(batched_[item.batchBegin + i]);
      return;
    case Kind::Mesh:
      // The spans are made here and not when the mesh was queued, because later meshes may have
      // made the vectors reallocate.
      backend_->DrawGeometry(item.texture, std::span(vertices_).subspan(item.first, item.count),
                             std::span(indices_).subspan(item.indexFirst, item.indexCount), true);
      ++drawnLastFrame_;
      return;
    case Kind::Blur:
      Blur(item);
      return;
    case Kind::ShockWave:
      ShockWave(item);
      return;
    case Kind::Collapse:
      if (item.amount == 0) {
        // Undistorted, the grid is the texture over the rect: one copy draws it.
        TextureDraw d;
        d.texture = item.texture;
        d.target = item.target;
        backend_->DrawTexture(d);
        ++drawnLastFrame_;
      } else if (CollapseMesh(item.target, item.amount, scratch_)) {
        DrawCells(item.texture, scratch_, true);
      }
      return;
    case Kind::Texture:
    case Kind::Shape:
      break;
  }
  if (item.kind == Kind::Shape) {
    // Painted from back to front: each larger shape is covered by the next, leaving only its rim.
    // The outline grows past the border too, so it stays visible outside it.
    if (item.outline) FillShape(item, Grow(item.target, kOutlinePixels + item.borderPixels), item.outlineColor);
    if (item.borderPixels > 0) FillShape(item, Grow(item.target, item.borderPixels), item.borderColor);
    FillShape(item, item.target, item.color);
    return;
  }
  auto draw = [&](TextureId texture, const Rect& target, Color tint) {
    TextureDraw d;
    d.texture = texture;
    d.source = item.hasSource ? &item.source : nullptr;
    d.target = target;
    d.angle = item.angle;
    d.flipX = item.flipX;
    d.flipY = item.flipY;
    d.tint = tint;
    backend_->DrawTexture(d);
    ++drawnLastFrame_;
  };
  if (item.outline && item.silhouette) {
    // A picture's outline: its silhouette nudged out on every side.
    const float k = kOutlinePixels;
    // Drawn before the picture, which then covers all but the edges sticking out. A texture passed
    // in through the parameters has no silhouette, so it gets neither outline nor flash.
    for (const Vec2 d : {Vec2{-k, 0}, Vec2{k, 0}, Vec2{0, -k}, Vec2{0, k}}) {
      draw(item.silhouette, {item.target.x + d.x, item.target.y + d.y, item.target.w, item.target.h},
           item.outlineColor);
    }
  }
  draw(item.texture, item.target, item.color);
  if (item.flash > 0 && item.silhouette) {
    // Scaled by the picture's own alpha, so a faded picture flashes faintly: flash 0.5 at alpha
    // 255 gives 128.
    const auto a = static_cast<std::uint8_t>(std::lround(item.flash * item.color.a));
    draw(item.silhouette, item.target, {255, 255, 255, a});
  }
}

// Skips the backend call when the clip is already in force. Code that switches targets or sets a
// clip directly must put appliedClip_ to -1 afterwards.
void Renderer::UseClip(int clip) {
  if (clip == appliedClip_) return;
  backend_->SetClipRect(clip ? &clips_[clip] : nullptr);
  appliedClip_ = clip;
}

// An existing target is kept whatever size is asked for, so a caller whose size changes must
// destroy it first, as Blur does. After a failed creation the next call tries again.
bool Renderer::EnsureTarget(TextureId& target, int width, int height, ScaleMode mode) {
  if (!target) {
    target = backend_->CreateRenderTarget(width, height);
    if (target) backend_->SetScaleMode(target, mode);
  }
  return static_cast<bool>(target);
}

// Shrinks the frame so far to a quarter, blurs it by passing it between two small targets,
// enlarges it and lays it over the area. It reads frameTarget_, so Flush calls it only when the
// frame is being drawn there.
void Renderer::Blur(const Item& item) {
  const int w = camera_.pixelWidth();
  const int h = camera_.pixelHeight();
  // A 1280 by 720 output is blurred at 320 by 180, and blurTargets_[2] is then 640 by 360. The
  // lower bound keeps a tiny window from asking for an empty target.
  const int bw = std::max(1, w / 4);
  const int bh = std::max(1, h / 4);
  if (bw != blurWidth_ || bh != blurHeight_) {
    for (TextureId& t : blurTargets_) {
      if (t) backend_->DestroyTexture(t);
      t = {};
    }
    blurWidth_ = bw;
    blurHeight_ = bh;
  }
  if (!EnsureTarget(blurTargets_[0], bw, bh, ScaleMode::Linear) ||
      !EnsureTarget(blurTargets_[1], bw, bh, ScaleMode::Linear) ||
      !EnsureTarget(blurTargets_[2], 2 * bw, 2 * bh, ScaleMode::Nearest)) {
    return;
  }
  TextureDraw d;
  d.blend = false;
  d.texture = frameTarget_;
  d.target = {0, 0, static_cast<float>(bw), static_cast<float>(bh)};
  backend_->SetRenderTarget(blurTargets_[0]);
  backend_->DrawTexture(d);
  // Each pass averages five copies, the plain one and four nudged diagonally by a growing
  // step: later copies are blended by 1/2, 1/3, 1/4, 1/5 so all five weigh the same.
  int from = 0;
  const int passes = static_cast<int>(item.size);
  for (int pass = 0; pass < passes; ++pass) {
    // The two small targets swap roles on every pass, since one cannot be read and drawn to at
    // once.
    const int to = 1 - from;
    backend_->SetRenderTarget(blurTargets_[to]);
    d.texture = blurTargets_[from];
    d.blend = false;
    // The inner loop leaves a low alpha in the tint and blending on. Both are reset so that the
    // first copy fully replaces what the target held.
    d.tint = Color::White();
    d.target = {0, 0, static_cast<float>(bw), static_cast<float>(bh)};
    backend_->DrawTexture(d);
    const float step = static_cast<float>(pass + 1);
    const Vec2 offsets[4] = {{step, step}, {-step, step}, {step, -step}, {-step, -step}};
    d.blend = true;
    for (int k = 0; k < 4; ++k) {
      // Gives alphas of 128, 85, 64 and 51 for the four nudged copies.
      d.tint.a = static_cast<std::uint8_t>(std::lround(255.0f / (k + 2)));
      d.target = {offsets[k].x, offsets[k].y, static_cast<float>(bw), static_cast<float>(bh)};
      backend_->DrawTexture(d);
    }
    from = to;
  }
  // Up in two steps: linear to half the output, then pixel doubling, which costs a fraction
  // of a linear stretch over the whole output and cannot be seen on a blurred picture.
  backend_->SetRenderTarget(blurTargets_[2]);
  d.texture = blurTargets_[from];
  d.target = {0, 0, static_cast<float>(2 * bw), static_cast<float>(2 * bh)};
  d.tint = Color::White();
  d.blend = false;
  backend_->DrawTexture(d);
  backend_->SetRenderTarget(frameTarget_);
  appliedClip_ = -1;
  // Clip index 0 is only a placeholder, so without a clip the item's own rect is used for both
  // sides.
  const Rect area = Intersect(item.clip ? clips_[item.clip] : item.target, item.target);
  if (area.w <= 0 || area.h <= 0) return;
  backend_->SetClipRect(&area);
  d.texture = blurTargets_[2];
  d.target = {0, 0, static_cast<float>(4 * bw), static_cast<float>(4 * bh)};
  d.tint = {255, 255, 255, static_cast<std::uint8_t>(std::lround(item.amount * 255))};
  // Fully shown, the opaque blur is copied rather than blended: half the work in software.
  d.blend = d.tint.a < 255;
  backend_->DrawTexture(d);
  ++drawnLastFrame_;
}

// Copies the part of the frame under the wave into grabTarget_, then draws it back through a bent
// grid. The copy is needed because frameTarget_ cannot be sampled while it is the target.
void Renderer::ShockWave(const Item& item) {
  const int w = camera_.pixelWidth();
  const int h = camera_.pixelHeight();
  // Built first, so a wave with no grid to show costs no copy.
  if (!ShockWaveMesh(item.target, item.amount, item.size, w, h, scratch_)) return;
  if (!EnsureTarget(grabTarget_, 0, 0, ScaleMode::Nearest)) return;
  // Only the rect's pixels are sampled, so only they are copied.
  const Rect area = Intersect(item.target, {0, 0, static_cast<float>(w), static_cast<float>(h)});
  if (area.w <= 0 || area.h <= 0) return;
  // Whole pixels inside the frame: a source rect past the texture's edge would make the
  // backend stretch instead of copy.
  const float x0 = std::floor(area.x);
  const float y0 = std::floor(area.y);
  // The edges are rounded outwards: an area from 10.4 to 30.6 becomes x 10, width 21.
  const Rect source{x0, y0, std::min(std::ceil(area.x + area.w), static_cast<float>(w)) - x0,
                    std::min(std::ceil(area.y + area.h), static_cast<float>(h)) - y0};
  TextureDraw d;
  d.texture = frameTarget_;
  d.source = &source;
  // Copied to the same place it came from, so the grid can address the copy by the frame's own
  // coordinates.
  d.target = source;
  d.blend = false;
  backend_->SetRenderTarget(grabTarget_);
  backend_->DrawTexture(d);
  backend_->SetRenderTarget(frameTarget_);
  appliedClip_ = -1;
  UseClip(item.clip);
  // The copy is opaque: copying its texels beats blending them.
  DrawCells(grabTarget_, scratch_, false);
}

void Renderer::DrawCells(TextureId texture, const Mesh& grid, bool blend) {
  int tw = 0;
  int th = 0;
  if (!backend_->TextureSize(texture, tw, th)) return;
  // On SDL's software renderer a textured triangle costs several times a stretched copy, so
  // each cell is its source rect stretched over its corners' bounding box. Neighbours share
  // corners, so the boxes leave no gap; where a cell is skewed they overlap by the skew,
  // a pixel or two of the bend.
  TextureDraw d;
  d.texture = texture;
  d.blend = blend;
  Rect source;
  d.source = &source;
  for (std::size_t i = 0; i + 6 <= grid.indices.size(); i += 6) {
    // A cell is six indices, two triangles. The first three and the last one are taken as its four
    // corners, so the grids must list the fourth corner last.
    const int corners[4] = {grid.indices[i], grid.indices[i + 1], grid.indices[i + 2], grid.indices[i + 5]};
    Vec2 lo{1e30f, 1e30f};
    Vec2 hi{-1e30f, -1e30f};
    Vec2 uvLo{1e30f, 1e30f};
    Vec2 uvHi{-1e30f, -1e30f};
    for (const int c : corners) {
      const Vertex& v = grid.vertices[c];
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
      uvLo = {std::min(uvLo.x, v.uv.x), std::min(uvLo.y, v.uv.y)};
      uvHi = {std::max(uvHi.x, v.uv.x), std::max(uvHi.y, v.uv.y)};
    }
    // The width is the difference of two rounded edges, so neighbouring cells meet on the same
    // texel: on a texture 10 wide, u from 0.25 to 0.5 gives x 3, width 2, and the next cell starts
    // at 5.
    source = {std::round(uvLo.x * tw), std::round(uvLo.y * th), std::round(uvHi.x * tw) - std::round(uvLo.x * tw),
              std::round(uvHi.y * th) - std::round(uvLo.y * th)};
    // A cell that rounds to less than one texel has nothing to copy.
    if (source.w <= 0 || source.h <= 0) continue;
    d.target = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    backend_->DrawTexture(d);
  }
  ++drawnLastFrame_;
}

// Sorts the queue and draws it to output, an empty id being the window. It leaves the items in
// place; the callers reset the queue afterwards.
void Renderer::Flush(TextureId output) {
  // Sorting the keys with their item's index moves 16 bytes a swap instead of a whole item.
  order_.clear();
  bool backdrop = false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    order_.push_back({items_[i].sortKey, static_cast<std::uint32_t>(i)});
    backdrop = backdrop || items_[i].kind == Kind::Blur || items_[i].kind == Kind::ShockWave;
  }
  std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The detour through frameTarget_ costs one more full copy, so it is taken only when some item
  // reads the backdrop.
  const bool framed = backdrop && EnsureTarget(frameTarget_, 0, 0, ScaleMode::Linear);
  backend_->SetRenderTarget(framed ? frameTarget_ : output);
  appliedClip_ = 0;
  backend_->Clear(clearColor);
  for (const auto& [key, index] : order_) {
    const Item& item = items_[index];
    // If frameTarget_ could not be created, the backdrop effects are left out and the rest of the
    // frame is still drawn straight to output.
    if ((item.kind == Kind::Blur || item.kind == Kind::ShockWave) && !framed) continue;
    UseClip(item.clip);
    Issue(item);
  }
  if (framed) {
    backend_->SetRenderTarget(output);
    TextureDraw d;
    d.texture = frameTarget_;
    d.target = {0, 0, static_cast<float>(camera_.pixelWidth()), static_cast<float>(camera_.pixelHeight())};
    d.blend = false;
    backend_->DrawTexture(d);
    ++drawnLastFrame_;
  }
  // Leaves no clip behind, which the debug drawing in EndFrame and the appliedClip_ = 0 at the
  // next Flush both count on.
  backend_->SetClipRect(nullptr);
  appliedClip_ = 0;
}

// Debug drawing follows Flush so that it lies on top and is part of a capture. The pixels are read
// before Present, after which the back buffer need not hold the frame any more.
void Renderer::EndFrame(float deltaTime) {
  Flush({});
  debug_.Render(*backend_, camera_, deltaTime);
  if (capture_) backend_->ReadPixels(lastFrame_);
  backend_->Present();
  ResetFrame();
  // The caches are tidied only once the queue is drawn and empty, because queued items hold bare
  // texture ids.
  text_.cache().Trim();
  textures_.EndFrame();
}

// A width of 0 means no frame has been read back yet: capturing has to be switched on before the
// EndFrame of the frame to be saved.
bool Renderer::SaveLastFrame(const std::filesystem::path& path, std::string& error) const {
  if (lastFrame_.width == 0) {
    error = "no frame was captured";
    return false;
  }
  return SavePng(lastFrame_, path, error);
}

// Hands over the list and leaves an empty one, so each entry is reported once.
std::vector<std::string> Renderer::TakeErrors() { return std::exchange(errors_, {}); }

}  // namespace engine::render
