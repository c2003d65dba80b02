#pragma once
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

/// The textures sprites draw with: the built-in shapes, and PNGs by asset path, loaded once.
class TextureStore {
 public:
  /// `backend` must outlive the store; PNG paths are read under `assetsRoot`.
  TextureStore(RenderBackend& backend, std::filesystem::path assetsRoot);
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;
  ~TextureStore();

  /// The texture of a shape (white, to be tinted).
  const SpriteTexture& Shape(SpriteShape shape);
  /// The texture of a PNG, loaded on first use; null when it does not load, with the reason
  /// in `error` the first time only (a missing picture is reported once, not every frame).
  const SpriteTexture* Image(const std::string& path, std::string& error);

 private:
  SpriteTexture Upload(const render::Image& image);
  static render::Image MakeShape(SpriteShape shape);

  RenderBackend& backend_;
  std::filesystem::path assetsRoot_;
  std::unordered_map<int, SpriteTexture> shapes_;
  std::unordered_map<std::string, SpriteTexture> images_;  // a null texture marks a failed load
};

}  // namespace engine::render
