/*
 * Checks ToolManager's colour, angle and circle helpers, the ground and entity settings read
 * through TagLayerMaskManager, and the graph scan of AStarManager. The colour and angle helpers
 * work on their arguments alone. The other tests make a World current first, because the static
 * calls take no World and work on the current one.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/core/astar_manager.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/render_service.h"
#include "game/core/path_graph.h"
#include "game/core/tag_layer_mask_manager.h"
#include "game/core/tool_manager.h"

using namespace engine;
using game::ToolManager;

namespace {

struct ColorCase {
  Color color;
  const char* hex;
};

TEST(ToolManager, ColorToHexRoundsHalvesToEvenAndDropsAlpha) {
  const ColorCase cases[] = {
      {{1, 0.5f, 0, 1}, "#FF8000"},           // 127.5 -> 128
      {{0, 0, 0, 0.3f}, "#000000"},
      {{0.5f / 255.0f * 5, 0, 0, 1}, "#020000"},  // 2.5 -> 2
      {{1.5f, -0.2f, 0.2f, 1}, "#FF0033"},    // out of range clamped
  };
  for (const auto& c : cases) EXPECT_EQ(ToolManager::ColorToHex(c.color), c.hex);
}

TEST(ToolManager, HexToColorReadsHtmlFormsAndGivesNoColourOtherwise) {
  EXPECT_EQ(ToolManager::HexToColor("#ffbd4f"), (Color{1, 0xbd / 255.0f, 0x4f / 255.0f, 1}));
  EXPECT_EQ(ToolManager::HexToColor("#FF000080"), (Color{1, 0, 0, 0x80 / 255.0f}));
  // The short form doubles each digit, so f stands for ff and gives a full 1.
  EXPECT_EQ(ToolManager::HexToColor("#0f0"), (Color{0, 1, 0, 1}));
  // Bad input gives zero alpha too, which tells it apart from real black, whose alpha is 1.
  for (const char* bad : {"", "ffbd4f", "#ffbd4", "#gg0000", "#ffbd4f00ff", "red"})
    EXPECT_EQ(ToolManager::HexToColor(bad), (Color{0, 0, 0, 0})) << bad;
  EXPECT_TRUE(ToolManager::IsRgbHex("#b4ee00"));
  // Only # and six hex digits pass: the form with alpha is refused, and "b4ee00#" has the right
  // length but its # at the wrong end.
  for (const char* bad : {"#b4ee0", "#b4ee00ff", "b4ee00#", "#b4ee0z", "<color>"}) EXPECT_FALSE(ToolManager::IsRgbHex(bad));
}

TEST(ToolManager, AnglesAndVectors) {
  Vec2 up = ToolManager::AngleToVector(90);
  EXPECT_NEAR(up.x, 0, 1e-6);
  EXPECT_NEAR(up.y, 1, 1e-6);
  // Angles are in degrees, counterclockwise from the x axis. Straight down gives -90, not 270, and
  // the vector's length does not matter.
  EXPECT_NEAR(ToolManager::VectorToAngle({-1, 0}), 180, 1e-4);
  EXPECT_NEAR(ToolManager::VectorToAngle({0, -2}), -90, 1e-4);
}

TEST(ToolManager, DrawCircleDrawsTheChordsOfTheCircle) {
  World world(WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  ToolManager::DrawCircle({1, 0, 0, 1}, {1, 2, 3}, 2, 0.5f, 4);  // no renderer: nothing, no crash
  auto& render = world.AddService<render::RenderService>(std::make_unique<render::HeadlessRenderBackend>(),
                                                         world.assets().root(), true);
  ToolManager::DrawCircle({1, 0, 0, 1}, {1, 2, 3}, 2, 0.5f, 4);
  // A circle of no segments adds no line, so the four counted below all come from the call before.
  ToolManager::DrawCircle({1, 0, 0, 1}, {0, 0, 0}, 2, 1, 0);
  const auto& lines = render.renderer().debug().lines();
  ASSERT_EQ(lines.size(), 4u);
  const Vec2 corners[] = {{3, 2}, {1, 4}, {-1, 2}, {1, 0}};
  // Each chord starts where the last one ended. The remainder brings the fourth chord's end back
  // to corner 0, which closes the circle.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(lines[i].from.x, corners[i].x, 1e-5);
    EXPECT_NEAR(lines[i].from.y, corners[i].y, 1e-5);
    EXPECT_NEAR(lines[i].to.x, corners[(i + 1) % 4].x, 1e-5);
    EXPECT_NEAR(lines[i].to.y, corners[(i + 1) % 4].y, 1e-5);
    EXPECT_EQ(lines[i].color, render::ToColor8({1, 0, 0, 1}));
  }
}

TEST(TagLayerMaskManager, ReadsTheBoundInstanceAndDefaultsWithoutOne) {
  World world(WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  // With no instance the layer masks read as 0, which matches no layer, while the tag still has
  // its default name.
  EXPECT_EQ(game::TagLayerMaskManager::GetLayerGround(), 0u);
  EXPECT_EQ(game::TagLayerMaskManager::GetTagGround(), "Ground");
  auto& m = world.CreateObject("Managers").AddComponent<game::TagLayerMaskManager>();
  m.layerGround = 0b100;
  m.layerEntity = 0b1000;
  EXPECT_EQ(game::TagLayerMaskManager::GetLayerGround(), 0b100u);
  EXPECT_EQ(game::TagLayerMaskManager::GetLayerEntity(), 0b1000u);
  world.Destroy(m.gameObject());
  world.Tick();
  // The entity mask is 0 again once the component is destroyed and a frame has run, so the lookup
  // does not hold on to the old instance.
  EXPECT_EQ(game::TagLayerMaskManager::GetLayerEntity(), 0u);
}

// Stands in for a real graph and only counts its scans, so the test can see which graphs were
// reached.
struct CountingGraph : game::PathGraph {
  int scans = 0;
  void Scan() override { ++scans; }
};

TEST(AStarManager, ScanRebuildsEveryActiveGraph) {
  World world(WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  auto& a = world.CreateObject("A").AddComponent<CountingGraph>();
  auto& b = world.CreateObject("B").AddComponent<CountingGraph>();
  auto& off = world.CreateObject("Off").AddComponent<CountingGraph>();
  off.gameObject().SetActive(false);
  // The result is the number of graphs scanned: three exist, but the one on the inactive object is
  // passed over.
  EXPECT_EQ(game::AStarManager::AStarScan(), 2);
  EXPECT_EQ(a.scans, 1);
  EXPECT_EQ(b.scans, 1);
  EXPECT_EQ(off.scans, 0);
}

}  // namespace
