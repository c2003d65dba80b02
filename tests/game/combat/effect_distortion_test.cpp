// The shock-wave and collapse templates on a World that draws in software: what the handlers
// animate is what the frame shows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/main_camera.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/render_component.h"
#include "engine/render/render_service.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/target_camera.h"
#include "engine/render/text_label.h"
#include "game/combat/combat_types.h"
#include "game/combat/effect_collapse_handler.h"

namespace {

using namespace engine;
using render::Color;
using render::Image;
using render::SpriteRenderer;

// 320 x 180 pixels showing the game's 32 x 18 units (10 pixels a unit) of a checkerboard of
// 2-unit squares in two colours.
class DistortionWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    render::WindowOptions options;
    options.display = {320, 180, false, 0};
    options.software = true;
    std::string error;
    auto backend = render::SdlRenderBackend::Create(options, error);
    ASSERT_TRUE(backend) << error;
    service = &world.AddService<render::RenderService>(std::move(backend), world.assets().root(), false);
    service->CaptureFrames();
    render::RegisterRenderTypes(world.registry());
    game::RegisterCombatTypes(world.registry());
    world.CreateObject("Main Camera").AddComponent<render::MainCamera>().orthographicSize = 9;
    for (int y = -9; y < 9; y += 2) {
      for (int x = -16; x < 16; x += 2) {
        GameObject& square = world.CreateObject("Square");
        square.SetPosition({x + 1.0f, y + 1.0f, 0});
        auto& r = square.AddComponent<SpriteRenderer>();
        r.sprite.size = {2, 2};
        r.sprite.color = ((x + y) / 2) % 2 == 0 ? engine::Color{0.9f, 0.8f, 0.2f, 1} : engine::Color{0.1f, 0.3f, 0.6f, 1};
      }
    }
    world.Tick();
    plain = service->renderer().lastFrame();
  }

  int Changed(int x0, int y0, int x1, int y1) const {
    const Image& frame = service->renderer().lastFrame();
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += frame.At(x, y) == plain.At(x, y) ? 0 : 1;
    }
    return n;
  }

  World world{WorldOptions{.logToStderr = false}};
  render::RenderService* service = nullptr;
  Image plain;
};

TEST_F(DistortionWorld, ShockWaveBendsTheFrameOnlyOnceItsRingIsOut) {
  // The template's 6 x 6 units: pixels 130 to 190 across, 60 to 120 down.
  GameObject& wave = world.Instantiate("Effect/ShockWave", Vec3{0, 0, 0}, 0);
  world.Tick(2);
  const auto& r = wave.Get<SpriteRenderer>();
  ASSERT_LT(r.properties.GetFloat("_WaveDistanceFromCenter"), 0);
  EXPECT_EQ(Changed(0, 0, 320, 180), 0) << "at -0.1 nothing bends";
  while (r.properties.GetFloat("_WaveDistanceFromCenter") < 0.4f) world.Tick();
  EXPECT_GT(Changed(130, 60, 190, 120), 8) << "mid-wave the squares' edges move";
  EXPECT_EQ(Changed(0, 0, 128, 180) + Changed(192, 0, 320, 180), 0) << "nothing outside the rect";
}

TEST_F(DistortionWorld, CollapseShowsTheCamerasPictureAndGivesTheCameraBack) {
  GameObject& effect = world.Instantiate("Effect/Collapse", Vec3{0, 0, 0}, 0);
  auto& camera = effect.FindChild("Effect Camera")->Get<render::TargetCamera>();
  auto& handler = effect.Get<game::EffectCollapseHandler>();
  world.Tick(3);
  const render::TextureId own = camera.targetTexture.texture;
  const render::TextureId temporary = handler.temporaryRenderTexture.texture;
  ASSERT_TRUE(own);
  ASSERT_TRUE(temporary);
  EXPECT_EQ(camera.target, temporary);
  ASSERT_EQ(effect.Get<SpriteRenderer>().properties.GetFloat("_a"), 4) << "in the hold";
  // The picture is pulled toward the centre: the corners show the plain scene, and a square's
  // edge near the left moves in.
  EXPECT_EQ(Changed(0, 0, 20, 20), 0);
  EXPECT_GT(Changed(40, 60, 120, 120), 200);

  // A new output size: the temporary texture follows it, and the picture still lines up.
  ASSERT_TRUE(service->ApplyDisplay(640, 360, false));
  world.Tick();
  int w = 0;
  int h = 0;
  ASSERT_TRUE(service->renderer().backend().TextureSize(temporary, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);

  effect.SetActive(false);
  EXPECT_EQ(camera.target, own) << "a disabled collapse gives the camera its own texture";
  effect.SetActive(true);
  EXPECT_EQ(camera.target, temporary) << "and takes it again when enabled";
  world.Destroy(effect);
  world.Tick();
  EXPECT_FALSE(service->renderer().backend().TextureSize(temporary, w, h)) << "the temporary texture is released";
}

TEST_F(DistortionWorld, ADestroyedCollapseLeavesASharedCameraDrawingIntoItsOwnTexture) {
  auto& camera = world.CreateObject("Shared Camera").AddComponent<render::TargetCamera>();
  GameObject& effect = world.CreateObject("Collapse");
  effect.AddComponent<SpriteRenderer>();
  effect.AddComponent<game::EffectCollapseHandler>().effectCamera = camera.HandleAs<render::TargetCamera>();
  world.Tick(2);
  const render::TextureId temporary = effect.Get<game::EffectCollapseHandler>().temporaryRenderTexture.texture;
  ASSERT_EQ(camera.target, temporary);
  world.Destroy(effect);
  world.Tick(2);
  EXPECT_EQ(camera.target, camera.targetTexture.texture);
  int w = 0;
  int h = 0;
  EXPECT_FALSE(service->renderer().backend().TextureSize(temporary, w, h));
}

// A list of 40-pixel rows, red and green by turns, in a scroll view (clipped to x 60 to 360,
// y 420 to 620), with a blurred panel over its left half.
class BlurredList : public render::RenderComponent {
 public:
  static constexpr render::Rect kView{60, 420, 300, 200};
  static constexpr render::Rect kPanel{60, 420, 150, 200};
  void Draw(render::Renderer& renderer) override {
    render::MeshDrawParams ui;
    ui.orderInLayer = 1;
    renderer.PushClip(kView);
    for (int row = 0; row < 7; ++row) {
      const Color c = row % 2 == 0 ? Color{255, 0, 0, 255} : Color{0, 255, 0, 255};
      renderer.DrawMesh(render::FilledQuad({40, 400.0f + 40 * row, 380, 40}, render::FillMethod::Horizontal,
                                           render::FillOrigin::Left, 1, false, c),
                        {}, ui);
    }
    renderer.PopClip();
    renderer.DrawBackdropBlur(&kPanel, 1, 2, 0, 2);
  }
};

TEST_F(DistortionWorld, ScreenshotOfEveryDrawingAtOnce) {
  ASSERT_TRUE(service->ApplyDisplay(1280, 720, false));  // 40 pixels a unit
  world.Tick();
  const Image scene = service->renderer().lastFrame();
  ASSERT_EQ(scene.width, 1280);
  GameObject& collapse = world.Instantiate("Effect/Collapse", Vec3{0, 0, 0}, 0);
  // The wave's rect: 240 pixels square about (960, 200).
  GameObject& wave = world.Instantiate("Effect/ShockWave", Vec3{8, 4, 0}, 0);
  world.CreateObject("List").AddComponent<BlurredList>();
  GameObject& number = world.CreateObject("Damage Number");
  number.SetPosition({700, 120, 0});  // pixels from the bottom-left
  auto& label = number.AddComponent<render::TextLabel>();
  label.screenSpace = true;
  label.fontSize = 48;
  label.text = "1234";
  label.outline = {3, {0, 0, 0, 1}};
  ASSERT_TRUE(service->OpenFont(""));
  world.Tick(2);
  const auto& waveProperties = wave.Get<SpriteRenderer>().properties;
  ASSERT_LT(waveProperties.GetFloat("_WaveDistanceFromCenter"), 0);
  ASSERT_EQ(collapse.Get<SpriteRenderer>().properties.GetFloat("_a"), 4);
  const Image collapsed = service->renderer().lastFrame();
  while (waveProperties.GetFloat("_WaveDistanceFromCenter") < 0.45f) world.Tick();
  ASSERT_EQ(collapse.Get<SpriteRenderer>().properties.GetFloat("_a"), 4) << "still in the hold";

  const auto path = std::filesystem::temp_directory_path() / "distortion_screenshot.png";
  ASSERT_TRUE(service->WriteScreenshot(path));
  std::string error;
  const auto shot = render::LoadImageFile(path, error);
  ASSERT_TRUE(shot) << error;
  std::filesystem::remove(path);
  const auto differ = [](const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
    }
    return n;
  };
  // The collapse: the corners show the scene, the middle its picture pulled in.
  EXPECT_EQ(differ(*shot, scene, 0, 0, 40, 40), 0);
  EXPECT_GT(differ(*shot, scene, 400, 300, 600, 420), 2000);
  // The shock wave bends the collapsed picture under its ring only.
  EXPECT_GT(differ(*shot, collapsed, 840, 80, 1080, 320), 200);
  EXPECT_EQ(differ(*shot, collapsed, 1100, 0, 1280, 400), 0);
  // The list: sharp rows inside the view, nothing past its clip, a blend of rows under the panel.
  EXPECT_EQ(shot->At(300, 425), (Color{255, 0, 0, 255}));
  EXPECT_EQ(shot->At(300, 460), (Color{0, 255, 0, 255}));
  for (const Color c : {shot->At(380, 440), shot->At(300, 640)}) {
    EXPECT_FALSE(c == (Color{255, 0, 0, 255}) || c == (Color{0, 255, 0, 255}));
  }
  const Color blurred = shot->At(120, 480);  // where a green row meets a red one
  EXPECT_GT(blurred.r, 40);
  EXPECT_GT(blurred.g, 40);
  // The number: white glyphs with black round them, right of and below (700, 600).
  int white = 0;
  int outline = 0;
  for (int y = 590; y < 680; ++y) {
    for (int x = 690; x < 880; ++x) {
      const Color c = shot->At(x, y);
      white += c.r > 230 && c.g > 230 && c.b > 230 ? 1 : 0;
      outline += c.r < 12 && c.g < 12 && c.b < 12 ? 1 : 0;
    }
  }
  EXPECT_GT(white, 300);
  EXPECT_GT(outline, 300);
}

}  // namespace
