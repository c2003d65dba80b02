/*
 * Renders UI nodes into a small software frame and reads the result back pixel by pixel. SetUp
 * builds the World, hands an SDL backend to the render service, turns frame capture on and creates
 * the canvas that the nodes hang under. A test adds nodes with AddRect or AddImage, ticks the
 * World and compares Px with the colours it expects. A probe reads the last captured frame, so a
 * change to a node needs another tick before it shows.
 */
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/render/render_service.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/core/temp_assets.h"

namespace engine::ui {

constexpr render::Color kClear{80, 80, 80, 255};
constexpr render::Color kRed{255, 0, 0, 255};
constexpr render::Color kGreen{0, 255, 0, 255};
constexpr render::Color kBlue{0, 0, 255, 255};

// A 256 x 144 software-rendered World with an overlay canvas; probes read pixels from the
// bottom-left, as the UI places them.
class UiScreenshot : public ::testing::Test {
 protected:
  static constexpr int kW = 256, kH = 144;

  void SetUp() override {
    // Set before the backend is created, so that SDL runs without a display; the 1 replaces a
    // value already in the environment.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    render::WindowOptions options;
    options.display = {kW, kH, false, 0};
    options.software = true;
    std::string error;
    auto backend = render::SdlRenderBackend::Create(options, error);
    ASSERT_TRUE(backend) << error;
    world = std::make_unique<World>(WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
    RegisterUiTypes(world->registry());
    service = &world->AddService<render::RenderService>(std::move(backend), assets.root(), false);
    service->renderer().clearColor = kClear;
    service->CaptureFrames();
    GameObject& root = world->CreateObject("Canvas");
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>();
    scaler = &root.AddComponent<CanvasScaler>();
  }

  // A node with its bottom-left corner at `at` (canvas units from the canvas's bottom-left).
  GameObject& AddRect(const char* name, Vec2 at, Vec2 size) {
    GameObject& o = world->CreateObject(name, &scaler->gameObject());
    RectTransform& rt = o.AddComponent<RectTransform>();
    rt.SetAnchorPreset(AnchorPreset::BottomLeft, true);
    rt.SetAnchoredPosition(at);
    rt.SetSize(size);
    return o;
  }
  template <class T = Image>
  T& AddImage(const char* name, Vec2 at, Vec2 size, engine::Color color) {
    T& image = AddRect(name, at, size).AddComponent<T>();
    image.SetColor(color);
    return image;
  }

  // The captured frame counts its rows from the top, so y is flipped: Px(40, 40) reads row 144 - 1
  // - 40 = 103.
  render::Color Px(int x, int y) const { return service->renderer().lastFrame().At(x, kH - 1 - y); }

  // Declared before the World and so destroyed after it, since the World works from this folder.
  testing_support::TempAssets assets;
  std::unique_ptr<World> world;
  render::RenderService* service = nullptr;
  CanvasScaler* scaler = nullptr;
};

}  // namespace engine::ui
