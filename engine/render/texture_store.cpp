/*
 * Makes and keeps the textures sprites draw with: shapes rasterized on demand, and pictures loaded
 * from the assets folder with a silhouette beside each. A shape is cached by its exact size,
 * angle, flip and colour, and stamped with the frame it was last used in. EndFrame compares those
 * stamps to drop idle shapes, so it belongs after the frame's last draw. Pictures stay until the
 * store is destroyed.
 */
#include "engine/render/texture_store.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::render {

TextureStore::TextureStore(RenderBackend& backend, std::filesystem::path assetsRoot)
    : backend_(backend), assetsRoot_(std::move(assetsRoot)) {}

TextureStore::~TextureStore() {
  for (const auto& [k, e] : shapes_) backend_.DestroyTexture(e.texture);
  for (const auto& [k, t] : images_) {
    if (t.texture) backend_.DestroyTexture(t.texture);
    if (t.silhouette) backend_.DestroyTexture(t.silhouette);
  }
}

// Tests a point in the shape's own unit square, with y growing downwards. The triangle's half
// width grows from 0 at the apex to 0.5 at the base.
bool TextureStore::Inside(SpriteShape shape, bool flipY, float x, float y) {
  if (shape == SpriteShape::Circle) {
    const float dx = x - 0.5f;
    const float dy = y - 0.5f;
    return dx * dx + dy * dy <= 0.25f;
  }
  if (shape == SpriteShape::Triangle) {
    const float down = flipY ? 1.0f - y : y;  // 0 at the apex, 1 at the base
    return std::abs(x - 0.5f) <= down * 0.5f;
  }
  return x >= 0 && x <= 1 && y >= 0 && y <= 1;
}

void TextureStore::TurnedSize(int width, int height, int degrees, int& outWidth, int& outHeight) {
  // Half turns keep the exact size; going through the sine could round it up by a pixel. Other
  // angles take the bounding box, so 10 x 10 at 45 degrees becomes 15 x 15.
  if (degrees % 180 == 0) {
    outWidth = width;
    outHeight = height;
    return;
  }
  const double a = degrees * std::numbers::pi / 180.0;
  const double c = std::abs(std::cos(a));
  const double s = std::abs(std::sin(a));
  outWidth = std::max(1, static_cast<int>(std::ceil(width * c + height * s)));
  outHeight = std::max(1, static_cast<int>(std::ceil(width * s + height * c)));
}

TextureId TextureStore::Shape(SpriteShape shape, int width, int height, int degrees, bool flipY, Color color) {
  // The key gives width and height 12 bits each, so a larger value would spill into its neighbour.
  width = std::clamp(width, 1, 4095);
  height = std::clamp(height, 1, 4095);
  // Brings negative angles into 0 to 359, so -90 and 270 share a texture.
  degrees = ((degrees % 360) + 360) % 360;
  // A round circle looks the same at every angle, so one texture serves them all.
  if (shape == SpriteShape::Circle && width == height) degrees = 0;
  const ShapeKey key{(std::uint64_t(shape) << 40) | (std::uint64_t(flipY) << 39) | (std::uint64_t(degrees) << 24) |
                         (std::uint64_t(width) << 12) | std::uint64_t(height),
                     (std::uint32_t(color.r) << 24) | (color.g << 16) | (color.b << 8) | color.a};
  if (const auto it = shapes_.find(key); it != shapes_.end()) {
    it->second.lastFrame = frame_;
    return it->second.texture;
  }
  int texW = 0;
  int texH = 0;
  TurnedSize(width, height, degrees, texW, texH);
  const double a = degrees * std::numbers::pi / 180.0;
  const float c = static_cast<float>(std::cos(a));
  const float s = static_cast<float>(std::sin(a));
  // Four samples a pixel for smooth edges; each is turned back into the shape's own square.
  render::Image image(texW, texH);
  for (int y = 0; y < texH; ++y) {
    for (int x = 0; x < texW; ++x) {
      int covered = 0;
      for (float sy : {0.25f, 0.75f}) {
        for (float sx : {0.25f, 0.75f}) {
          const float px = x + sx - texW * 0.5f;
          const float py = y + sy - texH * 0.5f;
          // Rotates the sample backwards about the texture's centre, then scales it to the unit
          // square for Inside.
          const float lx = px * c + py * s;
          const float ly = -px * s + py * c;
          covered += Inside(shape, flipY, lx / width + 0.5f, ly / height + 0.5f) ? 1 : 0;
        }
      }
      // Coverage scales only the alpha: two of four samples inside at alpha 255 give 127.
      image.Set(x, y, {color.r, color.g, color.b, static_cast<std::uint8_t>(color.a * covered / 4)});
    }
  }
  const TextureId texture = backend_.CreateTexture(image);
  if (texture) shapes_[key] = {texture, frame_};
  return texture;
}

void TextureStore::EndFrame() {
  // Shapes used in this frame survive even when they alone exceed the capacity.
  if (shapes_.size() > kShapeCapacity) {
    std::erase_if(shapes_, [this](const auto& entry) {
      if (entry.second.lastFrame == frame_) return false;
      backend_.DestroyTexture(entry.second.texture);
      return true;
    });
  }
  ++frame_;
}

const SpriteTexture* TextureStore::Image(const std::string& path, std::string& error) {
  if (const auto it = images_.find(path); it != images_.end()) {
    return it->second.texture ? &it->second : nullptr;
  }
  auto loaded = LoadImageFile(assetsRoot_ / path, error);
  // The slot is made before the result is checked, so a failed path is remembered. Later calls
  // return null without reading the file again and leave `error` untouched.
  SpriteTexture& slot = images_[path];
  if (!loaded) return nullptr;
  slot.texture = backend_.CreateTexture(*loaded);
  slot.silhouette = backend_.CreateTexture(Silhouette(*loaded));
  slot.width = loaded->width;
  slot.height = loaded->height;
  if (!slot.texture) {
    error = path + ": the backend refused the texture";
    return nullptr;
  }
  return &slot;
}

}  // namespace engine::render
