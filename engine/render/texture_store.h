#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/render/render_backend.h"
#include "engine/render/sprite.h"

namespace engine::render {

/// A picture on the backend with its white silhouette (for outlines and flashes).
struct SpriteTexture {
  TextureId texture;
  TextureId silhouette;
  int width = 0;
  int height = 0;
};

/// The textures sprites draw with: shapes made at the exact pixel size and colour they are
/// drawn in (so that a software renderer copies them without scaling or tinting), and PNGs
/// by asset path, loaded once.
class TextureStore {
 public:
  /// Shape textures kept at most; beyond this, those not used in the last frame are dropped.
  static constexpr std::size_t kShapeCapacity = 4096;

  /// `backend` must outlive the store; PNG paths are read under `assetsRoot`.
  TextureStore(RenderBackend& backend, std::filesystem::path assetsRoot);
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;
  ~TextureStore();

  /// A shape (a triangle's apex up, or down with `flipY`) of `width` x `height` pixels in
  /// `color` with smooth edges, turned clockwise by `degrees` (whole degrees; the texture is
  /// the turned shape's bounding box, see TurnedSize); made on first use, O(1) when cached.
  TextureId Shape(SpriteShape shape, int width, int height, int degrees, bool flipY, Color color);
  /// The pixel size of a `width` x `height` shape's texture turned by `degrees`.
  static void TurnedSize(int width, int height, int degrees, int& outWidth, int& outHeight);
  /// The texture of a PNG, loaded on first use; null when it does not load, with the reason
  /// in `error` the first time only (a missing picture is reported once, not every frame).
  const SpriteTexture* Image(const std::string& path, std::string& error);

  /// Between frames: drops unused shape textures once there are too many.
  void EndFrame();
  std::size_t shapeCount() const { return shapes_.size(); }

  /// Whether a point of the unit square (y down) lies inside the shape.
  static bool Inside(SpriteShape shape, bool flipY, float x, float y);

 private:
  struct ShapeEntry {
    TextureId texture;
    std::uint64_t lastFrame = 0;
  };
  struct ShapeKey {
    std::uint64_t form;  // shape, flip, angle and size
    std::uint32_t color;
    bool operator==(const ShapeKey&) const = default;
  };
  struct ShapeKeyHash {
    std::size_t operator()(const ShapeKey& k) const { return k.form * 0x9E3779B97F4A7C15ull ^ k.color; }
  };

  RenderBackend& backend_;
  std::filesystem::path assetsRoot_;
  std::unordered_map<ShapeKey, ShapeEntry, ShapeKeyHash> shapes_;
  std::unordered_map<std::string, SpriteTexture> images_;  // a null texture marks a failed load
  std::uint64_t frame_ = 1;
};

}  // namespace engine::render
