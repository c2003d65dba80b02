#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include "engine/ui/size_fitter.h"
#include "tests/engine/ui/ui_screenshot.h"

namespace engine::ui {
namespace {

class LabelScreen : public UiScreenshot {
 protected:
  void SetUp() override {
    UiScreenshot::SetUp();
    ASSERT_TRUE(service->OpenFont("")) << "fontconfig finds no CJK font";
    scaler->SetReferenceResolution({kW, kH});  // one canvas unit a pixel
  }
  Label& AddLabel(const char* name, Vec2 at, Vec2 size, std::string text) {
    Label& label = AddRect(name, at, size).AddComponent<Label>();
    label.fontSize = 20;
    label.SetText(std::move(text));
    return label;
  }
  // The height the renderer gives the same text drawn at 20 pixels, wrapped at `wrap`.
  float DrawnHeight(const std::string& text, int wrap) {
    render::TextStyle style;
    style.fontSize = 20;
    style.wrapWidth = wrap;
    return static_cast<float>(service->renderer().text().Render(text, style)->height);
  }
  bool AnyLit(int x0, int y0, int x1, int y1) const {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (Px(x, y).r > 200) return true;
      }
    }
    return false;
  }
};

TEST_F(LabelScreen, PreferredSizesMeasureWhatIsDrawn) {
  Label& label = AddLabel("Text", {0, 0}, {100, 40}, "");
  EXPECT_EQ(label.preferredHeight(100), 0) << "no text, no height";
  const std::string cjk = "这是一段很长的中文文字用来测试换行";
  struct Case {
    std::string text;
    float width;
    int lines;
  };
  const Case cases[] = {{"Hello", 100, 1}, {"第一行\n第二行", 1000, 2}, {cjk, 100, 0}};
  const float line = DrawnHeight("Hello", 0);
  for (const Case& c : cases) {
    label.SetText(c.text);
    EXPECT_FLOAT_EQ(label.preferredHeight(c.width), DrawnHeight(c.text, static_cast<int>(c.width))) << c.text;
    if (c.lines > 0) {
      EXPECT_FLOAT_EQ(label.preferredHeight(c.width), line * c.lines) << c.text;
    }
  }
  EXPECT_GT(label.preferredHeight(100), 2 * line) << "the long line wraps";
  label.wrap = false;
  EXPECT_FLOAT_EQ(label.preferredHeight(100), line) << "unwrapped it stays one line";

  label.SetText("<color=#FF0000>ab</color>");
  const float tagged = label.preferredWidth();
  label.SetRichText(false);
  EXPECT_GT(label.preferredWidth(), 3 * tagged) << "with rich text off the tags show";
}

TEST_F(LabelScreen, AFitterSizesTheRectToWrappedText) {
  Label& label = AddLabel("Text", {0, 0}, {100, 0}, "这是一段很长的中文文字用来测试换行");
  RectTransform& rt = label.gameObject().Get<RectTransform>();
  label.gameObject().AddComponent<SizeFitter>();
  world->Tick();
  EXPECT_FLOAT_EQ(rt.width(), 100);
  EXPECT_FLOAT_EQ(rt.height(), label.preferredHeight(100));
  EXPECT_GT(rt.height(), 2 * DrawnHeight("Hello", 0));
  label.gameObject().Get<SizeFitter>().SetFit(FitMode::PreferredSize, FitMode::PreferredSize);
  world->Tick();
  EXPECT_FLOAT_EQ(rt.width(), label.preferredWidth());
  EXPECT_FLOAT_EQ(rt.height(), DrawnHeight("Hello", 0)) << "one line at its own width";
}

TEST_F(LabelScreen, AlignmentsPlaceTheTextInItsRectAndEqualTextCostsNothing) {
  Label& label = AddLabel("Text", {20, 40}, {200, 60}, "MMMM");
  struct Case {
    TextAnchor alignment;
    bool topLeft, centre, bottomRight;
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, true, false, false},
      {TextAnchor::MiddleCenter, false, true, false},
      {TextAnchor::LowerRight, false, false, true},
  };
  for (const Case& c : cases) {
    label.alignment = c.alignment;
    world->Tick();
    const int a = static_cast<int>(c.alignment);
    EXPECT_EQ(AnyLit(20, 82, 70, 100), c.topLeft) << a;
    EXPECT_EQ(AnyLit(100, 65, 140, 75), c.centre) << a;
    EXPECT_EQ(AnyLit(170, 40, 220, 58), c.bottomRight) << a;
  }
  const auto misses = service->renderer().text().cache().misses();
  label.SetText("MMMM");
  world->Tick(2);
  EXPECT_EQ(service->renderer().text().cache().misses(), misses);
  label.SetText("WWWW");
  world->Tick();
  EXPECT_EQ(service->renderer().text().cache().misses(), misses + 1);
}

}  // namespace
}  // namespace engine::ui
