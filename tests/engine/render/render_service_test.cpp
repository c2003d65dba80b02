/*
 * Runs the render service inside a real World and checks the captured frame, the log and the draw
 * counts. The fixture adds the service with a software backend, then a main camera; a test adds
 * objects, calls Tick and reads pixels by world position through At. Changes show up only after a
 * Tick, so a test that alters a component ticks again before probing. The last test swaps in the
 * headless backend to check that drawing is skipped there.
 */
#include "engine/render/render_service.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/main_camera.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/target_camera.h"
#include "engine/render/tile_map_renderer.h"
#include "engine/tilemap/tilemap.h"

namespace engine::render {
namespace {

constexpr Color kBackground{0, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};

// Builds a backend that needs no screen. The driver variable has to be set before Create, because
// SDL reads it when its video part starts. The check is an EXPECT since gtest's fatal ASSERT
// cannot be used in a function that returns a value.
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
    // At reads lastFrame, so capturing is switched on before the first tick.
    service->CaptureFrames();
    GameObject& camera = world.CreateObject("Main Camera");
    camera.SetPosition({10, 0, 0});
    // This is half the visible height: 120 pixels over 6 units gives 20 pixels a unit, and the
    // 160-pixel width shows 8 units, x 6 to 14.
    camera.AddComponent<MainCamera>().orthographicSize = 3;
  }

  // Adds a green sprite of the default shape and size, one unit across, so a box at x 10 covers
  // 9.5 to 10.5. The returned renderer belongs to its object in the world.
  SpriteRenderer& AddBox(const char* name, Vec2 at) {
    GameObject& o = world.CreateObject(name);
    o.SetPosition({at.x, at.y, 0});
    SpriteRenderer& r = o.AddComponent<SpriteRenderer>();
    r.sprite.color = ToColorF(kGreen);
    return r;
  }

  // Reads the last frame's pixel at a world position, which must lie in the main camera's view:
  // (12, 0) is 2 units right of the centre and becomes pixel (120, 60). The parameter hides the
  // fixture's World of the same name.
  Color At(Vec2 world) {
    const Vec2 t = service->renderer().camera().WorldToTargetPoint(world);
    return service->renderer().lastFrame().At(static_cast<int>(t.x), static_cast<int>(t.y));
  }

  World world{WorldOptions{.logToStderr = false}};
  // Set in SetUp and owned by the world, so it must not be used after the world is gone.
  RenderService* service = nullptr;
};

// Draws a quad over the output's left half, with one index past its vertices when `broken`.
class QuadDrawer : public RenderComponent {
 public:
  bool broken = false;
  void Draw(Renderer& renderer) override {
    Mesh mesh = FilledQuad({0, 0, 80, 120}, FillMethod::Horizontal, FillOrigin::Left, 1, false, kGreen);
    if (broken) mesh.indices[4] = 9;
    renderer.DrawMesh(mesh, {}, {});
  }
};

TEST_F(RenderServiceWorld, ARefusedMeshIsLoggedOncePerDrawerAndTheFrameGoesOn) {
  int refusals = 0;
  world.log().AddListener([&](std::string_view line, LogType, std::string_view) {
    if (line.find("index outside") != std::string_view::npos) ++refusals;
  });
  world.CreateObject("Broken A").AddComponent<QuadDrawer>().broken = true;
  world.CreateObject("Broken B").AddComponent<QuadDrawer>().broken = true;
  world.CreateObject("Sound").AddComponent<QuadDrawer>();
  // Three frames with two broken drawers would give six messages if each refusal were logged; the
  // expected two show one per drawer.
  world.Tick(3);
  EXPECT_EQ(refusals, 2);
  EXPECT_EQ(service->renderer().lastFrame().At(40, 60), kGreen);
}

TEST_F(RenderServiceWorld, ExtraCameraDrawsTheWorldIntoItsTargetShownByASprite) {
  AddBox("Far Box", {30, 0});  // out of the main camera's view (x 6 to 14)
  GameObject& eye = world.CreateObject("Effect Camera");
  eye.SetPosition({30, 0, 0});
  TargetCamera& camera = eye.AddComponent<TargetCamera>();
  camera.orthographicSize = 1;
  // With 2 units over 40 pixels the target also has 20 pixels a unit. It covers x 29 to 31, so the
  // Screen sprite at x 10 is outside the view that it displays.
  camera.targetTexture = {40, 40, {}};
  GameObject& screen = world.CreateObject("Screen");
  screen.SetPosition({10, 0, 0});
  SpriteRenderer& shown = screen.AddComponent<SpriteRenderer>();
  shown.sprite.size = {2, 2};
  world.Tick();
  ASSERT_TRUE(camera.target) << "the camera made its texture when enabled";
  // The texture exists only after the first tick, so the sprite gets it here and the second tick
  // shows it.
  shown.properties.SetTexture("_MainTex", camera.target);
  world.Tick();
  EXPECT_EQ(At({10, 0}), kGreen) << "the far box, seen by the extra camera";
  // 0.8 units from the centre is inside the 2 x 2 sprite but outside the box, which reaches 0.5.
  EXPECT_EQ(At({10.8f, 0.8f}), kBackground) << "the camera's view round it";
  EXPECT_EQ(At({12, 0}), kBackground);
}

TEST_F(RenderServiceWorld, DrawsActiveRenderersThroughTheMainCamera) {
  AddBox("Shown", {10, 0});
  SpriteRenderer& hidden = AddBox("Disabled", {12, 0});
  hidden.SetEnabled(false);
  AddBox("Inactive", {8, 0}).gameObject().SetActive(false);
  // The reference is good only until the tick that carries out the destroy; the later check uses
  // the position instead.
  GameObject& gone = AddBox("Destroyed", {10, 2}).gameObject();
  world.Destroy(gone);
  world.Tick(2);  // destroys take effect at the end of the frame
  EXPECT_EQ(At({10, 0}), kGreen);
  EXPECT_EQ(At({12, 0}), kBackground);
  EXPECT_EQ(At({8, 0}), kBackground);
  EXPECT_EQ(At({10, 2}), kBackground);
  // Shows that the spot was empty because the renderer was disabled, not because it was out of
  // view.
  hidden.SetEnabled(true);
  world.Tick();
  EXPECT_EQ(At({12, 0}), kGreen);
}

TEST_F(RenderServiceWorld, MaterialPropertiesChangeOneRendererOnly) {
  SpriteRenderer& hit = AddBox("Hit", {9, 0});
  AddBox("Other", {11, 0});
  // A full flash replaces the green with white. The setting lives in this renderer's own
  // properties, so the other box must keep its colour.
  hit.properties.SetFloat("_FlashAmount", 1);
  world.Tick();
  EXPECT_EQ(At({9, 0}), Color::White());
  EXPECT_EQ(At({11, 0}), kGreen);
}

TEST_F(RenderServiceWorld, ABrokenFontSettingFallsBackToFontconfig) {
  std::vector<std::string> warnings;
  world.log().AddListener([&](std::string_view m, LogType t, std::string_view) {
    // Copies the text, since a string_view does not own the message it points to.
    if (t == LogType::Warning) warnings.emplace_back(m);
  });
  // Opening succeeds although the path is bad, because a system font takes its place. The machine
  // running the test therefore needs a CJK font that the lookup can find.
  EXPECT_TRUE(service->OpenFont("/no/such/font.ttf"));
  EXPECT_EQ(service->renderer().fonts().path(), FontLibrary::FindSystemCjkFont());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("/no/such/font.ttf"), std::string::npos);
}

TEST_F(RenderServiceWorld, DisplaySettingsResizeTheOutput) {
  EXPECT_TRUE(service->ApplyDisplay(200, 150, false));
  EXPECT_TRUE(service->ApplyVSync(1));
  // A width of 0 is refused and must leave the earlier 200 x 150 in force, as the frame size below
  // confirms.
  EXPECT_FALSE(service->ApplyDisplay(0, 150, false));
  world.Tick();
  EXPECT_EQ(service->renderer().lastFrame().width, 200);
  EXPECT_EQ(service->renderer().lastFrame().height, 150);
  // The camera still shows 6 units top to bottom, so 150 pixels make 25 a unit.
  EXPECT_FLOAT_EQ(service->renderer().camera().PixelsPerUnit(), 25);
}

TEST_F(RenderServiceWorld, TileMapDrawsTheCellsInView) {
  GameObject& level = world.CreateObject("Level");
  auto& tilemap = level.AddComponent<tilemap::Tilemap>();
  tilemap.map.AddLayer("Ground");
  // Both corners are included: 201 columns by 98 rows. Row -3 spans y -3 to -2 and is the only
  // ground row in view.
  tilemap.map.BoxFill("Ground", {-100, -100}, {100, -3}, 1);
  tilemap.map.AddLayer("Decoration", tilemap::TileLayerKind::Decoration);
  tilemap.map.Set("Decoration", {9, 1}, 2);
  tilemap.map.Set("Decoration", {11, 1}, 7);  // no appearance: not drawn
  auto& tiles = level.AddComponent<TileMapRenderer>();
  // The tile number is left at its default, which has to match the 1 used in BoxFill for the
  // ground to turn green.
  TileAppearance ground;
  ground.sprite.color = ToColorF(kGreen);
  TileAppearance flower;
  flower.tile = 2;
  flower.sprite.shape = SpriteShape::Circle;
  flower.sprite.color = {0, 0, 1, 1};
  tiles.tiles = {ground, flower};
  world.Tick();
  EXPECT_EQ(At({10, -2.5f}), kGreen);
  // Close to the view's lower left corner, where culling that is too tight would drop the cell.
  EXPECT_EQ(At({6.5f, -2.9f}), kGreen);
  EXPECT_EQ(At({9.5f, 1.5f}), (Color{0, 0, 255, 255}));
  EXPECT_EQ(At({11.5f, 1.5f}), kBackground);
  EXPECT_EQ(At({10, 0}), kBackground);
  // The view is 8 x 6 cells; of the 20,000 ground cells only those in it are drawn.
  EXPECT_LT(service->renderer().drawnLastFrame(), 60);

  // Lifting the object by 3 brings the top ground row to y 0 to 1, so the probe at 0.5 is green
  // where the background was.
  level.transform().localPosition = {0, 3, 0};
  world.Tick();
  EXPECT_EQ(At({10, 0.5f}), kGreen) << "the map moves with its object";
}

struct BrokenDrawer : RenderComponent {
  void Draw(Renderer&) override { throw std::runtime_error("no picture"); }
};

TEST_F(RenderServiceWorld, ADrawerThatThrowsLosesOnlyItsOwnDrawing) {
  std::vector<std::string> errors;
  world.log().AddListener([&](std::string_view m, LogType t, std::string_view) {
    if (t == LogType::Error) errors.emplace_back(m);
  });
  world.CreateObject("Broken").AddComponent<BrokenDrawer>();
  AddBox("Shown", {10, 0});
  world.Tick();
  EXPECT_EQ(At({10, 0}), kGreen);
  ASSERT_EQ(errors.size(), 1u);
  // The message has to name the object as well as the exception, or the log would not tell which
  // drawer failed.
  EXPECT_NE(errors[0].find("Broken"), std::string::npos);
  EXPECT_NE(errors[0].find("no picture"), std::string::npos);
}

TEST(RenderServiceHeadless, DoesNoDrawingWork) {
  World world{WorldOptions{.logToStderr = false}};
  auto backend = std::make_unique<HeadlessRenderBackend>();
  // Taken before the move empties the unique_ptr. The service owns the backend from then on, so
  // the pointer lasts as long as the world.
  HeadlessRenderBackend* raw = backend.get();
  auto& service = world.AddService<RenderService>(std::move(backend), world.assets().root(), true);
  GameObject& o = world.CreateObject("Sprite");
  o.AddComponent<SpriteRenderer>();
  service.renderer().debug().DrawCircle(Color::White(), {0, 0}, 1, 0.05f, 8);
  world.Tick(3);
  EXPECT_EQ(raw->liveTextures(), 0) << "not even the shape textures were made";
  EXPECT_EQ(service.renderer().drawnLastFrame(), 0);
  EXPECT_EQ(service.renderer().debug().lineCount(), 0u) << "debug lines still run out";
}

}  // namespace
}  // namespace engine::render
