/*
 * Checks debug lines from the list they are kept in to the pixels they leave in a frame, and the
 * waits that a frame pacer hands out. The pacer is given its times by the test, so nothing really
 * sleeps.
 */
#include "engine/render/debug_draw.h"

#include <gtest/gtest.h>

#include "engine/render/frame_pacer.h"
#include "engine/render/headless_render_backend.h"
#include "tests/engine/render/software_frame.h"

namespace engine::render {
namespace {

TEST(DebugDraw, FourSegmentsTraceAnInscribedSquare) {
  DebugDraw debug;
  debug.DrawCircle(Color::White(), {1, 2}, 2, 0, 4);
  // The corners go counter-clockwise from the rightmost point, and the first is repeated so that
  // the last segment is seen to close the circle.
  const Vec2 corners[] = {{3, 2}, {1, 4}, {-1, 2}, {1, 0}, {3, 2}};
  ASSERT_EQ(debug.lines().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(debug.lines()[i].from.x, corners[i].x, 1e-5f);
    EXPECT_NEAR(debug.lines()[i].from.y, corners[i].y, 1e-5f);
    EXPECT_NEAR(debug.lines()[i].to.x, corners[i + 1].x, 1e-5f);
    EXPECT_NEAR(debug.lines()[i].to.y, corners[i + 1].y, 1e-5f);
  }
  // Zero segments add nothing, so the count stays at 4.
  debug.DrawCircle(Color::White(), {0, 0}, 1, 0, 0);
  EXPECT_EQ(debug.lines().size(), 4u);
}

TEST(DebugDraw, LinesLastTheirDuration) {
  HeadlessRenderBackend backend;
  Camera camera;
  DebugDraw debug;
  debug.DrawLine({0, 0}, {1, 1}, Color::White(), 0);
  debug.DrawLine({0, 0}, {1, 1}, Color::White(), 0.05f);
  // Each render takes 0.02 s off: the longer line has 0.03 s, then 0.01 s left and is gone after
  // the third, while the line of duration 0 goes after the first.
  debug.Render(backend, camera, 0.02f);
  EXPECT_EQ(debug.lineCount(), 1u);
  debug.Render(backend, camera, 0.02f);
  EXPECT_EQ(debug.lineCount(), 1u);
  debug.Render(backend, camera, 0.02f);
  EXPECT_EQ(debug.lineCount(), 0u);
}

using DebugLines = SoftwareFrame;

// The frame shows 20 x 10 world units, 10 pixels a unit, centred on the origin: lines whose
// ends both lie outside it still show where they cross it.
TEST_F(DebugLines, LinesCrossingTheViewShowThoughBothEndsAreOutside) {
  constexpr Color kGreen{0, 255, 0, 255};
  DebugDraw& debug = renderer->debug();
  debug.DrawLine({-50, 0}, {50, 0}, Color::White());
  debug.DrawLine({3, 40}, {3, -40}, kGreen);
  debug.DrawLine({-12, 2}, {2, -12}, Color::White());  // in from the left, out at the bottom
  debug.DrawLine({-30, 20}, {30, 20}, kGreen);          // above the view
  Finish();
  EXPECT_EQ(Px(5, 50), Color::White());
  EXPECT_EQ(Px(195, 50), Color::White());
  EXPECT_EQ(Px(130, 5), kGreen);
  EXPECT_EQ(Px(130, 95), kGreen);
  int diagonal = 0;
  // Pixel (20, 70) is world (-8, -2), on the line x + y = -10. Neighbouring pixels count too,
  // since rounding may shift a slanted line by one.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) diagonal += Px(20.0f + dx, 70.0f + dy) == Color::White() ? 1 : 0;
  EXPECT_GT(diagonal, 0) << "the diagonal passes (20, 70)";
}

TEST(FramePacer, SleepsOutTheRestOfTheFrameAndNeverCatchesUp) {
  using namespace std::chrono_literals;
  FramePacer pacer(50);  // 20 ms
  const auto t0 = FramePacer::Clock::time_point{} + 1s;
  EXPECT_EQ(pacer.NextWait(t0), 0ms);
  EXPECT_EQ(pacer.NextWait(t0 + 5ms), 15ms) << "a present that took 5 ms counts";
  EXPECT_EQ(pacer.NextWait(t0 + 100ms), 0ms) << "late";
  // The late frame at 100 ms sets the next one due at 120 ms. Keeping the old schedule would give
  // 0 here and rush frames to catch up.
  EXPECT_EQ(pacer.NextWait(t0 + 101ms), 19ms) << "a new schedule from the late frame";
  FramePacer off(0);
  EXPECT_EQ(off.NextWait(t0), 0ms);
  EXPECT_EQ(off.NextWait(t0 + 1ms), 0ms);
}

}  // namespace
}  // namespace engine::render
