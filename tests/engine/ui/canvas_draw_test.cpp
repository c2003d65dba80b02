/*
 * Renders small scenes and checks single pixels of the result. Each test builds its scene, ticks
 * the world to draw a frame and samples points where right and wrong drawing differ in colour. The
 * scenes are a mirrored world-space canvas, a blur laid over a red and blue edge, and text
 * requested for one frame.
 */
#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "tests/engine/ui/ui_screenshot.h"

namespace engine::ui {
namespace {

class CanvasDraw : public UiScreenshot {
 protected:
  void SetUp() override {
    UiScreenshot::SetUp();
    scaler->SetReferenceResolution({kW, kH});  // one canvas unit a pixel
  }
  // Red and blue blended, neither one nor white.
  static bool Mixed(render::Color c) { return c.r > 30 && c.b > 30 && c.r < 230 && c.b < 230; }
};

TEST_F(CanvasDraw, AWorldCanvasUnderAFlippedParentDrawsMirrored) {
  render::Camera& camera = service->renderer().camera();
  camera.position = {0, 0};
  camera.orthographicSize = 1;  // 72 pixels a unit: the screen's centre is the origin
  GameObject& sign = world->CreateObject("Sign");
  sign.transform().localScale = {-0.01f, 0.01f, 1};
  GameObject& board = world->CreateObject("Board", &sign);
  board.AddComponent<RectTransform>().SetSize({200, 100});  // 144 x 72 pixels on screen
  board.AddComponent<Canvas>().renderMode = CanvasRenderMode::WorldSpace;
  GameObject& left = world->CreateObject("Left", &board);
  RectTransform& rt = left.AddComponent<RectTransform>();
  // Anchors stretched over half the width with a zero size make the child exactly the board's left
  // half, canvas x from -100 to 0.
  rt.SetAnchors({0, 0}, {0.5f, 1});
  rt.SetSize({0, 0});
  left.AddComponent<Image>().SetColor(ToColorF(kRed));
  // Scaled by -0.01, that half covers 0 to 1 unit, which is the 72 pixels to the right of the
  // screen's centre.
  world->Tick();
  EXPECT_EQ(Px(170, 72), kRed) << "the canvas's left half lands on the screen's right";
  EXPECT_EQ(Px(90, 72), kClear);
  EXPECT_EQ(Px(170, 120), kClear) << "above the board";
}

TEST_F(CanvasDraw, ABlurMaterialBlursWhatLiesUnderItByItsAlpha) {
  AddImage("Red", {0, 0}, {128, kH}, ToColorF(kRed));
  AddImage("Blue", {128, 0}, {128, kH}, ToColorF(kBlue));
  // The glass spans x 96 to 160 and y 40 to 104, across the colour edge at 128.
  Image& glass = AddImage("Glass", {96, 40}, {64, 64}, {1, 1, 1, 1});
  struct Case {
    ImageMaterial material;
    float alpha;
    bool insideMixed, outsideMixed;
    render::Color inside;
  };
  const Case cases[] = {
      {ImageMaterial::BackdropBlur, 1, true, false, {}},
      {ImageMaterial::BackdropBlurFullScreen, 1, true, true, {}},
      {ImageMaterial::BackdropBlur, 0, false, false, kRed},
      {ImageMaterial::None, 1, false, false, render::Color::White()},
  };
  for (const Case& c : cases) {
    glass.material = c.material;
    glass.SetColor({1, 1, 1, c.alpha});
    world->Tick();
    const int m = static_cast<int>(c.material);
    // Both samples lie on the red side, right at the edge. Row 72 is under the glass; row 20 is
    // outside it and mixes only under the full-screen blur.
    EXPECT_EQ(Mixed(Px(127, 72)), c.insideMixed) << m << " alpha " << c.alpha;
    EXPECT_EQ(Mixed(Px(127, 20)), c.outsideMixed) << m << " alpha " << c.alpha;
    // Blurred rows have no exact colour to expect, so their inside field is left empty and not
    // compared.
    if (!c.insideMixed) {
      EXPECT_EQ(Px(127, 72), c.inside) << m;
    }
    EXPECT_EQ(Px(20, 72), kRed) << "far from the edge red stays red";
  }
}

TEST_F(CanvasDraw, TextDrawnNowShowsForOneFrame) {
  ASSERT_TRUE(service->OpenFont(""));
  // Searches the same rectangle that is passed to DrawTextNow: columns 40 to 199, rows 60 to 99.
  auto lit = [&] {
    for (int y = 60; y < 100; ++y) {
      for (int x = 40; x < 200; ++x) {
        if (Px(x, y).r > 200) return true;
      }
    }
    return false;
  };
  render::TextStyle style;
  style.fontSize = 20;
  style.align = render::TextAlign::Center;
  style.verticalAlign = render::TextVerticalAlign::Middle;
  service->DrawTextNow({40, 60, 160, 40}, "FPS 60", style);
  world->Tick();
  EXPECT_TRUE(lit());
  world->Tick();
  EXPECT_FALSE(lit()) << "not asked again, not drawn again";
}

}  // namespace
}  // namespace engine::ui
