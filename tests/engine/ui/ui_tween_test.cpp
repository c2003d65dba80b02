/*
 * Runs UI tweens through the tween service and checks the field each one drives at the middle of
 * its run. One node carries both an Image and a Label and serves the whole table, so the start
 * values are written back before each case. A last sequence loses its target before it has run and
 * must still reach its completion callback.
 */
#include "engine/ui/ui_tween.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/tween/tween_service.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_world.h"

namespace engine::ui {
namespace {

// Each tween half way through a linear 1 s run writes its own field, and the layout follows.
TEST_F(UiWorld, UiTweensWriteTheirFieldAndTheLayoutFollows) {
  MakeWorld(2560, 1440, 0);
  RectTransform& rt = AddNode("Bar");
  rt.SetAnchorPreset(AnchorPreset::BottomLeft, true);
  rt.SetSize({100, 20});
  Image& image = rt.gameObject().AddComponent<Image>();
  image.SetType(ImageType::Filled);
  Label& label = rt.gameObject().AddComponent<Label>();
  // The half values are midpoints from the starts set in the loop below: x goes from 100 to 200
  // and reads 150, y from 20 to -100 and reads -40, the width from 100 to 300 and reads 200.
  const struct {
    const char* name;
    std::function<Tween()> make;
    std::function<float()> read;
    float half;
  } cases[] = {
      {"anchored x", [&] { return UiTween::AnchorX(rt, 200, 1); }, [&] { return rt.gameObject().Position().x; }, 150},
      {"anchored y", [&] { return UiTween::AnchorY(rt, -100, 1); }, [&] { return rt.gameObject().Position().y; }, -40},
      {"anchored xy", [&] { return UiTween::AnchorPosition(rt, {40, 40}, 1); },
       [&] { return rt.gameObject().Position().y; }, 30},
      {"size", [&] { return UiTween::Size(rt, {300, 20}, 1); }, [&] { return rt.width(); }, 200},
      {"image colour", [&] { return UiTween::ImageColor(image, {0, 1, 1, 1}, 1); }, [&] { return image.color().r; }, 0.5f},
      {"image alpha", [&] { return UiTween::ImageAlpha(image, 0, 1); }, [&] { return image.color().a; }, 0.5f},
      {"label colour", [&] { return UiTween::LabelColor(label, {1, 0, 1, 1}, 1); }, [&] { return label.color.g; }, 0.5f},
      {"label alpha", [&] { return UiTween::LabelAlpha(label, 0, 1); }, [&] { return label.color.a; }, 0.5f},
      {"fill amount", [&] { return UiTween::FillAmount(image, 0, 1); }, [&] { return image.fillAmount(); }, 0.5f},
  };
  for (const auto& c : cases) {
    rt.SetAnchoredPosition({100, 20});
    rt.SetSize({100, 20});
    image.SetColor({1, 1, 1, 1});
    image.SetFillAmount(1);
    label.color = {1, 1, 1, 1};
    world->Tick();
    TweenService::Of(*world).Sequence().Append(c.make().SetEase(Ease::Linear));
    // 25 frames are half of the 1 s run. The 26 after the check carry it past its end, so that it
    // no longer writes when the next case resets the fields.
    world->Tick(25);
    EXPECT_NEAR(c.read(), c.half, 1e-3f) << c.name;
    world->Tick(26);
  }
  // A destroyed target is left alone and its sequence runs on to the end.
  bool completed = false;
  TweenService::Of(*world).Sequence().Append(UiTween::AnchorX(rt, 0, 0.1f)).OnComplete([&] { completed = true; });
  world->Destroy(rt.gameObject());
  world->Tick(10);
  EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace engine::ui
