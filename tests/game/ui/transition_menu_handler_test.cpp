// The screen transitions of the game as it starts: what each panel shows at given times, when
// the routines end and when the UI mode ends.
#include "game/ui/transition_menu_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/ui/hole_cover.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

using engine::ui::RectTransform;
using game::TransitionMenuHandler;
using game::UIManager;

namespace {

struct Transitions : ::testing::Test {
  testing_support::TempAssets data;
  std::unique_ptr<engine::World> world = game_testing::MakeGameWorld(data.root());
  TransitionMenuHandler& menu = *UIManager::GetTransitionMenu();
  // The time At has reached. The world's clock runs on, so a test that starts a second transition
  // sets this back to 0 itself.
  float now = 0;

  /// Ticks (0.02 s a frame) until `seconds` have passed since the transition began.
  void At(float seconds) {
    // Rounding absorbs float error: from 0.5 to 0.76 is 13 frames. A time off the frame grid fails
    // the check below: 0.515 from 0 rounds to 26 frames, which is 0.52. That failure leaves only
    // At, with the clock unmoved, and the test goes on.
    const int frames = static_cast<int>(std::lround((seconds - now) / 0.02f));
    ASSERT_NEAR(frames * 0.02f, seconds - now, 1e-4f) << "a whole number of frames";
    world->Tick(frames);
    now = seconds;
  }
  static RectTransform& Rect(const engine::Component* part) { return part->gameObject().Get<RectTransform>(); }
  float CircleWidth() const { return Rect(menu.circle.Get()).size().x; }
  engine::Vec2 CirclePoint() const { return Rect(menu.circle.Get()).anchoredPosition(); }
  // A routine of the menu's, with a flag that says when it is over.
  bool ended = false;
  void Run(engine::Routine routine) {
    // The lambda is a temporary and the coroutine outlives it, so it captures nothing. The routine
    // and the flag come in as parameters, which live in the coroutine's frame. The flag is a
    // reference to the fixture's member.
    world->routines().Start([](engine::Routine r, bool& done) -> engine::Routine {
      co_await r;
      done = true;
    }(std::move(routine), ended));
  }
};

TEST_F(Transitions, TheCircleClosesAndOpensOnItsTimesAroundTheLocationsScreenPoint) {
  const auto handle = menu.HandleAs<TransitionMenuHandler>();
  // The defaults of a transition clip: 1000 wide, held 1 s, in over 1 s, out over 0.5 s.
  Run(TransitionMenuHandler::PlayCircleStart(handle, {}, 1000, 1, 1, 0.5f));
  EXPECT_TRUE(UIManager::GetIsUIMode());
  EXPECT_TRUE(menu.circlePanel->activeSelf());
  EXPECT_EQ(CirclePoint(), (engine::Vec2{1280, 720})) << "the origin centres the circle on the screen";
  // The width goes from 7000 to 1000 in the first second, holds for one, then closes in half a
  // second: at 2.26 s it is 1000 * (1 - 0.26 / 0.5) = 480. The tip then fades in over two seconds
  // from 2.5 s, so 2.94 s gives 0.22. The routine is over by 3.02 s, while the tip is still
  // fading.
  const struct {
    float at, width, tipAlpha;
    bool ended;
  } closing[] = {{0.5f, 4000, 0, false}, {1.5f, 1000, 0, false}, {2.26f, 480, 0, false},
                 {2.94f, 0, 0.22f, false}, {3.02f, 0, 0.26f, true}, {4.6f, 0, 1, true}};
  for (const auto& c : closing) {
    At(c.at);
    EXPECT_NEAR(CircleWidth(), c.width, 1) << c.at;
    EXPECT_NEAR(menu.tip->color.a, c.tipAlpha, 0.01f) << c.at;
    EXPECT_EQ(ended, c.ended) << c.at;
  }
  EXPECT_TRUE(UIManager::GetIsUIMode()) << "the closed circle holds the screen";

  // Both still hold the closing's values; without the reset the last check would pass on the old
  // flag and At would count from 4.6 s.
  ended = false;
  now = 0;
  Run(TransitionMenuHandler::PlayCircleEnd(handle, {}, 1000, 1, 1, 0.5f));
  // The closing in reverse: 0 to 1000 in a second while the tip fades out, a second's hold, then
  // out to 7000 in half a second. At 2.26 s that is 1000 + 6000 * 0.52 = 4120. By 2.52 s the panel
  // is hidden and the UI mode is over.
  const struct {
    float at, width, tipAlpha;
    bool shown, uiMode;
  } opening[] = {{0.5f, 500, 0.5f, true, true}, {1.5f, 1000, 0, true, true}, {2.26f, 4120, 0, true, true},
                 {2.52f, 7000, 0, false, false}};
  for (const auto& o : opening) {
    At(o.at);
    EXPECT_NEAR(CircleWidth(), o.width, 1) << o.at;
    EXPECT_NEAR(menu.tip->color.a, o.tipAlpha, 0.01f) << o.at;
    EXPECT_EQ(menu.circlePanel->activeSelf(), o.shown) << o.at;
    EXPECT_EQ(UIManager::GetIsUIMode(), o.uiMode) << o.at;
  }
  At(3.02f);
  EXPECT_TRUE(ended);
}

TEST_F(Transitions, ANewCircleReplacesTheRunningOneAndItsEnd) {
  const auto handle = menu.HandleAs<TransitionMenuHandler>();
  Run(TransitionMenuHandler::PlayCircleEnd(handle, {}, 1000, 1, 1, 0.5f));
  At(1);
  // This one closes to 2000 over two seconds, so after one second it is halfway from 7000: 4500.
  Run(TransitionMenuHandler::PlayCircleStart(handle, {}, 2000, 1, 2, 0.5f));
  now = 0;
  At(1);
  EXPECT_NEAR(CircleWidth(), 4500, 1) << "the new circle from 7000, not the old one's growth";
  // The replaced opening would have hidden its panel 1.5 s into the new circle, so by now a
  // leftover end would have shown.
  At(4);
  EXPECT_TRUE(menu.circlePanel->activeSelf()) << "the replaced opening never hides the panel";
  EXPECT_TRUE(UIManager::GetIsUIMode());
}

TEST_F(Transitions, TheBossDeathFlashesThenWidensItsBarsInTurnAndEnds) {
  // Cleared first, so that the check after the call passes only if the call itself turns the mode
  // on.
  UIManager::instance()->isUIMode = false;
  menu.PlayBossDeathStart({}, 0.5f, 0.5f, 0.5f);
  EXPECT_TRUE(UIManager::GetIsUIMode());
  EXPECT_EQ(menu.front->gameObject().transform().localScale.x, 50000);
  EXPECT_EQ(Rect(menu.mask.Get()).anchoredPosition(), (engine::Vec2{1280, 720}));
  // The flash is full for 0.5 s and gone at 1 s. From 1.5 s the back bar widens evenly to 5000 in
  // half a second: 2600 at 1.76 s. The mask starts at 2.5 s and takes a second to reach 7000,
  // slowing as it goes: halfway through its time it has 7000 * (1 - 0.5 * 0.5) = 5250.
  const struct {
    float at, frontAlpha, back, mask;
  } steps[] = {{0.5f, 1, 0, 0}, {0.76f, 0.48f, 0, 0}, {1.5f, 0, 0, 0}, {1.76f, 0, 2600, 0}, {2.5f, 0, 5000, 0},
               {3, 0, 5000, 5250}, {3.48f, 0, 5000, 6997}};
  for (const auto& s : steps) {
    At(s.at);
    EXPECT_NEAR(menu.front->color().a, s.frontAlpha, 0.01f) << s.at;
    EXPECT_NEAR(Rect(menu.back.Get()).size().x, s.back, 1) << s.at;
    EXPECT_NEAR(Rect(menu.mask.Get()).size().x, s.mask, 1) << s.at;
    EXPECT_TRUE(menu.bossDeathPanel->activeSelf()) << s.at;
  }
  At(3.52f);
  EXPECT_FALSE(menu.bossDeathPanel->activeSelf());
  EXPECT_FALSE(UIManager::GetIsUIMode());
}

TEST_F(Transitions, TheLetterboxHidesTheHudUntilItsBarsAreOut) {
  UIManager& hub = *UIManager::instance();
  menu.PlayStartMovieMode(0.5f);
  At(0.26f);
  // The two bars move as mirror images, and y = 0 is fully in.
  EXPECT_NEAR(menu.blackTop->anchoredPosition().y, 110.4f, 0.5f);
  EXPECT_NEAR(menu.blackDown->anchoredPosition().y, -110.4f, 0.5f);
  EXPECT_FALSE(hub.hudHandler->gameObject().activeSelf());
  EXPECT_FALSE(hub.frontSight->activeSelf());
  EXPECT_FALSE(UIManager::GetIsUIMode()) << "the letterbox leaves the UI mode alone";
  At(0.6f);
  EXPECT_EQ(menu.blackTop->anchoredPosition().y, 0);
  // The letterbox left the mode off, so it is switched on here to show that the exit clears it.
  hub.isUIMode = true;
  menu.PlayExitMovieMode(0.5f);
  now = 0;
  At(0.4f);
  EXPECT_FALSE(hub.hudHandler->gameObject().activeSelf()) << "hidden until the bars are out";
  EXPECT_FALSE(UIManager::GetIsUIMode()) << "the player has control from the start of the exit";
  At(0.52f);
  EXPECT_EQ(menu.blackTop->anchoredPosition().y, TransitionMenuHandler::kLetterboxOut);
  EXPECT_EQ(menu.blackDown->anchoredPosition().y, -TransitionMenuHandler::kLetterboxOut);
  EXPECT_TRUE(hub.hudHandler->gameObject().activeSelf());
  EXPECT_TRUE(hub.frontSight->activeSelf());
  EXPECT_FALSE(menu.moviePanel->activeSelf());
  EXPECT_FALSE(UIManager::GetIsUIMode());
}

TEST_F(Transitions, TheTitleRisesInHoldsAndRisesOut) {
  menu.PlayTitle("第一章", "雾中之城", 0.5f, 1);
  EXPECT_EQ(menu.title->text(), "第一章");
  EXPECT_EQ(menu.titleSub->text(), "雾中之城");
  // In over 0.5 s, held for 1 s, out over 0.5 s. On the way out both texts go up by 30 while they
  // fade, and the band shrinks to 20.
  const struct {
    float at, bandHeight, bandAlpha, titleY, subY, textAlpha;
  } steps[] = {{0.5f, 160, 0.5f, 330, 260, 1}, {1.5f, 160, 0.5f, 330, 260, 1}, {2, 20, 0, 360, 290, 0}};
  for (const auto& s : steps) {
    At(s.at);
    EXPECT_NEAR(Rect(menu.band.Get()).size().y, s.bandHeight, 0.5f) << s.at;
    EXPECT_NEAR(menu.band->color().a, s.bandAlpha, 0.01f) << s.at;
    EXPECT_NEAR(Rect(menu.title.Get()).anchoredPosition().y, s.titleY, 0.5f) << s.at;
    EXPECT_NEAR(Rect(menu.titleSub.Get()).anchoredPosition().y, s.subY, 0.5f) << s.at;
    EXPECT_NEAR(menu.title->color.a, s.textAlpha, 0.01f) << s.at;
  }
  At(2.04f);
  EXPECT_FALSE(menu.titlePanel->activeSelf());
  EXPECT_FALSE(UIManager::GetIsUIMode());
}

}  // namespace
