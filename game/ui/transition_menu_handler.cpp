/*
 * Builds the transition panels once in Awake, then replays them by resetting their parts and
 * running tweens over them. Each kind has its own tween handle, which Restart kills and refills,
 * so different kinds can overlap, yet they share the one UI mode flag in UIManager. The circle
 * wipes are routines that wait out the same durations as their sequence; the boss death, letterbox
 * and title are plain calls that end in a completion callback. Those callbacks hold panel handles
 * instead of pointers, so a destroyed panel is skipped.
 */
#include "game/ui/transition_menu_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera_view.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/hole_cover.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tween.h"
#include "game/core/camera_manager.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

using engine::ui::AnchorPreset;
using engine::ui::RectTransform;
using engine::ui::UiTween;

constexpr engine::Ease kLinear = engine::Ease::Linear;
// Above every other overlay canvas: a transition covers the menus too.
constexpr std::int32_t kSortOrder = 1000;
// Scale for the 1 x 1 "Front" image, which makes it 50000 units across, far more than the 2560 x
// 1440 canvas needs from any centre on the screen.
constexpr float kBossFront = 50000;
constexpr float kBossBack = 5000;
constexpr float kBarHeight = 40;
// 320 units more than the 2560 reference width, so the ends of the band stay out of view.
constexpr float kBandWidth = 2880;

// Does nothing without a UI manager, so a transition can still run when there is none.
void SetUIMode(bool on) {
  if (UIManager* hub = UIManager::instance()) hub->isUIMode = on;
}

// The HUD and the reticle, hidden while the letterbox is in.
void ShowHud(bool show) {
  UIManager* hub = UIManager::instance();
  if (!hub) return;
  if (UIHudHandler* hud = hub->hudHandler.Get()) hud->gameObject().SetActive(show);
  if (engine::GameObject* sight = hub->frontSight.Get()) sight->SetActive(show);
}

// Makes a child object with a RectTransform. The anchor preset goes first so that the size and
// position passed in are the values that stay.
RectTransform& Node(engine::World& world, const char* name, engine::GameObject& parent, AnchorPreset anchors,
                    engine::Vec2 size, engine::Vec2 at = {}) {
  auto& rect = world.CreateObject(name, &parent).AddComponent<RectTransform>();
  rect.SetAnchorPreset(anchors, true);
  rect.SetSize(size);
  rect.SetAnchoredPosition(at);
  return rect;
}

// Adds the graphic to the node, an Image unless the caller names another type, and returns it so
// that its handle can be stored.
template <class T = engine::ui::Image>
T& Paint(RectTransform& rect, engine::Color color) {
  T& image = rect.gameObject().AddComponent<T>();
  image.SetColor(color);
  image.hitTarget = false;
  return image;
}

// The label starts white with alpha 0: its text stays unseen until a tween raises the alpha.
engine::ui::Label& Text(RectTransform& rect, std::int32_t size) {
  auto& label = rect.gameObject().AddComponent<engine::ui::Label>();
  label.fontSize = size;
  label.alignment = engine::ui::TextAnchor::MiddleCenter;
  label.hitTarget = false;
  label.color = {1, 1, 1, 0};
  return label;
}

// A full-size child that starts inactive. The transition that needs it switches it on, and Finish
// switches it off.
engine::GameObject& Panel(engine::World& world, const char* name, engine::GameObject& parent) {
  engine::GameObject& panel = Node(world, name, parent, AnchorPreset::StretchAll, {}).gameObject();
  panel.SetActive(false);
  return panel;
}

// A fresh sequence of the menu's, replacing the one in `running`.
engine::TweenHandle& Restart(engine::World& world, engine::TweenHandle& running, const engine::GameObject& owner) {
  // The old sequence is killed before its handle is overwritten. Afterwards nothing here could
  // reach it, and both sequences would drive the same parts.
  running.Kill();
  running = engine::TweenService::Of(world).Sequence();
  return running.OwnedBy(owner);
}

}  // namespace

void TransitionMenuHandler::Awake() {
  engine::World& w = world();
  engine::GameObject& root = gameObject();
  // Components already on the object are kept, and the sort order is set only on a canvas added
  // here.
  auto* rootRect = root.TryGet<RectTransform>();
  if (!rootRect) rootRect = &root.AddComponent<RectTransform>();
  if (!root.TryGet<engine::ui::Canvas>()) root.AddComponent<engine::ui::Canvas>().sortOrder = kSortOrder;
  if (!root.TryGet<engine::ui::CanvasScaler>()) root.AddComponent<engine::ui::CanvasScaler>();

  engine::GameObject& circles = Panel(w, "Circle Panel", root);
  circlePanel = circles.handle();
  // Bottom-left anchors let ShowCircle use a CanvasPoint result as the anchored position without
  // shifting it.
  RectTransform& hole = Node(w, "Circle", circles, AnchorPreset::BottomLeft, {kOpenCircle, kOpenCircle});
  circle = Paint<engine::ui::HoleCover>(hole, {0, 0, 0, 1}).HandleAs<engine::ui::HoleCover>();
  tip = Text(Node(w, "Tip", circles, AnchorPreset::BottomCenter, {1600, 80}, {0, 120}), 40).HandleAs<engine::ui::Label>();

  engine::GameObject& boss = Panel(w, "Boss Death Panel", root);
  bossDeathPanel = boss.handle();
  front = Paint(Node(w, "Front", boss, AnchorPreset::BottomLeft, {1, 1}), {1, 1, 1, 1}).HandleAs<engine::ui::Image>();
  back = Paint(Node(w, "Back", boss, AnchorPreset::BottomLeft, {0, kBarHeight}), {0.8f, 0.1f, 0.1f, 1})
             .HandleAs<engine::ui::Image>();
  mask = Paint(Node(w, "Mask", boss, AnchorPreset::BottomLeft, {0, kBarHeight}), {0, 0, 0, 1})
             .HandleAs<engine::ui::Image>();

  engine::GameObject& movie = Panel(w, "Movie Panel", root);
  moviePanel = movie.handle();
  // With its pivot on the upper edge, a bar 230 high at y 230 has its lower edge right on the top
  // of the screen, just out of view; at y 0 it covers the top 230 units. "Black Down" mirrors this
  // with the pivot on its lower edge and y -230.
  RectTransform& top = Node(w, "Black Top", movie, AnchorPreset::StretchTop, {0, kLetterboxOut}, {0, kLetterboxOut});
  top.SetPivot({0.5f, 1});
  Paint(top, {0, 0, 0, 1});
  blackTop = top.HandleAs<RectTransform>();
  RectTransform& down =
      Node(w, "Black Down", movie, AnchorPreset::StretchBottom, {0, kLetterboxOut}, {0, -kLetterboxOut});
  down.SetPivot({0.5f, 0});
  Paint(down, {0, 0, 0, 1});
  blackDown = down.HandleAs<RectTransform>();

  engine::GameObject& titles = Panel(w, "Title Panel", root);
  titlePanel = titles.handle();
  // These sizes and positions are the ones PlayTitle puts back before each run, so change them in
  // both places.
  band = Paint(Node(w, "Black", titles, AnchorPreset::MiddleCenter, {kBandWidth, 20}, {0, 300}), {0, 0, 0, 0})
             .HandleAs<engine::ui::Image>();
  title = Text(Node(w, "Title", titles, AnchorPreset::MiddleCenter, {kBandWidth, 90}, {0, 300}), 72)
              .HandleAs<engine::ui::Label>();
  titleSub = Text(Node(w, "Title Sub", titles, AnchorPreset::MiddleCenter, {kBandWidth, 60}, {0, 230}), 40)
                 .HandleAs<engine::ui::Label>();
}

// The wipe is counted only while the menu exists. The UI mode is left as it is.
engine::Routine TransitionMenuHandler::PlayArrowStart(engine::Handle<TransitionMenuHandler> menu) {
  if (TransitionMenuHandler* m = menu.Get()) ++m->arrowStarts;
  co_return;
}

engine::Routine TransitionMenuHandler::PlayArrowEnd(engine::Handle<TransitionMenuHandler> menu) {
  if (TransitionMenuHandler* m = menu.Get()) ++m->arrowEnds;
  // Outside the check on purpose of order: the UI mode ends even when the menu is gone.
  SetUIMode(false);
  co_return;
}

// Dividing by the canvas scale turns screen pixels into canvas units. On a 1280 x 720 screen at
// scale 0.5 the centre comes out as 1280, 720, the middle of a 2560 x 1440 canvas.
engine::Vec2 TransitionMenuHandler::CanvasPoint(engine::Vec3 location) const {
  const auto* canvas = gameObject().TryGet<engine::ui::Canvas>();
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  const engine::render::MainCamera* camera = CameraManager::GetMainCamera();
  const engine::Vec2 screen = engine::ui::Canvas::ScreenSize(world());
  const float sqrLength = location.x * location.x + location.y * location.y + location.z * location.z;
  // A squared length below 1e-10, about 0.00001 units from the origin, counts as no place given.
  // Without a camera nothing can be projected, so the centre serves there too.
  if (sqrLength < 1e-10f || !camera) return screen / (2 * scale);
  return engine::render::SteadyView(*camera).WorldToScreenPoint(location.xy()) / scale;
}

// Sets only the starting state. The callers stop the running circle sequence themselves, through
// Restart, right after this call.
void TransitionMenuHandler::ShowCircle(engine::Vec3 location, float width) {
  if (engine::GameObject* panel = circlePanel.Get()) panel->SetActive(true);
  if (engine::ui::HoleCover* cover = circle.Get()) {
    auto& rect = cover->gameObject().Get<RectTransform>();
    rect.SetAnchoredPosition(CanvasPoint(location));
    rect.SetSize({width, width});
  }
}

// Static and given a handle, so completion callbacks need not capture the menu. The UI mode ends
// even if the panel no longer exists.
void TransitionMenuHandler::Finish(engine::Handle<engine::GameObject> panel) {
  if (engine::GameObject* p = panel.Get()) p->SetActive(false);
  SetUIMode(false);
}

// The menu is used only before the wait, so nothing touches it after the routine resumes. The
// panel stays active and the UI mode stays on at the end; PlayCircleEnd is the call that releases
// both.
engine::Routine TransitionMenuHandler::PlayCircleStart(engine::Handle<TransitionMenuHandler> menu,
                                                       engine::Vec3 location, int waitSize, float waitTime,
                                                       float startTime, float endTime) {
  TransitionMenuHandler* m = menu.Get();
  if (!m) co_return;
  SetUIMode(true);
  m->ShowCircle(location, kOpenCircle);
  engine::ui::Label* text = m->tip.Get();
  // Clears a tip left visible by an earlier wipe, which would otherwise show while the circle
  // closes.
  if (text) text->color.a = 0;
  engine::TweenHandle& run = Restart(m->world(), m->circleTween_, m->gameObject());
  if (engine::ui::HoleCover* cover = m->circle.Get()) {
    const auto& rect = cover->gameObject().Get<RectTransform>();
    const auto size = static_cast<float>(waitSize);
    run.Append(UiTween::Size(rect, {size, size}, startTime).SetEase(kLinear))
        .AppendInterval(waitTime)
        .Append(UiTween::Size(rect, {0, 0}, endTime).SetEase(kLinear));
  }
  // Appended after the closing step, so the tip begins to appear only once the circle has reached
  // width 0.
  if (text) run.Append(UiTween::LabelAlpha(*text, 1, 2).SetEase(kLinear));
  // The wait does not cover the tip's fade. With times 1, 0.5 and 1 the circle is shut at 2.5 s
  // and the routine ends at 3 s, when the tip is a quarter faded in; the sequence carries on
  // without it.
  co_await engine::WaitForSeconds{startTime + waitTime + endTime + 0.5f};
}

engine::Routine TransitionMenuHandler::PlayCircleEnd(engine::Handle<TransitionMenuHandler> menu,
                                                     engine::Vec3 location, int waitSize, float waitTime,
                                                     float startTime, float endTime) {
  TransitionMenuHandler* m = menu.Get();
  if (!m) co_return;
  SetUIMode(true);
  // Starting at width 0 gives the same picture with or without a closing wipe before it.
  m->ShowCircle(location, 0);
  engine::TweenHandle& run = Restart(m->world(), m->circleTween_, m->gameObject());
  if (engine::ui::HoleCover* cover = m->circle.Get()) {
    const auto& rect = cover->gameObject().Get<RectTransform>();
    const auto size = static_cast<float>(waitSize);
    run.Append(UiTween::Size(rect, {size, size}, startTime).SetEase(kLinear))
        .AppendInterval(waitTime)
        .Append(UiTween::Size(rect, {kOpenCircle, kOpenCircle}, endTime).SetEase(kLinear));
  }
  // Done when the circle is open, even while the tip is still fading.
  run.AppendCallback([panel = m->circlePanel] { Finish(panel); });
  // Inserted at time 0, so it runs beside the opening instead of after it. It fades from the alpha
  // the tip has reached, which is below 1 if the closing wipe's fade was cut short.
  if (engine::ui::Label* text = m->tip.Get()) run.Insert(0, UiTween::LabelAlpha(*text, 0, 1).SetEase(kLinear));
  // The spare 0.5 s puts the end of the routine after the callback: with times 1, 0.5 and 1 the
  // panel hides at 2.5 s and the routine ends at 3 s.
  co_await engine::WaitForSeconds{startTime + waitTime + endTime + 0.5f};
}

void TransitionMenuHandler::PlayBossDeathStart(engine::Vec3 location, float waitTime1, float waitTime2,
                                               float waitTime3) {
  engine::ui::Image* sprite = front.Get();
  engine::ui::Image* bar = back.Get();
  engine::ui::Image* cover = mask.Get();
  engine::GameObject* panel = bossDeathPanel.Get();
  // Checked before the UI mode is set, because the sequence's completion is what clears it again;
  // returning later would leave the mode on.
  if (!sprite || !bar || !cover || !panel) return;
  SetUIMode(true);
  panel->SetActive(true);
  const engine::Vec2 at = CanvasPoint(location);
  // The flash is 1 x 1 and gets its extent from the scale set below. The two bars start at full
  // height and zero width, ready to be widened.
  for (engine::ui::Image* part : {sprite, bar, cover}) {
    auto& rect = part->gameObject().Get<RectTransform>();
    rect.SetAnchoredPosition(at);
    rect.SetSize({part == sprite ? 1.0f : 0.0f, part == sprite ? 1.0f : kBarHeight});
  }
  sprite->gameObject().transform().localScale = {kBossFront, kBossFront, 1};
  sprite->SetColor({1, 1, 1, 1});
  engine::TweenHandle& run = Restart(world(), bossDeathTween_, gameObject());
  // The total is the three waits plus 2 s. With waits 0.1, 0.2 and 0.3 the flash fades from 0.1 to
  // 0.6 s, the red bar widens from 0.8 to 1.3 s and the black one covers it from 1.6 to 2.6 s.
  run.AppendInterval(waitTime1)
      .Append(UiTween::ImageAlpha(*sprite, 0, 0.5f).SetEase(kLinear))
      .AppendInterval(waitTime2)
      .Append(UiTween::Size(bar->gameObject().Get<RectTransform>(), {kBossBack, kBarHeight}, 0.5f).SetEase(kLinear))
      .AppendInterval(waitTime3)
      .Append(UiTween::Size(cover->gameObject().Get<RectTransform>(), {kOpenCircle, kBarHeight}, 1)
                  .SetEase(engine::Ease::OutQuad))
      .OnComplete([panel = bossDeathPanel] { Finish(panel); });
}

// Moves both bars from wherever they are now, so an exit called during an entry turns them round
// without a jump. Returns null when a bar is gone; otherwise the caller can chain a completion
// onto the result.
engine::TweenHandle* TransitionMenuHandler::SlideLetterbox(float out, float waitTime) {
  RectTransform* top = blackTop.Get();
  RectTransform* down = blackDown.Get();
  if (!top || !down) return nullptr;
  if (engine::GameObject* panel = moviePanel.Get()) panel->SetActive(true);
  return &Restart(world(), movieTween_, gameObject())
              .Append(UiTween::AnchorY(*top, out, waitTime).SetEase(kLinear))
              .Join(UiTween::AnchorY(*down, -out, waitTime).SetEase(kLinear));
}

void TransitionMenuHandler::PlayStartMovieMode(float waitTime) {
  // The HUD hides only if the slide has started, so it is not lost when there are no bars. The UI
  // mode is not set here.
  if (SlideLetterbox(0, waitTime)) ShowHud(false);
}

void TransitionMenuHandler::PlayExitMovieMode(float waitTime) {
  // Counted before the bars are looked up, so an exit without bars counts as well.
  ++exitMovieModes;
  // The player takes commands again at once, as on every arrival so far: holding the UI mode
  // until the bars are out left a client that had a dialog open on arrival without control.
  SetUIMode(false);
  if (engine::TweenHandle* run = SlideLetterbox(kLetterboxOut, waitTime))
    run->OnComplete([panel = moviePanel] {
      Finish(panel);
      ShowHud(true);
    });
}

void TransitionMenuHandler::PlayTitle(const std::string& titleText, const std::string& titleSubText, float duration,
                                      float waitTime) {
  engine::ui::Image* black = band.Get();
  engine::ui::Label* main = title.Get();
  engine::ui::Label* sub = titleSub.Get();
  engine::GameObject* panel = titlePanel.Get();
  if (!black || !main || !sub || !panel) return;
  SetUIMode(true);
  panel->SetActive(true);
  main->SetText(titleText);
  sub->SetText(titleSubText);
  auto& bandRect = black->gameObject().Get<RectTransform>();
  auto& mainRect = main->gameObject().Get<RectTransform>();
  auto& subRect = sub->gameObject().Get<RectTransform>();
  // A replaced title may have stopped halfway, so each property the tweens move is put back to its
  // start first.
  bandRect.SetSize({kBandWidth, 20});
  black->SetColor({0, 0, 0, 0});
  mainRect.SetAnchoredPosition({0, 300});
  subRect.SetAnchoredPosition({0, 230});
  main->color.a = 0;
  sub->color.a = 0;
  // Each Join runs beside the Append before it, giving two phases around the wait. The texts keep
  // rising through both, the title from 300 to 330 to 360 and the subtitle from 230 to 260 to 290,
  // while the band opens from 20 to 160 and shuts again. With duration 0.5 and wait 2 it all takes
  // 3 s.
  Restart(world(), titleTween_, gameObject())
      .Append(UiTween::Size(bandRect, {kBandWidth, 160}, duration))
      .Join(UiTween::ImageAlpha(*black, 0.5f, duration))
      .Join(UiTween::AnchorY(mainRect, 330, duration))
      .Join(UiTween::LabelAlpha(*main, 1, duration))
      .Join(UiTween::AnchorY(subRect, 260, duration))
      .Join(UiTween::LabelAlpha(*sub, 1, duration))
      .AppendInterval(waitTime)
      .Append(UiTween::Size(bandRect, {kBandWidth, 20}, duration))
      .Join(UiTween::ImageAlpha(*black, 0, duration))
      .Join(UiTween::AnchorY(mainRect, 360, duration))
      .Join(UiTween::LabelAlpha(*main, 0, duration))
      .Join(UiTween::AnchorY(subRect, 290, duration))
      .Join(UiTween::LabelAlpha(*sub, 0, duration))
      .OnComplete([panel = titlePanel] { Finish(panel); });
}

}  // namespace game
