/*
 * Checks clipping, backdrop blur and sprite distortions by comparing whole areas of the output as
 * well as single pixels. The blur tests lay down a sharp black and white edge and measure what
 * becomes of it. The distortion tests keep one undistorted frame and count the pixels that differ
 * once an effect is drawn over the same scene, so an effect that should do nothing must give a
 * count of exactly 0.
 */
#include <cmath>

#include "engine/render/distortion.h"
#include "engine/render/mesh_builders.h"
#include "tests/engine/render/software_frame.h"

namespace engine::render {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

using Backdrops = SoftwareFrame;

// A horizontal fill of amount 1 covers the full rect, which makes it a plain coloured box.
Mesh Quad(const Rect& r, Color c) { return FilledQuad(r, FillMethod::Horizontal, FillOrigin::Left, 1, false, c); }

TEST_F(Backdrops, NestedClipsIntersectAndKeepTheirItemsThroughTheSort) {
  MeshDrawParams above;
  above.sortingLayer = 1;
  renderer->PushClip({20, 20, 100, 60});
  // The two clips meet in x 60 to 120, y 20 to 80. The red quad must keep that area although the
  // clips are popped long before Finish draws it.
  renderer->PushClip({60, 0, 100, 100});
  renderer->DrawMesh(Quad({0, 0, 200, 100}, kRed), {}, above);  // sorted after the blue one
  renderer->PopClip();
  renderer->PushClip({0, 0, 0, 10});
  renderer->DrawMesh(Quad({0, 0, 200, 100}, Color::White()), {}, above);  // an empty clip culls
  renderer->PopClip();
  renderer->PopClip();
  renderer->DrawMesh(Quad({0, 0, 200, 100}, kBlue), {}, {});
  Finish();
  EXPECT_EQ(Px(90, 50), kRed) << "inside both clips";
  EXPECT_EQ(Px(40, 50), kBlue) << "inside the outer clip only";
  EXPECT_EQ(Px(140, 50), kBlue) << "inside the inner clip only";
  EXPECT_EQ(Px(90, 10), kBlue) << "above the outer clip";
  EXPECT_EQ(Px(5, 5), kBlue) << "the blue quad, submitted unclipped, is drawn unclipped";
  // Three quads were submitted; the white one, under a clip of zero width, does not count as
  // drawn.
  EXPECT_EQ(renderer->drawnLastFrame(), 2);
}

// White on the left half, black on the right.
TextureId Edge(Renderer& renderer) {
  Image image(200, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) image.Set(x, y, x < 100 ? Color::White() : Color::Black());
  }
  return renderer.backend().CreateTexture(image);
}

// Averages columns x0 up to but not including x1 over the full height. Red alone is enough because
// the pictures measured are grey, with equal channels. x1 must be greater than x0.
double MeanBrightness(const Image& frame, int x0, int x1) {
  double sum = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = x0; x < x1; ++x) sum += frame.At(x, y).r;
  }
  return sum / ((x1 - x0) * frame.height);
}

TEST_F(Backdrops, BlurTurnsAnEdgeIntoARampInsideItsRectOnly) {
  Backdrop(Edge(*renderer));
  const Rect lower{0, 50, 200, 50};
  renderer->DrawBackdropBlur(&lower, 1, 3);
  Finish();
  const Image& frame = renderer->lastFrame();
  // Outside: the edge stays sharp.
  EXPECT_EQ(Px(98, 20), Color::White());
  EXPECT_EQ(Px(101, 20), Color::Black());
  // Inside: a ramp from white down to black across the edge.
  int previous = 256;
  int greys = 0;
  for (int x = 84; x <= 116; x += 4) {
    const int v = Px(static_cast<float>(x), 75).r;
    EXPECT_LE(v, previous + 2) << "falls from left to right at x " << x;
    previous = v;
    if (v > 20 && v < 235) ++greys;
  }
  EXPECT_GE(greys, 3) << "a ramp, not a step";
  EXPECT_GT(Px(60, 75).r, 240);
  EXPECT_LT(Px(140, 75).r, 15);
  double before = 0;
  for (int x = 0; x < 200; ++x) before += x < 100 ? 255 : 0;
  before /= 200;
  double after = 0;
  for (int y = 50; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) after += frame.At(x, y).r;
  }
  after /= 200 * 50;
  // Half the columns are 255, so the mean before is 127.5 and may shift by about 2.5. A blur that
  // lost or added light at the borders would go past that.
  EXPECT_NEAR(after, before, before * 0.02) << "the blur keeps the mean brightness";
}

TEST_F(Backdrops, BlurAtAlphaZeroChangesNothing) {
  Backdrop(Edge(*renderer));
  // A null rect stands for the whole output.
  renderer->DrawBackdropBlur(nullptr, 0, 3);
  Finish();
  EXPECT_EQ(Px(99, 50), Color::White());
  EXPECT_EQ(Px(100, 50), Color::Black());
  EXPECT_DOUBLE_EQ(MeanBrightness(renderer->lastFrame(), 0, 200), 127.5);
}

// Counts pixels of the output that differ between two frames inside [x0, x1) x [y0, y1).
int Changed(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  return n;
}

class Distortions : public SoftwareFrame {
 protected:
  // The frame of a 10-pixel checkerboard in the world with `effect` over the whole output (a
  // sprite of 10 x 5 units at 20 pixels a unit).
  Image Frame(const SpriteEffect* effect) {
    renderer->camera().orthographicSize = 2.5f;
    renderer->BeginFrame();
    Sprite area;
    area.size = {10, 5};
    SpriteDrawParams scene;
    scene.texture = board;
    scene.sortingLayer = -1;
    renderer->DrawSprite(area, scene);
    if (effect) renderer->DrawSpriteEffect(area, {}, *effect);
    Finish();
    return renderer->lastFrame();
  }
  void SetUp() override {
    // The base comes first because it provides the renderer; the board must exist before Frame
    // draws it into the plain image.
    SoftwareFrame::SetUp();
    board = Checkerboard(kWidth, kHeight, 10);
    plain = Frame(nullptr);
  }
  TextureId board;
  Image plain;
};

TEST_F(Distortions, ShockWaveMovesThePictureUnderItsRingOnly) {
  SpriteEffect wave;
  // The rect's half width is 100 pixels, so 0.5 puts the ring 50 pixels either side of the centre
  // at x 100.
  wave.waveDistance = 0.5f;
  wave.waveSize = 1;
  const Image bent = Frame(&wave);
  // The ring at half the rect's half size: x 50 and 150 on the centre line.
  EXPECT_GT(Changed(plain, bent, 140, 40, 160, 60), 20) << "under the ring";
  EXPECT_EQ(Changed(plain, bent, 92, 45, 108, 55), 0) << "at the centre, far inside the ring";
  EXPECT_EQ(Changed(plain, bent, 0, 0, 12, 100), 0) << "at the rect's edge, far outside it";
  // A distance below 0 or NaN means no wave, and the frame must match the plain one to the pixel.
  for (const float still : {-0.1f, std::nanf("")}) {
    wave.waveDistance = still;
    EXPECT_EQ(Changed(plain, Frame(&wave), 0, 0, kWidth, kHeight), 0) << still;
  }
}

TEST_F(Distortions, CollapseIsTheIdentityAtZeroAndPullsInwardAtItsStrongest) {
  // "_Collapse_Tex": blue with a red 20-pixel frame, over the checkerboard.
  Image picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool frame = x < 20 || x >= kWidth - 20 || y < 20 || y >= kHeight - 20;
      picture.Set(x, y, frame ? kRed : kBlue);
    }
  }
  SpriteEffect collapse;
  collapse.material = SpriteMaterial::Collapse;
  collapse.texture = renderer->backend().CreateTexture(picture);
  collapse.collapse = 0;
  const Image identity = Frame(&collapse);
  // At 0 the picture covers the scene unchanged: the first and last points are in its red frame,
  // the middle two in the blue.
  for (const Vec2 p : {Vec2{5, 5}, Vec2{25, 50}, Vec2{100, 50}, Vec2{190, 95}}) {
    EXPECT_EQ(identity.At(static_cast<int>(p.x), static_cast<int>(p.y)), picture.At(static_cast<int>(p.x), static_cast<int>(p.y)));
  }
  collapse.collapse = kCollapseStrongest;
  const Image pulled = Frame(&collapse);
  EXPECT_EQ(pulled.At(2, 2), plain.At(2, 2)) << "the corner is uncovered: the scene shows";
  // This pixel is blue in the picture itself, whose frame ends at x 20, so red here shows the
  // inward pull.
  EXPECT_EQ(pulled.At(45, 50), kRed) << "the red frame moved in from x 20";
  EXPECT_EQ(pulled.At(100, 50), kBlue);
  // Unlike 0, which shows the whole picture, a negative or NaN amount draws nothing and leaves the
  // checkerboard.
  for (const float still : {-1.0f, std::nanf("")}) {
    collapse.collapse = still;
    EXPECT_EQ(Changed(plain, Frame(&collapse), 0, 0, kWidth, kHeight), 0) << still;
  }
  // Replaces the NaN from the loop, so that the missing texture is what is tested.
  collapse.collapse = 1;
  collapse.texture = {};
  EXPECT_EQ(Changed(plain, Frame(&collapse), 0, 0, kWidth, kHeight), 0) << "no texture";
}

}  // namespace
}  // namespace engine::render
