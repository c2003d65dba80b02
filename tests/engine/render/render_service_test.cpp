#include "engine/render/render_service.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/main_camera.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/render/sprite_renderer.h"

namespace engine::render {
namespace {

constexpr Color kBackground{0, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};

std::unique_ptr<SdlRenderBackend> SoftwareWindow() {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  WindowOptions options;
  options.display = {160, 120, false, 0};
  options.software = true;
  std::string error;
  auto backend = SdlRenderBackend::Create(options, error);
  EXPECT_TRUE(backend) << error;
  return backend;
}

// A World whose render service draws 160 x 120 pixels in software; the main camera sits at
// (10, 0) and shows 6 units top to bottom (20 pixels a unit).
class RenderServiceWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    service = &world.AddService<RenderService>(SoftwareWindow(), world.assets().root(), false);
    service->renderer().clearColor = kBackground;
    service->CaptureFrames();
    GameObject& camera = world.CreateObject("Main Camera");
    camera.SetPosition({10, 0, 0});
    camera.AddComponent<MainCamera>().orthographicSize = 3;
  }

  SpriteRenderer& AddBox(const char* name, Vec2 at) {
    GameObject& o = world.CreateObject(name);
    o.SetPosition({at.x, at.y, 0});
    SpriteRenderer& r = o.AddComponent<SpriteRenderer>();
    r.sprite.color = ToColorF(kGreen);
    return r;
  }

  Color At(Vec2 world) {
    const Vec2 t = service->renderer().camera().WorldToTargetPoint(world);
    return service->renderer().lastFrame().At(static_cast<int>(t.x), static_cast<int>(t.y));
  }

  World world{WorldOptions{.logToStderr = false}};
  RenderService* service = nullptr;
};

TEST_F(RenderServiceWorld, DrawsActiveRenderersThroughTheMainCamera) {
  AddBox("Shown", {10, 0});
  SpriteRenderer& hidden = AddBox("Disabled", {12, 0});
  hidden.SetEnabled(false);
  AddBox("Inactive", {8, 0}).gameObject().SetActive(false);
  GameObject& gone = AddBox("Destroyed", {10, 2}).gameObject();
  world.Destroy(gone);
  world.Tick(2);  // destroys take effect at the end of the frame
  EXPECT_EQ(At({10, 0}), kGreen);
  EXPECT_EQ(At({12, 0}), kBackground);
  EXPECT_EQ(At({8, 0}), kBackground);
  EXPECT_EQ(At({10, 2}), kBackground);
  hidden.SetEnabled(true);
  world.Tick();
  EXPECT_EQ(At({12, 0}), kGreen);
}

TEST_F(RenderServiceWorld, MaterialPropertiesChangeOneRendererOnly) {
  SpriteRenderer& hit = AddBox("Hit", {9, 0});
  AddBox("Other", {11, 0});
  hit.properties.SetFloat("_FlashAmount", 1);
  world.Tick();
  EXPECT_EQ(At({9, 0}), Color::White());
  EXPECT_EQ(At({11, 0}), kGreen);
}

TEST_F(RenderServiceWorld, DisplaySettingsResizeTheOutput) {
  EXPECT_TRUE(service->ApplyDisplay(200, 150, false));
  EXPECT_TRUE(service->ApplyVSync(1));
  EXPECT_FALSE(service->ApplyDisplay(0, 150, false));
  world.Tick();
  EXPECT_EQ(service->renderer().lastFrame().width, 200);
  EXPECT_EQ(service->renderer().lastFrame().height, 150);
  EXPECT_FLOAT_EQ(service->renderer().camera().PixelsPerUnit(), 25);
}

TEST(RenderServiceHeadless, DoesNoDrawingWork) {
  World world{WorldOptions{.logToStderr = false}};
  auto backend = std::make_unique<HeadlessRenderBackend>();
  HeadlessRenderBackend* raw = backend.get();
  auto& service = world.AddService<RenderService>(std::move(backend), world.assets().root(), true);
  GameObject& o = world.CreateObject("Sprite");
  o.AddComponent<SpriteRenderer>();
  world.Tick(3);
  EXPECT_EQ(raw->liveTextures(), 0) << "not even the shape textures were made";
  EXPECT_EQ(service.renderer().drawnLastFrame(), 0);
}

}  // namespace
}  // namespace engine::render
