#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine::render {

namespace {

Rect Grow(const Rect& r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// -32768..32767 to 0..65535, keeping the order.
std::uint64_t Biased16(int v) { return static_cast<std::uint64_t>(std::clamp(v, -32768, 32767) + 32768); }

}  // namespace

Renderer::Renderer(std::unique_ptr<RenderBackend> backend, std::filesystem::path assetsRoot)
    : backend_(std::move(backend)),
      textures_(*backend_, std::move(assetsRoot)),
      text_(*backend_, fonts_) {}

Renderer::~Renderer() = default;

std::uint64_t Renderer::SortKey(TextSpace space, int layer, int order) {
  // space (1 bit) | layer (16 bits) | order (16 bits) | submission (31 bits): one integer
  // compare sorts the frame, and equal keys never happen, so the sort is stable by itself.
  const std::uint64_t s = space == TextSpace::Screen ? 1 : 0;
  const std::uint64_t l = Biased16(layer);
  const std::uint64_t o = Biased16(order);
  return (s << 63) | ((l & 0xFFFF) << 47) | ((o & 0xFFFF) << 31) | (sequence_++ & 0x7FFFFFFF);
}

void Renderer::BeginFrame() {
  camera_.SetPixelSize(backend_->width(), backend_->height());
  items_.clear();
  batched_.clear();
  sequence_ = 0;
}

bool Renderer::Visible(const Rect& t) const {
  // Generous for rotation: a rotated sprite stays inside its box grown by half a diagonal.
  const float reach = 0.5f * std::max(t.w, t.h);
  return t.x + t.w + reach >= 0 && t.y + t.h + reach >= 0 &&
         t.x - reach <= camera_.pixelWidth() && t.y - reach <= camera_.pixelHeight();
}

void Renderer::DrawSprite(const Sprite& sprite, const SpriteDrawParams& p) {
  if (Item item{}; MakeSpriteItem(sprite, p, item)) items_.push_back(item);
}

void Renderer::DrawSpriteBatch(const Sprite& sprite, std::span<const SpriteDrawParams> copies) {
  if (copies.empty()) return;
  Item batch{};
  batch.batchBegin = static_cast<std::uint32_t>(batched_.size());
  for (const SpriteDrawParams& p : copies)
    if (Item item{}; MakeSpriteItem(sprite, p, item)) {
      item.tinted = item.isShape;
      batched_.push_back(item);
    }
  batch.batchCount = static_cast<std::uint32_t>(batched_.size()) - batch.batchBegin;
  if (batch.batchCount == 0) return;
  batch.sortKey = SortKey(TextSpace::World, copies.front().sortingLayer, copies.front().orderInLayer);
  items_.push_back(batch);
}

bool Renderer::MakeSpriteItem(const Sprite& sprite, const SpriteDrawParams& p, Item& item) {
  Vec2 size = sprite.size;
  if (sprite.shape == SpriteShape::Image) {
    std::string error;
    const SpriteTexture* t = textures_.Image(sprite.image, error);
    if (!error.empty()) errors_.push_back(error);
    if (!t) return false;
    item.texture = t->texture;
    item.silhouette = t->silhouette;
    const bool whole = sprite.region.w <= 0 || sprite.region.h <= 0;
    item.hasSource = !whole;
    item.source = sprite.region;
    if (size.x <= 0 || size.y <= 0) {
      const float ppu = std::max(sprite.pixelsPerUnit, 1e-3f);
      size = whole ? Vec2{t->width / ppu, t->height / ppu}
                   : Vec2{sprite.region.w / ppu, sprite.region.h / ppu};
    }
  } else {
    item.isShape = true;
    item.shape = sprite.shape;
  }
  const float w = size.x * std::abs(p.scale.x);
  const float h = size.y * std::abs(p.scale.y);
  const bool mirrorX = p.scale.x < 0;
  const bool mirrorY = p.scale.y < 0;
  // The pivot sits at the position; the centre is offset from it, turned with the sprite.
  Vec2 offset{(0.5f - sprite.pivot.x) * w * (mirrorX ? -1.0f : 1.0f),
              (0.5f - sprite.pivot.y) * h * (mirrorY ? -1.0f : 1.0f)};
  const float radians = p.rotation * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const Vec2 center = p.position + Vec2{offset.x * c - offset.y * s, offset.x * s + offset.y * c};

  const float ppu = camera_.PixelsPerUnit();
  const Vec2 at = camera_.WorldToTargetPoint(center);
  item.target = {at.x - w * ppu * 0.5f, at.y - h * ppu * 0.5f, w * ppu, h * ppu};
  if (!Visible(item.target)) return false;

  item.angle = -p.rotation;
  item.flipX = p.flipX != mirrorX;
  item.flipY = p.flipY != mirrorY;
  const Color base = sprite.shape == SpriteShape::Image ? p.color : Multiply(ToColor8(sprite.color), p.color);
  const float flash = std::clamp(p.flashAmount, 0.0f, 1.0f);
  item.flash = sprite.shape == SpriteShape::Image ? flash : 0;
  item.color = sprite.shape == SpriteShape::Image ? base : LerpRgb(base, Color::White(), flash);
  item.borderPixels = sprite.shape == SpriteShape::Image ? 0 : sprite.borderWidth * ppu;
  item.borderColor = LerpRgb(Multiply(ToColor8(sprite.borderColor), p.color), Color::White(), flash);
  item.outline = p.outline;
  item.outlineColor = p.outlineColor;
  item.sortKey = SortKey(TextSpace::World, p.sortingLayer, p.orderInLayer);
  return true;
}

void Renderer::DrawText(std::string_view richText, const TextStyle& style, const TextDrawParams& p) {
  const float unit = p.space == TextSpace::World ? camera_.PixelsPerUnit() : 1.0f;
  const float sy = std::abs(p.scale.y) * unit;
  if (sy <= 0 || !std::isfinite(sy)) return;
  TextStyle shown = style;
  shown.fontSize = static_cast<int>(std::lround(std::min(style.fontSize * sy, 512.0f)));
  if (shown.fontSize < 1) return;  // too small to read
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
  const float blockW = rendered->width * sx;
  const float blockH = static_cast<float>(rendered->height);
  float left = at.x;
  if (style.align == TextAlign::Center) left -= blockW / 2;
  if (style.align == TextAlign::Right) left -= blockW;
  float top = at.y;
  if (style.verticalAlign == TextVerticalAlign::Middle) top -= blockH / 2;
  if (style.verticalAlign == TextVerticalAlign::Bottom) top -= blockH;

  float y = top;
  for (const auto& line : rendered->lines) {
    const float lw = line.width * sx;
    const float lh = static_cast<float>(line.height);
    if (line.texture) {
      float x = left;
      if (style.align == TextAlign::Center) x += (blockW - lw) / 2;
      if (style.align == TextAlign::Right) x += blockW - lw;
      Item item{};
      item.texture = line.texture;
      item.target = {x, y, lw, lh};
      item.color = Color::White();
      item.sortKey = SortKey(p.space, p.sortingLayer, p.orderInLayer);
      if (Visible(item.target)) items_.push_back(item);
    }
    y += lh;
  }
}

void Renderer::FillShape(const Item& item, const Rect& r, Color color) {
  if (color.a == 0 || r.w <= 0 || r.h <= 0) return;
  const int degrees = static_cast<int>(std::lround(item.angle));
  // Whole pixels and whole degrees, so that a cached texture is copied one to one.
  const int w = std::max(1, static_cast<int>(std::lround(r.w)));
  const int h = std::max(1, static_cast<int>(std::lround(r.h)));
  int texW = 0;
  int texH = 0;
  TextureStore::TurnedSize(w, h, degrees, texW, texH);
  TextureDraw d;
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

void Renderer::Issue(const Item& item) {
  if (item.batchCount > 0) {
    for (std::uint32_t i = 0; i < item.batchCount; ++i) Issue(batched_[item.batchBegin + i]);
    return;
  }
  if (item.isShape) {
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
    for (const Vec2 d : {Vec2{-k, 0}, Vec2{k, 0}, Vec2{0, -k}, Vec2{0, k}}) {
      draw(item.silhouette, {item.target.x + d.x, item.target.y + d.y, item.target.w, item.target.h},
           item.outlineColor);
    }
  }
  draw(item.texture, item.target, item.color);
  if (item.flash > 0 && item.silhouette) {
    const auto a = static_cast<std::uint8_t>(std::lround(item.flash * item.color.a));
    draw(item.silhouette, item.target, {255, 255, 255, a});
  }
}

void Renderer::EndFrame(float deltaTime) {
  backend_->Clear(clearColor);
  std::sort(items_.begin(), items_.end(),
            [](const Item& a, const Item& b) { return a.sortKey < b.sortKey; });
  drawnLastFrame_ = 0;
  for (const Item& item : items_) Issue(item);
  debug_.Render(*backend_, camera_, deltaTime);
  if (capture_) backend_->ReadPixels(lastFrame_);
  backend_->Present();
  items_.clear();
  batched_.clear();
  text_.cache().Trim();
  textures_.EndFrame();
}

bool Renderer::SaveLastFrame(const std::filesystem::path& path, std::string& error) const {
  if (lastFrame_.width == 0) {
    error = "no frame was captured";
    return false;
  }
  return SavePng(lastFrame_, path, error);
}

std::vector<std::string> Renderer::TakeErrors() { return std::exchange(errors_, {}); }

}  // namespace engine::render
