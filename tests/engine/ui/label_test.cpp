#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include "engine/ui/size_fitter.h"
#include "tests/engine/ui/ui_screenshot.h"
#include "tests/engine/ui/ui_world.h"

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

TEST_F(LabelScreen, TheLabelsAlphaFadesTaggedColours) {
  Label& label = AddLabel("Text", {20, 40}, {200, 60}, "<color=#FF0000>MMMM</color>");
  auto reddest = [&] {
    int best = 0;
    for (int y = 40; y < 100; ++y) {
      for (int x = 20; x < 220; ++x) best = std::max<int>(best, Px(x, y).r);
    }
    return best;
  };
  world->Tick();
  EXPECT_GT(reddest(), 240);
  label.color.a = 0.5f;
  world->Tick();
  const int half = kClear.r + (255 - kClear.r) / 2;
  EXPECT_NEAR(reddest(), half, 12);
}

TEST_F(LabelScreen, ANegativeScaleMirrorsTheText) {
  Label& label = AddLabel("Text", {120, 40}, {100, 60}, "Fg");
  world->Tick();
  const render::Image upright = service->renderer().lastFrame();
  label.gameObject().transform().localScale = {-1, 1, 1};  // about the pivot, x = 120
  world->Tick();
  const render::Image& mirrored = service->renderer().lastFrame();
  int lit = 0, matched = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 120; x < 220; ++x) {
      if (upright.At(x, y).r < 200) continue;
      ++lit;
      matched += mirrored.At(239 - x, y).r >= 200;
    }
  }
  ASSERT_GT(lit, 20);
  EXPECT_GT(matched, lit * 9 / 10);
}

class LabelHeadless : public UiWorld {
 protected:
  void SetUp() override {
    MakeWorld(1280, 720, 0);
    ASSERT_TRUE(service->OpenFont("")) << "a headless World opens the font too";
    scaler->SetReferenceResolution({1280, 720});
  }
  Label& AddLabel(std::string text) {
    Label& label = AddNode("Text").gameObject().AddComponent<Label>();
    label.fontSize = 20;
    label.SetText(std::move(text));
    return label;
  }
  render::TextStyle Style(float spacing) const {
    render::TextStyle style;
    style.fontSize = 20;
    style.lineSpacing = spacing;
    return style;
  }
};

TEST_F(LabelHeadless, PreferredSizesNeedNoRendererAndFollowLineSpacing) {
  Label& label = AddLabel("第一行\n第二行\n3");
  EXPECT_GT(label.preferredWidth(), 40);
  const float single = static_cast<float>(service->renderer().text().LineHeight(Style(1)));
  ASSERT_GT(single, 10);
  EXPECT_FLOAT_EQ(label.preferredHeight(0), 3 * single);
  label.lineSpacing = 2;
  EXPECT_FLOAT_EQ(label.preferredHeight(0), 3 * service->renderer().text().LineHeight(Style(2)));
  EXPECT_NEAR(label.preferredHeight(0), 6 * single, 3);
  const auto misses = service->renderer().text().cache().misses();
  world->Tick();
  EXPECT_EQ(service->renderer().text().cache().misses(), misses) << "measuring rasterises nothing";
}

TEST_F(LabelHeadless, AMissingGlyphComesFromAFallbackFontOrShowsAsABox) {
  std::vector<std::string> warnings;
  world->log().AddListener([&](std::string_view m, LogType t, std::string_view) {
    if (t == LogType::Warning) warnings.emplace_back(m);
  });
  render::FontLibrary& fonts = service->renderer().fonts();
  TTF_Font* main = fonts.Get(20);
  ASSERT_FALSE(TTF_GlyphIsProvided32(main, U'\u2694')) << "the CJK font has no crossed swords";

  const auto swords = fonts.Split("a\u2694b", 20);
  ASSERT_EQ(swords.size(), 3u);
  EXPECT_EQ(swords[0].font, main);
  EXPECT_NE(swords[1].font, main);
  EXPECT_TRUE(TTF_GlyphIsProvided32(swords[1].font, U'\u2694'));
  EXPECT_EQ(swords[1].text, "\u2694");
  EXPECT_GT(fonts.Measure("\u2694", 20), 5);
  EXPECT_TRUE(warnings.empty());

  for (int i = 0; i < 2; ++i) {
    const auto none = fonts.Split("\uE000", 20);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].text, "\u25A1") << "a private-use character shows as a box";
  }
  Label& label = AddLabel("\uE000\uE000");
  EXPECT_FLOAT_EQ(label.preferredWidth(), 2.0f * fonts.Measure("\u25A1", 20));
  ASSERT_EQ(warnings.size(), 1u) << "logged once";
  EXPECT_NE(warnings[0].find("U+E000"), std::string::npos);
}

}  // namespace
}  // namespace engine::ui
