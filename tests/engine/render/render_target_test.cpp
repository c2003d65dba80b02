/*
 * Checks textures that can be drawn into: a camera pass and a copy, sizes that follow the output,
 * and clean release. The first two tests read pixels and texture sizes from a software renderer;
 * the last counts live textures on the headless backend over many frames. A pass runs from
 * BeginTargetPass to EndTargetPass and must have returned true before anything is drawn into it.
 * Its target can then be used as an ordinary sprite texture.
 */
#include <SDL.h>

#include "engine/render/headless_render_backend.h"
#include "engine/render/mesh_builders.h"
#include "tests/engine/render/software_frame.h"

namespace engine::render {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

using RenderTargets = SoftwareFrame;

// Makes a one-unit sprite with the default shape. White leaves an applied texture's colours
// unchanged.
Sprite Box(Color color) {
  Sprite s;
  s.color = ToColorF(color);
  return s;
}

TEST_F(RenderTargets, WorldDrawnIntoATargetShowsWhereverTheTargetIsDrawn) {
  // The pass's camera sees 2 x 1 units over its 40 x 20 target; a red unit box at its left half.
  const TextureId target = renderer->backend().CreateRenderTarget(40, 20);
  ASSERT_TRUE(target);
  // The last argument is half the visible height: 1 unit over 20 pixels, so 20 pixels a unit and 2
  // units across. The box at -0.5 fills x -1 to 0, the target's left 20 pixels.
  ASSERT_TRUE(renderer->BeginTargetPass(target, {0, 0}, 0.5f));
  SpriteDrawParams left;
  left.position = {-0.5f, 0};
  renderer->DrawSprite(Box(kRed), left);
  renderer->DrawBackdropBlur(nullptr, 1, 1);  // screen items stay out of a camera pass
  renderer->EndTargetPass();

  const TextureId copy = renderer->backend().CreateRenderTarget(40, 20);
  ASSERT_TRUE(renderer->CopyInto(target, copy));
  // A sprite of 4 x 2 units (80 x 40 pixels at the main camera's 20 pixels a unit) shows it.
  renderer->camera().orthographicSize = 2.5f;
  renderer->BeginFrame();
  Sprite screen = Box(Color::White());
  screen.size = {4, 2};
  SpriteDrawParams shown;
  // Shows the copy, not the target, so the red pixel below depends on both the pass and CopyInto.
  shown.texture = copy;
  renderer->DrawSprite(screen, shown);
  Finish();
  // The sprite spans x 60..140, y 30..70 on the 200 x 100 output.
  EXPECT_EQ(Px(80, 50), kRed);
  EXPECT_EQ(Px(120, 50), Color::Black()) << "the target was cleared before the pass";
  EXPECT_EQ(Px(30, 50), Color::Black());

  renderer->backend().DestroyTexture(copy);
  EXPECT_FALSE(renderer->CopyInto(target, copy)) << "a released target takes no copy";
  // A refused pass was not started, so no EndTargetPass follows.
  EXPECT_FALSE(renderer->BeginTargetPass(copy, {0, 0}, 1)) << "nor a camera's drawing";
  renderer->BeginFrame();
  // The params still hold the destroyed texture's id; the sprite must then draw nothing, not a
  // plain white box.
  renderer->DrawSprite(screen, shown);
  Finish();
  EXPECT_EQ(Px(80, 50), Color::Black()) << "and draws nothing";
  renderer->backend().DestroyTexture(target);
}

TEST_F(RenderTargets, OutputSizedTargetsFollowAResize) {
  RenderTexture fixed{40, 20, {}};
  // Leaving the size at its default makes the texture take the output's size, unlike the fixed 40
  // x 20 one.
  RenderTexture output;
  ASSERT_TRUE(renderer->MakeRenderTexture(fixed));
  ASSERT_TRUE(renderer->MakeRenderTexture(output));
  ASSERT_TRUE(renderer->backend().SetDisplay(300, 150, false));
  // Sizes are compared after BeginFrame, by which time the renderer must have caught up with the
  // new display.
  renderer->BeginFrame();
  int w = 0;
  int h = 0;
  ASSERT_TRUE(renderer->backend().TextureSize(output.texture, w, h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 150);
  ASSERT_TRUE(renderer->backend().TextureSize(fixed.texture, w, h));
  EXPECT_EQ(w, 40);

  // The blur's working targets follow too: a blur over the new right edge still lands there.
  ScreenQuad white;
  white.texture = Checkerboard(300, 150, 300);
  // Covers the right half in white. The blurred strip starts 100 pixels from its edge, too far for
  // black to bleed in, so a dark pixel at x 295 would mean the blur missed the new area.
  white.target = {150, 0, 150, 150};
  renderer->DrawScreenQuad(white);
  const Rect right{250, 0, 50, 150};
  renderer->DrawBackdropBlur(&right, 1, 2);
  Finish();
  EXPECT_GT(Px(295, 75).r, 240) << "white stays white inside the blur near the new edge";

  // A lost device makes every target again; they keep working.
  SDL_Event reset{};
  // Pushed by hand to stand in for a real device reset, and before BeginFrame so that the renderer
  // can react there.
  reset.type = SDL_RENDER_TARGETS_RESET;
  SDL_PushEvent(&reset);
  SDL_PumpEvents();
  renderer->BeginFrame();
  ASSERT_TRUE(renderer->backend().TextureSize(fixed.texture, w, h));
  EXPECT_EQ(w, 40);
  EXPECT_TRUE(renderer->backend().SetRenderTarget(output.texture));
  renderer->backend().SetRenderTarget({});
  // Keeps the id so it can still be tried after the release, whatever that does to the field.
  const TextureId released = output.texture;
  renderer->ReleaseRenderTexture(fixed);
  renderer->ReleaseRenderTexture(output);
  EXPECT_FALSE(renderer->backend().SetRenderTarget(released));
}

TEST(HeadlessRenderTargets, FramesOfTargetsMeshesClipsAndBlurLeaveNothingBehind) {
  auto owned = std::make_unique<HeadlessRenderBackend>(320, 180);
  // Taken before the move; the renderer owns the backend afterwards and is declared later in the
  // same scope, so both end together.
  HeadlessRenderBackend& backend = *owned;
  Renderer renderer(std::move(owned), std::filesystem::temp_directory_path());
  int afterFirst = -1;
  for (int frame = 0; frame < 100; ++frame) {
    RenderTexture scratch;
    ASSERT_TRUE(renderer.MakeRenderTexture(scratch));
    renderer.BeginFrame();
    ASSERT_TRUE(renderer.BeginTargetPass(scratch.texture, {0, 0}, 5));
    renderer.DrawSprite(Sprite{}, {});
    renderer.EndTargetPass();
    renderer.PushClip({10, 10, 100, 100});
    // Intersects with the first clip to x and y 50 to 110. Each push needs its own pop before the
    // frame ends.
    renderer.PushClip({50, 50, 100, 100});
    renderer.DrawMesh(FilledQuad({0, 0, 200, 200}, FillMethod::Radial360, FillOrigin::Top, 0.7f, true, kBlue), {}, {});
    renderer.PopClip();
    renderer.PopClip();
    renderer.DrawBackdropBlur(nullptr, 0.5f, 3);
    SpriteEffect wave;
    wave.waveDistance = 0.5f;
    renderer.DrawSpriteEffect(Sprite{}, {}, wave);
    renderer.EndFrame(0.016f);
    renderer.ReleaseRenderTexture(scratch);
    // The first frame fills the caches, so its count is the baseline; any later growth is a
    // texture left behind.
    if (frame == 0) afterFirst = backend.liveTextures();
  }
  EXPECT_EQ(backend.liveTextures(), afterFirst);
  EXPECT_EQ(afterFirst, 5 + static_cast<int>(renderer.textures().shapeCount()))
      << "only the renderer's five working targets and its cached box stay";
}

}  // namespace
}  // namespace engine::render
