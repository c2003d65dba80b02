/*
 * Draws small scenes through a Renderer on a software SDL backend and compares pixels of the
 * captured frame with expected colours. The fixture's SetUp already opens the first frame, so a
 * test submits its draws, calls Finish to end the frame and then probes the image; a test that
 * wants a further frame calls BeginFrame itself. World probes go through the renderer's current
 * camera, while pixel probes count rows from the top. Box tests compare colours exactly and text
 * tests use thresholds, because glyph edges blend with what lies behind them.
 */
#include "engine/render/renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/render/sdl_render_backend.h"

namespace engine::render {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kBackground{0, 0, 0, 255};

// A 200 x 100 software-rendered window on the dummy video driver; the camera shows 10 x 5
// world units (20 pixels a unit) centred on the origin.
class SoftwareRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its video driver when video starts, so this has to come before the backend is
    // created. The final 1 overwrites a value already set in the environment.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowOptions options;
    options.display.width = 200;
    options.display.height = 100;
    options.software = true;
    std::string error;
    auto backend = SdlRenderBackend::Create(options, error);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests don't run with a null
    // renderer.
    ASSERT_TRUE(backend) << error;
    renderer = std::make_unique<Renderer>(std::move(backend), std::filesystem::temp_directory_path());
    renderer->clearColor = kBackground;
    // This is half the height of the view: 2 x 2.5 = 5 units over 100 pixels gives 20 pixels a
    // unit.
    renderer->camera().orthographicSize = 2.5f;
    // The probes read lastFrame(), so capture is switched on before the first frame begins.
    renderer->SetCapture(true);
    renderer->BeginFrame();
  }

  // Pixel at world point p after the frame.
  Color At(Vec2 p) {
    // World (2, 1) lands 40 pixels right of the centre and 20 above it, at about column 140, row
    // 30. The camera is read at the time of the call, so moving it after the frame would shift the
    // probe away from what was drawn.
    const Vec2 t = renderer->camera().WorldToTargetPoint(p);
    return renderer->lastFrame().At(static_cast<int>(t.x), static_cast<int>(t.y));
  }
  void Finish() { renderer->EndFrame(0.016f); }

  std::unique_ptr<Renderer> renderer;
};

// Builds a plain one-colour sprite. The size is in world units for a world draw and in pixels for
// a screen-space one.
Sprite Box(Color color, Vec2 size = {1, 1}) {
  Sprite s;
  s.shape = SpriteShape::Box;
  s.size = size;
  s.color = ToColorF(color);
  return s;
}

// The unit box at (2, 1) spans x 1.5 to 2.5 and y 0.5 to 1.5. The probe at (2.4, 1.4) is two
// pixels inside its top right corner and the one at x 2.6 two pixels outside its right edge.
TEST_F(SoftwareRenderer, BoxLandsWhereTheCameraPutsIt) {
  SpriteDrawParams at;
  at.position = {2, 1};
  renderer->DrawSprite(Box(kRed), at);
  Finish();
  EXPECT_EQ(At({2, 1}), kRed);
  EXPECT_EQ(At({2.4f, 1.4f}), kRed);
  EXPECT_EQ(At({2.6f, 1}), kBackground);
  EXPECT_EQ(At({0, 0}), kBackground);
}

// A screen-space sprite counts in pixels from the bottom-left corner, ignores the camera and
// draws over world sprites of any layer; a fill shows its lower part only, a rotated one too.
TEST_F(SoftwareRenderer, ScreenSpaceSpritesSitInPixelsAndFillFromTheBottom) {
  // The camera moves away from the origin so that a screen sprite which wrongly followed it would
  // miss the probed pixels.
  renderer->camera().position = {30, 30};
  SpriteDrawParams world;
  world.position = {30, 30};
  // Layer 100 is far above the screen sprite's default, so sorting by layer alone would put the
  // red box on top. At 5 x 5 units it covers the full height and columns 50 to 150.
  world.sortingLayer = 100;
  renderer->DrawSprite(Box(kRed, {5, 5}), world);
  SpriteDrawParams screen;
  screen.screenSpace = true;
  screen.position = {100, 50};
  // The 40 pixel box centred at height 50 spans 30 to 70, and a quarter of it is the 10 pixels
  // from 30 to 40.
  screen.fillAmount = 0.25f;
  renderer->DrawSprite(Box(kBlue, {40, 40}), screen);
  SpriteDrawParams turned = screen;
  turned.position = {170, 50};
  // The 20 pixel box spans heights 40 to 60. Its filled quarter, 40 to 45 before turning, ends up
  // at 55 to 60. Column 170 is clear of the red box, so the unfilled part shows the background.
  turned.rotation = 180;
  renderer->DrawSprite(Box(kBlue, {20, 20}), turned);
  Finish();
  // Turns a height above the bottom edge into a row from the top: height 33 is row 67. Height 0
  // would give row 100, one past the last row.
  const auto px = [&](int x, int yUp) { return renderer->lastFrame().At(x, 100 - yUp); };
  EXPECT_EQ(px(100, 33), kBlue) << "the bottom quarter: 30 to 40";
  EXPECT_EQ(px(100, 44), kRed) << "above it, the world shows";
  EXPECT_EQ(px(100, 50), kRed);
  EXPECT_EQ(px(170, 57), kBlue) << "upside down, its bottom is on top";
  EXPECT_EQ(px(170, 45), kBackground);
  screen.fillAmount = 0;
  // The red world box is not submitted again, so the probe expects the clear colour and not red.
  renderer->BeginFrame();
  renderer->DrawSprite(Box(kBlue, {40, 40}), screen);
  Finish();
  EXPECT_EQ(px(100, 33), kBackground) << "an empty gauge draws nothing";
}

// Three overlapping pairs each test one sorting key while the stronger keys are equal. Red should
// win in each.
TEST_F(SoftwareRenderer, SortsByLayerThenOrderThenSubmission) {
  SpriteDrawParams top;
  top.sortingLayer = 1;
  SpriteDrawParams bottom;
  // The box in the higher layer is submitted first, so submission order alone would leave blue on
  // top.
  renderer->DrawSprite(Box(kRed), top);
  renderer->DrawSprite(Box(kBlue), bottom);
  SpriteDrawParams right;
  right.position = {3, 0};
  right.orderInLayer = 5;
  renderer->DrawSprite(Box(kRed), right);
  // The same params object is changed between the calls. Red must keep order 5 from its own call:
  // if both draws ended up with order 2, the later blue one would win.
  right.orderInLayer = 2;
  renderer->DrawSprite(Box(kBlue), right);
  SpriteDrawParams left;
  left.position = {-3, 0};
  renderer->DrawSprite(Box(kBlue), left);
  renderer->DrawSprite(Box(kRed), left);
  Finish();
  EXPECT_EQ(At({0, 0}), kRed) << "the higher layer";
  EXPECT_EQ(At({3, 0}), kRed) << "the higher order";
  EXPECT_EQ(At({-3, 0}), kRed) << "the later of equals";
}

// The red probe at the centre shows that the outline leaves the inside of the box alone.
TEST_F(SoftwareRenderer, OutlineAndFlashFollowTheMaterialProperties) {
  SpriteDrawParams outlined;
  outlined.outline = true;
  outlined.outlineColor = kBlue;
  renderer->DrawSprite(Box(kRed, {2, 2}), outlined);
  SpriteDrawParams flashing;
  flashing.position = {3, 0};
  // A full flash replaces the sprite's red with the flash colour, which is white when left unset.
  flashing.flashAmount = 1;
  renderer->DrawSprite(Box(kRed), flashing);
  Finish();
  EXPECT_EQ(At({0, 0}), kRed);
  // One pixel outside the 2 x 2 box (edges at +-1 world unit, 20 px a unit).
  EXPECT_EQ(At({1.05f, 0}), kBlue);
  EXPECT_EQ(At({0, -1.05f}), kBlue);
  // 1.3 units is 26 pixels from the centre, 6 past the box's edge, so the outline has to be
  // thinner than that.
  EXPECT_EQ(At({1.3f, 0}), kBackground);
  EXPECT_EQ(At({3, 0}), Color::White());
}

TEST_F(SoftwareRenderer, PngRegionsFlipAndMirror) {
  // A 2 x 1 picture: red on the left, blue on the right.
  Image picture(2, 1);
  picture.Set(0, 0, kRed);
  picture.Set(1, 0, kBlue);
  // The picture goes into the directory that SetUp gave the renderer, so the sprite can name it by
  // its bare file name.
  const auto path = std::filesystem::temp_directory_path() / "renderer_test_pair.png";
  std::string error;
  ASSERT_TRUE(SavePng(picture, path, error)) << error;

  Sprite sprite;
  sprite.shape = SpriteShape::Image;
  sprite.image = path.filename().string();
  // A zero size lets the picture decide: its 2 x 1 pixels are divided by pixelsPerUnit.
  sprite.size = {0, 0};
  sprite.pixelsPerUnit = 1;  // 2 x 1 world units
  SpriteDrawParams plain;
  plain.position = {-3, 0};
  renderer->DrawSprite(sprite, plain);
  SpriteDrawParams facingLeft;
  // This sprite spans x -1 to 1. Mirrored, its blue half lies on the left, so the probe at -0.5
  // reads blue.
  facingLeft.scale = {-1, 1};
  renderer->DrawSprite(sprite, facingLeft);
  SpriteDrawParams flipped;
  flipped.position = {3, 0};
  flipped.flipX = true;
  renderer->DrawSprite(sprite, flipped);
  Sprite right = sprite;
  // Selects the right-hand, blue pixel, which makes a sprite one unit wide, from x -0.5 to 0.5.
  // The probe at x 0.75 would hit the sprite if the whole picture were drawn two units wide.
  right.region = {1, 0, 1, 1};
  SpriteDrawParams regionAt;
  regionAt.position = {0, 1.5f};
  renderer->DrawSprite(right, regionAt);
  Finish();
  EXPECT_EQ(At({-3.5f, 0}), kRed);
  EXPECT_EQ(At({-2.5f, 0}), kBlue);
  EXPECT_EQ(At({-0.5f, 0}), kBlue) << "a negative x scale mirrors";
  EXPECT_EQ(At({2.5f, 0}), kBlue) << "flipX mirrors";
  EXPECT_EQ(At({0, 1.5f}), kBlue) << "only the region is drawn";
  EXPECT_EQ(At({0.75f, 1.5f}), kBackground);
}

// The same missing picture is drawn twice, as a scene would do frame after frame, and may add only
// one error to the list.
TEST_F(SoftwareRenderer, MissingPictureIsReportedOnce) {
  Sprite sprite;
  sprite.shape = SpriteShape::Image;
  sprite.image = "no/such/picture.png";
  renderer->DrawSprite(sprite, {});
  renderer->DrawSprite(sprite, {});
  // The errors are taken before the frame ends, so the failed load has to surface in DrawSprite
  // itself.
  const auto errors = renderer->TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no/such/picture.png"), std::string::npos);
  Finish();
}

TEST_F(SoftwareRenderer, ChineseTextShowsInItsTagColour) {
  std::string error;
  ASSERT_TRUE(renderer->fonts().Open("", error)) << error;
  TextStyle style;
  style.fontSize = 20;
  style.color = Color::White();
  TextDrawParams at;
  at.position = {10, 90};  // screen pixels from the bottom-left: near the top-left corner
  renderer->DrawText("<color=#FF0000>测试文字</color>", style, at);
  Finish();
  const Image& frame = renderer->lastFrame();
  int reddish = 0;
  int other = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const Color c = frame.At(x, y);
      if (c == kBackground) continue;
      // Height 90 from the bottom is row 10 from the top. Four characters at size 20 take about 80
      // pixels, so columns 10 to 99 and rows 10 to 39 leave some room.
      const bool inBlock = x >= 10 && x < 100 && y >= 10 && y < 40;
      // Red glyph edges fade to dark red but gain no green or blue. Text drawn in the style's
      // white would raise both and be counted here, which proves that the tag's colour wins. Dark
      // red pixels inside the block count as neither.
      if (!inBlock || c.g > 40 || c.b > 40) {
        ++other;
      } else if (c.r > 100) {
        ++reddish;
      }
    }
  }
  EXPECT_GT(reddish, 40) << "the glyphs are drawn, red, below and right of the position";
  EXPECT_EQ(other, 0);
  EXPECT_EQ(renderer->text().cache().size(), 1u);
}

TEST_F(SoftwareRenderer, OutlinedTextHasOutlineColourAroundItsGlyphs) {
  std::string error;
  ASSERT_TRUE(renderer->fonts().Open("", error)) << error;
  TextStyle style;
  style.fontSize = 24;
  style.color = Color::White();
  style.outlineWidth = 2;
  style.outlineColor = kBlue;
  TextDrawParams at;
  at.position = {10, 90};
  // The first pass has to render the text and fill the cache, and the second should find it there.
  // The pixel checks below look at the second frame.
  for (int frame = 0; frame < 2; ++frame) {
    renderer->BeginFrame();
    renderer->DrawText("88", style, at);
    Finish();
  }
  const Image& image = renderer->lastFrame();
  int white = 0;
  int blueNextToWhite = 0;
  // The outermost pixels are skipped so that all four neighbours exist.
  for (int y = 1; y < image.height - 1; ++y) {
    for (int x = 1; x < image.width - 1; ++x) {
      const Color c = image.At(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
      // Only clearly blue pixels go on. White ones have a high red value and stop here.
      if (c.b < 200 || c.r > 40) continue;
      for (const Color n : {image.At(x + 1, y), image.At(x - 1, y), image.At(x, y + 1), image.At(x, y - 1)}) {
        // Red tells the fill from the outline, as neither blue nor the black background has any.
        // The break counts a blue pixel once however many white neighbours it has.
        if (n.r > 100) {
          ++blueNextToWhite;
          break;
        }
      }
    }
  }
  EXPECT_GT(white, 30) << "the glyphs";
  EXPECT_GT(blueNextToWhite, 20) << "an outline of blue round them";
  EXPECT_EQ(renderer->text().cache().size(), 1u);
  EXPECT_EQ(renderer->text().cache().hits(), 1u) << "the second frame found the same style";
}

// Height in pixels of everything drawn that is not background.
int InkHeight(const Image& frame) {
  // The bounds start crossed, so the first drawn pixel sets both. A blank frame leaves bottom at
  // -1, below top, and gives 0.
  int top = frame.height;
  int bottom = -1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.At(x, y) == kBackground) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Both rows are included: rows 30 to 69 make 40.
  return bottom < top ? 0 : bottom - top + 1;
}

TEST_F(SoftwareRenderer, WorldTextSizeCountsInWorldUnits) {
  std::string error;
  ASSERT_TRUE(renderer->fonts().Open("", error)) << error;
  TextStyle style;
  style.fontSize = 1;
  style.align = TextAlign::Center;
  style.verticalAlign = TextVerticalAlign::Middle;
  TextDrawParams at;
  at.space = TextSpace::World;
  at.scale = {2, 2};  // 2 units tall: 40 pixels at 20 pixels a unit
  renderer->DrawText("田", style, at);
  Finish();
  // A glyph rarely fills its whole line height, so 29 to 42 pixels are accepted for a nominal 40.
  const int near = InkHeight(renderer->lastFrame());
  EXPECT_GT(near, 28);
  EXPECT_LE(near, 42);

  renderer->camera().orthographicSize = 5;  // 10 pixels a unit
  renderer->BeginFrame();
  renderer->DrawText("田", style, at);
  Finish();
  const int far = InkHeight(renderer->lastFrame());
  // The style and scale are unchanged, so only the camera can halve the height. The 3 pixels of
  // slack absorb rounding and glyph rasterising.
  EXPECT_NEAR(far, near / 2, 3) << "world text follows the camera";
}

// Sprites swept across the view's edges, turned, mirrored, off-centre, bordered, outlined and
// part filled: every one the cheap check turns away, drawn together, makes no draw call.
TEST_F(SoftwareRenderer, SpritesTheCheapCheckTurnsAwayAreNeverDrawn) {
  struct Case {
    Vec2 size;
    Vec2 pivot;
    float rotation;
    Vec2 scale;
    float border;
    bool outline;
    float fill;
  };
  const Case cases[] = {
      {{1, 1}, {0.5f, 0.5f}, 0, {1, 1}, 0, false, 1},
      {{3, 0.5f}, {0, 0}, 45, {1, 1}, 0, false, 1},
      {{2, 2}, {1, 1}, 130, {1, 1}, 0.3f, true, 1},
      {{1, 1}, {0, 1}, 0, {-2, 0.5f}, 0, true, 1},
      {{1, 4}, {0.5f, 1}, 90, {1, -1}, 0, false, 0.3f},
  };
  int turnedAway = 0;
  int kept = 0;
  for (const Case& c : cases) {
    Sprite sprite = Box(kRed, c.size);
    sprite.pivot = c.pivot;
    sprite.borderWidth = c.border;
    // The sweep goes well past the view, which ends at x 5 and y 2.5 either side. Steps of 0.5 are
    // exact in binary, so the float counters gather no error.
    for (float x = -11; x <= 11; x += 0.5f) {
      for (float y = -8; y <= 8; y += 0.5f) {
        SpriteDrawParams p;
        p.position = {x, y};
        p.rotation = c.rotation;
        p.scale = c.scale;
        p.outline = c.outline;
        p.fillAmount = c.fill;
        if (renderer->MayShow(sprite, p)) {
          ++kept;
        } else {
          // Only rejected sprites are submitted, because the check may err one way: keeping a
          // sprite that turns out invisible is fine, rejecting a visible one is not.
          ++turnedAway;
          renderer->DrawSprite(sprite, p);
        }
      }
    }
  }
  Finish();
  EXPECT_EQ(renderer->drawnLastFrame(), 0);
  // Without these two counts, a check that kept everything would pass with no draw calls, and so
  // would one that rejected everything.
  EXPECT_GT(turnedAway, 0);
  EXPECT_GT(kept, 0);
  // The view ends at x = 5: a unit box a hair inside it is kept, one three units past it not.
  SpriteDrawParams edge;
  // Centred at 5.4, the box starts at x 4.9, so two pixels of it are in view.
  edge.position = {5.4f, 0};
  EXPECT_TRUE(renderer->MayShow(Box(kRed), edge));
  edge.position = {8, 0};
  EXPECT_FALSE(renderer->MayShow(Box(kRed), edge));
}

TEST_F(SoftwareRenderer, ScreenshotIsTheLastFrame) {
  // The box is larger than the 10 x 5 unit view, so even the corner pixel must be red.
  renderer->DrawSprite(Box(kRed, {20, 20}), {});
  Finish();
  const auto path = std::filesystem::temp_directory_path() / "renderer_test_shot.png";
  std::string error;
  ASSERT_TRUE(renderer->SaveLastFrame(path, error)) << error;
  // Reading the file back tests what was written to disk. PNG is lossless, so the colour can be
  // compared exactly.
  const auto shot = LoadImageFile(path, error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(shot->width, 200);
  EXPECT_EQ(shot->height, 100);
  EXPECT_EQ(shot->At(0, 0), kRed);
}

}  // namespace
}  // namespace engine::render
