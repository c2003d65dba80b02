#pragma once
#include <unordered_map>

#include "engine/render/render_backend.h"

namespace engine::render {

/// Draws nothing and keeps no pixels; textures are bare ids. For headless runs and tests.
class HeadlessRenderBackend final : public RenderBackend {
 public:
  explicit HeadlessRenderBackend(int width = 1280, int height = 720) : width_(width), height_(height) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  void SetTitle(const std::string&) override {}
  bool SetDisplay(int width, int height, bool) override;
  bool SetVSync(int) override { return true; }
  void Clear(Color) override {}
  void FillRect(const Rect&, Color) override {}
  void DrawLine(Vec2, Vec2, Color) override {}
  void DrawTexture(const TextureDraw&) override {}
  void Present() override {}
  TextureId CreateTexture(const Image& image) override;
  void DestroyTexture(TextureId texture) override;
  bool ReadPixels(Image&) override { return false; }
  TextureId CreateRenderTarget(int width, int height) override;
  bool SetRenderTarget(TextureId target) override { return !target || sizes_.contains(target.value); }
  void SetScaleMode(TextureId, ScaleMode) override {}
  void SetClipRect(const Rect*) override {}
  void DrawGeometry(TextureId, std::span<const Vertex>, std::span<const int>, bool) override {}
  bool TextureSize(TextureId texture, int& width, int& height) const override;
  void SetCursor(bool visible, bool grabbed) override {
    cursorVisible_ = visible;
    cursorGrabbed_ = grabbed;
  }

  /// The cursor as last set: shown and free until a first SetCursor.
  bool cursorVisible() const { return cursorVisible_; }
  bool cursorGrabbed() const { return cursorGrabbed_; }

  /// Textures and render targets made and not yet destroyed.
  int liveTextures() const { return liveTextures_; }

 private:
  int width_;
  int height_;
  bool cursorVisible_ = true;
  bool cursorGrabbed_ = false;
  int nextTexture_ = 1;
  int liveTextures_ = 0;
  struct Size {
    int width;
    int height;
  };
  std::unordered_map<int, Size> sizes_;  // live ids; 0 x 0 follows the output
};

}  // namespace engine::render
