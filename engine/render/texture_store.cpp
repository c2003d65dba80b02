#include "engine/render/texture_store.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {
constexpr int kShapeSize = 128;
}

TextureStore::TextureStore(RenderBackend& backend, std::filesystem::path assetsRoot)
    : backend_(backend), assetsRoot_(std::move(assetsRoot)) {}

TextureStore::~TextureStore() {
  auto release = [this](const SpriteTexture& t) {
    if (t.texture) backend_.DestroyTexture(t.texture);
    if (t.silhouette && t.silhouette != t.texture) backend_.DestroyTexture(t.silhouette);
  };
  for (const auto& [k, t] : shapes_) release(t);
  for (const auto& [k, t] : images_) release(t);
}

SpriteTexture TextureStore::Upload(const render::Image& image) {
  SpriteTexture t;
  t.texture = backend_.CreateTexture(image);
  t.silhouette = backend_.CreateTexture(Silhouette(image));
  t.width = image.width;
  t.height = image.height;
  return t;
}

render::Image TextureStore::MakeShape(SpriteShape shape) {
  if (shape == SpriteShape::Box || shape == SpriteShape::Image) {
    render::Image box(4, 4);
    std::fill(box.rgba.begin(), box.rgba.end(), 255);
    return box;
  }
  // Four samples a pixel for smooth edges.
  render::Image image(kShapeSize, kShapeSize);
  const float n = static_cast<float>(kShapeSize);
  auto inside = [shape, n](float x, float y) {
    if (shape == SpriteShape::Circle) {
      const float dx = x - n / 2;
      const float dy = y - n / 2;
      return dx * dx + dy * dy <= (n / 2) * (n / 2);
    }
    // A triangle pointing up: apex at the top centre, base along the bottom.
    const float t = y / n;
    return std::abs(x - n / 2) <= t * n / 2;
  };
  for (int y = 0; y < kShapeSize; ++y) {
    for (int x = 0; x < kShapeSize; ++x) {
      int covered = 0;
      for (float sy : {0.25f, 0.75f}) {
        for (float sx : {0.25f, 0.75f}) covered += inside(x + sx, y + sy) ? 1 : 0;
      }
      image.Set(x, y, {255, 255, 255, static_cast<std::uint8_t>(covered * 255 / 4)});
    }
  }
  return image;
}

const SpriteTexture& TextureStore::Shape(SpriteShape shape) {
  const int key = static_cast<int>(shape);
  if (const auto it = shapes_.find(key); it != shapes_.end()) return it->second;
  const render::Image image = MakeShape(shape);
  SpriteTexture t;
  t.texture = backend_.CreateTexture(image);
  t.silhouette = t.texture;  // already white
  t.width = image.width;
  t.height = image.height;
  return shapes_[key] = t;
}

const SpriteTexture* TextureStore::Image(const std::string& path, std::string& error) {
  if (const auto it = images_.find(path); it != images_.end()) {
    return it->second.texture ? &it->second : nullptr;
  }
  auto loaded = LoadImageFile(assetsRoot_ / path, error);
  SpriteTexture& slot = images_[path];
  if (!loaded) return nullptr;
  slot = Upload(*loaded);
  if (!slot.texture) {
    error = path + ": the backend refused the texture";
    return nullptr;
  }
  return &slot;
}

}  // namespace engine::render
