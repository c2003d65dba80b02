#include "engine/ui/ui_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input_service.h"
#include "engine/render/main_camera.h"
#include "engine/ui/button.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/image.h"
#include "tests/engine/ui/ui_input_world.h"
#include "tests/engine/ui/ui_screenshot.h"

namespace engine::ui {
namespace {

// Writes "<node> <event>" for each event it takes; refuses the kinds it is told to.
class Recorder : public PointerHandler {
 public:
  std::vector<std::string>* log = nullptr;
  std::vector<PointerEventKind> refuses;

  bool Accepts(PointerEventKind kind) const override {
    return std::find(refuses.begin(), refuses.end(), kind) == refuses.end();
  }
  void OnPointerEnter(const PointerEvent&) override { Add("enter"); }
  void OnPointerExit(const PointerEvent&) override { Add("exit"); }
  void OnPointerDown(const PointerEvent&) override { Add("down"); }
  void OnPointerUp(const PointerEvent&) override { Add("up"); }
  void OnClick(const PointerEvent&) override { Add("click"); }
  void OnDragStart(const PointerEvent&) override { Add("dragstart"); }
  void OnDrag(const PointerEvent&) override { Add("drag"); }
  void OnDragEnd(const PointerEvent&) override { Add("dragend"); }
  void OnScroll(const PointerEvent& e) override { Add(e.scroll.y > 0 ? "scroll up" : "scroll down"); }
  void OnSelect() override { Add("select"); }
  void OnDeselect() override { Add("deselect"); }

 private:
  void Add(const char* what) { log->push_back(gameObject().name() + " " + what); }
};

// At 2560 x 1440 one canvas unit is one pixel. Panel (880..1680 x 420..1020) holds Button
// (1180..1380 x 670..770) holding an Icon without a handler, and Overflow, outside the panel's
// rect (1780..1880). Popup, drawn after Panel, covers the screen's middle once shown.
class Pointer : public UiInputWorld {
 protected:
  void SetUp() override {
    MakeInputWorld();
    panel = &Add("Panel", nullptr, {800, 600}, {});
    button = &Add("Button", panel, {200, 100}, {});
    Add("Icon", button, {50, 50}, {}).Get<Recorder>().SetEnabled(false);
    Add("Overflow", panel, {100, 100}, {550, 0});
    popup = &Add("Popup", nullptr, {400, 400}, {});
    popup->SetActive(false);
  }
  void TearDown() override { world.reset(); }  // its handlers write to `log`

  GameObject& Add(const char* name, GameObject* parent, Vec2 size, Vec2 at) {
    RectTransform& rt = AddNode(name, parent);
    rt.SetSize(size);
    rt.SetAnchoredPosition(at);
    rt.gameObject().AddComponent<Image>();
    rt.gameObject().AddComponent<Recorder>().log = &log;
    return rt.gameObject();
  }

  struct Step {
    std::function<void()> act;
    const char* expect;  // the events of the frame after `act`, joined by ", "
  };
  std::function<void()> Move(float x, float y) {
    return [=, this] { Inject("<Mouse>/position", {x, y}); };
  }
  std::function<void()> Button(bool down) {
    return [=, this] { Inject("<Mouse>/leftButton", {down ? 1.0f : 0.0f, 0}); };
  }
  void Run(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      log.clear();
      steps[i].act();
      world->Tick();
      std::string got;
      for (const auto& e : log) got += (got.empty() ? "" : ", ") + e;
      EXPECT_EQ(got, steps[i].expect) << "step " << i;
    }
  }

  GameObject* panel = nullptr;
  GameObject* button = nullptr;
  GameObject* popup = nullptr;
  std::vector<std::string> log;
};

TEST_F(Pointer, HoverPressAndClickBubbleToTheNearestHandler) {
  Run({
      {Move(100, 100), ""},
      {Move(1000, 500), "Panel enter"},
      {Move(1280, 720), "Button enter"},  // over the Icon, whose handler is off
      {Button(true), "Button down"},
      {Button(false), "Button up, Button click"},
      {Move(1281, 721), ""},
      {Move(100, 100), "Button exit, Panel exit"},
      // Pressed on the button, released on the panel: no click, but a drag of the button.
      {Move(1280, 720), "Panel enter, Button enter"},
      {Button(true), "Button down"},
      {Move(1285, 720), ""},  // within the 10-pixel threshold
      {Move(1000, 500), "Button exit, Button dragstart, Button drag"},
      {Button(false), "Button up, Button dragend"},
      // Down and up within one frame is a click.
      {[this] {
         Move(1280, 720)();
         Button(true)();
         Button(false)();
       },
       "Button enter, Button down, Button up, Button click"},
      {[this] { Inject("<Mouse>/scroll", {0, 1}); }, "Button scroll up"},
  });
}

TEST_F(Pointer, ADragTakenByAnAncestorEndsThePressWithoutAClick) {
  button->Get<Recorder>().refuses = {PointerEventKind::Drag, PointerEventKind::Scroll};
  Run({
      {Move(1280, 720), "Panel enter, Button enter"},
      {Button(true), "Button down"},
      {Move(1280, 740), "Panel dragstart, Button up, Panel drag"},
      {Move(1280, 730), "Panel drag"},
      {Move(1280, 730), ""},
      {Button(false), "Panel dragend"},
      {[this] { Inject("<Mouse>/scroll", {0, -2}); }, "Panel scroll down"},
  });
}

TEST_F(Pointer, HoverEndsUnderAStillPointer) {
  Run({
      {Move(1280, 720), "Panel enter, Button enter"},
      {[this] { button->SetActive(false); }, "Button exit"},
      {[this] { button->SetActive(true); }, "Button enter"},
      {[this] { button->transform().localScale = {0, 1, 1}; }, "Button exit"},
      {[this] { button->transform().localScale = {1, 1, 1}; }, "Button enter"},
      {[this] { popup->SetActive(true); }, "Button exit, Panel exit, Popup enter"},
      {[this] { world->Destroy(*popup); }, "Popup exit, Panel enter, Button enter"},
      {[this] { button->Get<Recorder>().SetEnabled(false); }, "Button exit"},
      {[this] { world->Destroy(*button); }, ""},
      {Move(1281, 720), ""},  // the panel is still hovered
  });
}

TEST_F(Pointer, ClipRectsLimitHitsToTheirRect) {
  panel->AddComponent<ClipRect>();
  Run({
      {Move(1830, 720), ""},
      {[this] { panel->Get<ClipRect>().SetEnabled(false); }, "Panel enter, Overflow enter"},
      {Move(1830, 1030), "Overflow exit, Panel exit"},
  });
  EXPECT_EQ(ui->HitTest({1830, 720}), panel->FindChild("Overflow"));
  panel->Get<ClipRect>().SetEnabled(true);
  EXPECT_EQ(ui->HitTest({1830, 720}), nullptr);
  EXPECT_EQ(ui->HitTest({1000, 500}), panel);
}

TEST_F(Pointer, WorldCanvasesAreHitThroughTheMainCameraUnderOverlays) {
  GameObject& cam = world->CreateObject("Camera");
  cam.AddComponent<render::MainCamera>().orthographicSize = 5;  // 144 pixels a unit
  // A flipped parent mirrors the canvas: its node right of the canvas centre shows on the left.
  GameObject& holder = world->CreateObject("Holder");
  holder.transform().localPosition = {-2, 0, 0};
  holder.transform().localScale = {-1, 1, 1};
  GameObject& worldRoot = world->CreateObject("World Canvas", &holder);
  RectTransform& rt = worldRoot.AddComponent<RectTransform>();
  rt.SetSize({400, 200});
  worldRoot.AddComponent<Canvas>().renderMode = CanvasRenderMode::WorldSpace;
  worldRoot.AddComponent<Image>();
  worldRoot.transform().localScale = {0.005f, 0.005f, 1};
  RectTransform& sign = AddNode("Sign", &worldRoot);
  sign.SetSize({100, 100});
  sign.SetAnchoredPosition({150, 0});  // 0.75 units right of the canvas centre, before the flip
  sign.gameObject().AddComponent<Image>();
  // World point (-2.75, 0) is pixel 1280 - 2.75 * 144 = 884, inside the overlay panel.
  EXPECT_EQ(ui->HitTest({884, 720}), panel);
  panel->SetActive(false);
  EXPECT_EQ(ui->HitTest({884, 720}), &sign.gameObject());
  EXPECT_EQ(ui->HitTest({884 + 2 * 0.75f * 144, 720}), &worldRoot) << "the unflipped place is the canvas's own rect";
  worldRoot.transform().localScale = {0, 0.005f, 1};
  EXPECT_EQ(ui->HitTest({884, 720}), nullptr);
}

TEST_F(Pointer, TheSelectionTellsItsHandlers) {
  Run({
      {[this] { ui->SetSelected(button->handle()); }, "Button select"},
      {[this] { ui->SetSelected(button->handle()); }, ""},
      {[this] { ui->SetSelected(panel->handle()); }, "Button deselect, Panel select"},
      {[this] { ui->ClearSelected(); }, "Panel deselect"},
  });
  EXPECT_TRUE(ui->selected().IsNull());
}

TEST_F(Pointer, TheFirstTouchPointsWhileItIsDown) {
  Run({
      {[this] {
         Inject("<Touchscreen>/primaryTouch/position", {1280, 720});
         Inject("<Touchscreen>/primaryTouch/press", {1, 0});
       },
       "Panel enter, Button enter, Button down"},
      {[this] { Inject("<Touchscreen>/primaryTouch/press", {0, 0}); }, "Button up, Button click"},
      {[] {}, "Button exit, Panel exit"},
  });
}

// A clip rect cuts its subtree's drawing at its rect.
TEST_F(UiScreenshot, ClipRectCutsDrawingAtItsRect) {
  scaler->SetReferenceResolution({kW, kH});
  Image& frame = AddImage("Frame", {20, 20}, {40, 40}, ToColorF(kBlue));
  frame.gameObject().AddComponent<ClipRect>();
  GameObject& wide = world->CreateObject("Wide", &frame.gameObject());
  RectTransform& rt = wide.AddComponent<RectTransform>();
  rt.SetSize({200, 10});
  wide.AddComponent<Image>().SetColor(ToColorF(kRed));
  world->Tick();
  EXPECT_EQ(Px(40, 40), kRed);
  EXPECT_EQ(Px(25, 30), kBlue);
  EXPECT_EQ(Px(70, 40), kClear) << "outside the frame";
  EXPECT_EQ(Px(10, 40), kClear);
  // Nodes wholly outside the clip are skipped, not drawn and cut away.
  const int drawn = service->renderer().drawnLastFrame();
  for (int i = 0; i < 5; ++i) {
    GameObject& away = world->CreateObject("Away", &frame.gameObject());
    away.AddComponent<RectTransform>().SetAnchoredPosition({0, 100.0f + 30 * i});
    away.AddComponent<Image>().SetColor(ToColorF(kRed));
  }
  world->Tick();
  EXPECT_EQ(service->renderer().drawnLastFrame(), drawn);
}

// A, B, C and D in a row, a button each, navigated by the game's "UI" map.
class Navigation : public UiInputWorld {
 protected:
  void SetUp() override {
    MakeInputWorld();
    input::InputActionAsset* actions = input->LoadActions("Settings/Input/PlayerInputControl.json");
    ASSERT_NE(actions, nullptr);
    actions->FindMap("UI")->Enable();
    ui->SetNavigationActions(actions->name(), "UI");
    for (int i = 0; i < 4; ++i) {
      Button& b = AddControl<Button>(kNames[i], {-450.0f + 300 * i, 0});
      b.onClick.AddListener([this, i] { clicks += kNames[i]; });
      buttons[i] = &b;
    }
    canvas->initialSelection = buttons[0]->objectHandle();
    world->Tick();
  }
  void TearDown() override { world.reset(); }

  std::string Selected() const {
    const GameObject* o = ui->selected().Get();
    return o ? o->name() : "";
  }
  void Hold(const char* path, Vec2 value, int frames) {
    Inject(path, value);
    world->Tick(frames);
  }

  static constexpr const char* kNames[4] = {"A", "B", "C", "D"};
  Button* buttons[4] = {};
  std::string clicks;
};

TEST_F(Navigation, KeysAndAGamepadMoveTheSelectionWithRepeat) {
  EXPECT_EQ(Selected(), "");
  Hold("<Keyboard>/rightArrow", {1, 0}, 1);
  EXPECT_EQ(Selected(), "A") << "the first Navigate takes the canvas's initial selection";
  Hold("<Keyboard>/rightArrow", {0, 0}, 1);
  Hold("<Keyboard>/d", {1, 0}, 1);
  EXPECT_EQ(Selected(), "B");
  Hold("<Keyboard>/d", {0, 0}, 1);
  Hold("<Keyboard>/enter", {1, 0}, 1);
  EXPECT_EQ(clicks, "B") << "Submit clicks the selected button";
  Hold("<Keyboard>/enter", {0, 0}, 1);

  // Held on a stick: one step at once, the next after 0.5 s, then one every 0.1 s.
  Hold("<Gamepad>/leftStick", {-0.9f, 0.2f}, 1);
  EXPECT_EQ(Selected(), "A");
  Hold("<Gamepad>/leftStick", {0, 0}, 1);
  Hold("<Gamepad>/leftStick", {1, 0}, 1);
  EXPECT_EQ(Selected(), "B");
  world->Tick(23);
  EXPECT_EQ(Selected(), "B") << "0.46 s held";
  world->Tick(3);
  EXPECT_EQ(Selected(), "C");
  world->Tick(3);
  EXPECT_EQ(Selected(), "C");
  world->Tick(3);
  EXPECT_EQ(Selected(), "D");
  world->Tick(10);
  EXPECT_EQ(Selected(), "D") << "nothing further that way";
  Hold("<Gamepad>/leftStick", {0.3f, 0}, 1);
  EXPECT_EQ(Selected(), "D") << "within the dead zone nothing is held";

  // A disabled button takes no submit and is passed by; the selection leaves it.
  buttons[2]->SetInteractable(false);
  Hold("<Gamepad>/leftStick", {-1, 0}, 1);
  EXPECT_EQ(Selected(), "B");
  clicks.clear();
  ui->SetSelected(buttons[2]->objectHandle());
  Hold("<Keyboard>/enter", {1, 0}, 1);
  EXPECT_EQ(clicks, "");
  // With the map disabled (the game out of UI mode) nothing navigates.
  input->FindActions("PlayerInputControl")->FindMap("UI")->Disable();
  ui->SetSelected(buttons[0]->objectHandle());
  Hold("<Keyboard>/rightArrow", {1, 0}, 1);
  EXPECT_EQ(Selected(), "A");
}

}  // namespace
}  // namespace engine::ui
