#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/render/renderer.h"
#include "engine/render/sdl_render_backend.h"

namespace engine::render {

// A 200 x 100 software-rendered window on the dummy video driver, cleared to black, its frames
// captured; probes read output pixels from the top-left corner.
class SoftwareFrame : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 100;

  void SetUp() override {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowOptions options;
    options.display.width = kWidth;
    options.display.height = kHeight;
    options.software = true;
    std::string error;
    auto backend = SdlRenderBackend::Create(options, error);
    ASSERT_TRUE(backend) << error;
    renderer = std::make_unique<Renderer>(std::move(backend), std::filesystem::temp_directory_path());
    renderer->clearColor = Color::Black();
    renderer->SetCapture(true);
    renderer->BeginFrame();
  }

  void Finish() { renderer->EndFrame(0.016f); }
  Color Px(float x, float y) const {
    return renderer->lastFrame().At(static_cast<int>(x), static_cast<int>(y));
  }
  // A texture of `w` x `h` squares of `cell` pixels, white and black, the top-left white.
  TextureId Checkerboard(int w, int h, int cell) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) image.Set(x, y, ((x / cell + y / cell) % 2 == 0) ? Color::White() : Color::Black());
    }
    return renderer->backend().CreateTexture(image);
  }
  // Draws `texture` over the whole output, behind everything else.
  void Backdrop(TextureId texture) {
    ScreenQuad q;
    q.texture = texture;
    q.target = {0, 0, kWidth, kHeight};
    q.sortingLayer = -1;
    renderer->DrawScreenQuad(q);
  }

  std::unique_ptr<Renderer> renderer;
};

}  // namespace engine::render
