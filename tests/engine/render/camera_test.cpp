/*
 * Checks the camera's conversions between world units and pixels in both directions. Screen points
 * count y upward from the bottom, target points downward from the top, and both scale by the pixel
 * height over twice the orthographic size.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::render {
namespace {

struct ProjectCase {
  Vec2 cameraPosition;
  float size;
  Vec2 world;
  Vec2 screen;
};

// 800 x 600 output: size 5 gives 60 pixels per unit, size 3 gives 100.
class CameraProjection : public ::testing::TestWithParam<ProjectCase> {};

// For the camera at (10, -2) with size 5, the point (8, -3) is 2 left and 1 down, so it lands at
// 400 - 120 = 280 and 300 - 60 = 240.
TEST_P(CameraProjection, WorldToScreenAndBack) {
  const auto& c = GetParam();
  Camera camera;
  camera.SetPixelSize(800, 600);
  camera.position = c.cameraPosition;
  camera.orthographicSize = c.size;
  const Vec2 screen = camera.WorldToScreenPoint(c.world);
  EXPECT_NEAR(screen.x, c.screen.x, 1e-3f);
  EXPECT_NEAR(screen.y, c.screen.y, 1e-3f);
  const Vec2 world = camera.ScreenToWorldPoint(c.screen);
  EXPECT_NEAR(world.x, c.world.x, 1e-4f);
  EXPECT_NEAR(world.y, c.world.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CameraProjection,
    ::testing::Values(ProjectCase{{0, 0}, 5, {0, 0}, {400, 300}},
                      ProjectCase{{0, 0}, 5, {0, 5}, {400, 600}},
                      ProjectCase{{0, 0}, 5, {0, -5}, {400, 0}},
                      ProjectCase{{0, 0}, 5, {1, 1}, {460, 360}},
                      ProjectCase{{10, -2}, 5, {10, -2}, {400, 300}},
                      ProjectCase{{10, -2}, 5, {8, -3}, {280, 240}},
                      ProjectCase{{0, 0}, 3, {-4, 3}, {0, 600}},
                      ProjectCase{{2, 2}, 3, {2.5f, 1.5f}, {450, 250}}));

// Relies on the default size showing 5 units above and below the centre.
TEST(Camera, TargetPointsCountFromTheTop) {
  Camera camera;
  camera.SetPixelSize(800, 600);
  const Vec2 top = camera.WorldToTargetPoint({0, 5});
  EXPECT_FLOAT_EQ(top.y, 0);
  const Vec2 bottom = camera.WorldToTargetPoint({0, -5});
  EXPECT_FLOAT_EQ(bottom.y, 600);
}

// Size 0 makes the view zero units high, and the conversion must still give finite numbers.
TEST(Camera, ZeroSizeDoesNotDivideByZero) {
  Camera camera;
  camera.orthographicSize = 0;
  const Vec2 world = camera.ScreenToWorldPoint({0, 0});
  EXPECT_TRUE(std::isfinite(world.x) && std::isfinite(world.y));
}

}  // namespace
}  // namespace engine::render
