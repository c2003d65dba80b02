#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/tween/tween_handle.h"

namespace engine::ui {
class HoleCover;
class Image;
class Label;
class RectTransform;
}  // namespace engine::ui

namespace game {

/// The screen-transition panel: an overlay canvas over everything else, in units of a 2560 x
/// 1440 screen, with a panel per transition (the circle wipe, the boss death, the letterbox and
/// the title). Each transition runs on its own sequence of game time; a new one of the same
/// kind replaces the running one. The arrow wipes complete at once until they are drawn.
class TransitionMenuHandler : public engine::Component {
 public:
  /// The circle's width when it leaves the whole screen uncovered.
  static constexpr float kOpenCircle = 7000;
  /// Where the letterbox bars rest out of view ("Black Top" above, "Black Down" below).
  static constexpr float kLetterboxOut = 230;

  // How many arrow wipes and letterbox exits have played (read by tests and the console).
  int arrowStarts = 0;
  int arrowEnds = 0;
  int exitMovieModes = 0;

  // The panels and their parts, made when the menu wakes.
  engine::Handle<engine::GameObject> circlePanel, bossDeathPanel, moviePanel, titlePanel;
  engine::Handle<engine::ui::HoleCover> circle;
  engine::Handle<engine::ui::Label> tip;
  engine::Handle<engine::ui::Image> front, back, mask;
  engine::Handle<engine::ui::RectTransform> blackTop, blackDown;
  engine::Handle<engine::ui::Image> band;
  engine::Handle<engine::ui::Label> title, titleSub;

  /// Makes the canvas and the panels, all hidden.
  void Awake() override;

  // The wipes are static with a handle, so that a menu destroyed mid-wipe ends the wipe instead
  // of leaving the routine a dangling menu.
  /// The arrow wipe-in that covers the screen.
  static engine::Routine PlayArrowStart(engine::Handle<TransitionMenuHandler> menu);
  /// The arrow wipe-out that uncovers the screen; the UI mode ends with it.
  static engine::Routine PlayArrowEnd(engine::Handle<TransitionMenuHandler> menu);
  /// The circle closes onto the screen point of `location` (the screen centre for the origin):
  /// 7000 wide, linearly to `waitSize` over `startTime`, held `waitTime`, to 0 over `endTime`,
  /// then the tip fades in over 2 s. Sets the UI mode; ends after the three times and 0.5 s.
  static engine::Routine PlayCircleStart(engine::Handle<TransitionMenuHandler> menu, engine::Vec3 location,
                                         int waitSize, float waitTime, float startTime, float endTime);
  /// The circle opens from 0 to `waitSize` over `startTime` (the tip fading out over 1 s),
  /// holds `waitTime` and opens to 7000 over `endTime`; then the panel hides and the UI mode
  /// ends. The routine ends after the three times and 0.5 s.
  static engine::Routine PlayCircleEnd(engine::Handle<TransitionMenuHandler> menu, engine::Vec3 location,
                                       int waitSize, float waitTime, float startTime, float endTime);
  /// The boss-death flash: "Front" scaled to 50000 at once, after `waitTime1` fading out over
  /// 0.5 s, after `waitTime2` more the "Back" bar widening to 5000 over 0.5 s, after `waitTime3`
  /// more the "Mask" bar widening to 7000 over 1 s (out-quad); then the panel hides and the UI
  /// mode ends. Centred on the screen point of `location`, or the screen for the origin.
  void PlayBossDeathStart(engine::Vec3 location, float waitTime1, float waitTime2, float waitTime3);
  /// The letterbox bars slide into view over `waitTime`; the HUD and the reticle hide.
  void PlayStartMovieMode(float waitTime);
  /// The letterbox bars slide out over `waitTime`; then the panel hides, the UI mode ends and
  /// the HUD and the reticle show again.
  void PlayExitMovieMode(float waitTime);
  /// The title band and texts move in over `duration`, stay `waitTime` and move out over
  /// `duration`; then the panel hides and the UI mode ends.
  void PlayTitle(const std::string& titleText, const std::string& titleSubText, float duration, float waitTime);

 private:
  /// The circle panel shown, centred on `location`, the old circle sequence killed.
  void ShowCircle(engine::Vec3 location, float width);
  /// Canvas units of the screen point of a world location; the canvas centre for the origin.
  engine::Vec2 CanvasPoint(engine::Vec3 location) const;
  /// The panel hidden and the UI mode ended, as a transition completes.
  static void Finish(engine::Handle<engine::GameObject> panel);

  engine::TweenHandle circleTween_, bossDeathTween_, movieTween_, titleTween_;
};

}  // namespace game
