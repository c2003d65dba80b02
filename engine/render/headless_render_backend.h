#pragma once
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

  /// Textures made and not yet destroyed.
  int liveTextures() const { return liveTextures_; }

 private:
  int width_;
  int height_;
  int nextTexture_ = 1;
  int liveTextures_ = 0;
};

}  // namespace engine::render
