/*
 * Runs the game's own input bindings, read from their JSON asset, against devices that take
 * injected values in place of hardware. In each frame the injections come first, then NewFrame,
 * then the asset's Update, and the actions are read after that. Further tests leave the fixture
 * aside and check how control paths are resolved and how load errors name their place. The final
 * test returns to the fixture for keyboard capture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/input/input_action_asset.h"

namespace engine::input {
namespace {

// Without PROJECT_ROOT the path starts at the working directory. If the file is not found there,
// the assertion in SetUp fails and gtest skips the body of each fixture test.
std::filesystem::path AssetPath() {
  const char* root = std::getenv("PROJECT_ROOT");
  return std::filesystem::path(root ? root : ".") / "assets/Settings/Input/PlayerInputControl.json";
}

// The game's own bindings, stepped frame by frame with injected input.
class PlayerBindings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto loaded = InputActionAsset::Load(AssetPath(), error);
    ASSERT_TRUE(loaded) << error;
    asset = std::move(*loaded);
    asset.Enable();
  }

  // One frame: the events since the last frame (as injections), then sampling.
  void Frame(const std::function<void()>& events = {}) {
    if (events) events();
    devices.NewFrame();
    asset.Update(devices);
  }
  // For controls with a single value; sticks are injected as a Vec2 straight on devices. A failed
  // ASSERT leaves only this helper, and the rest of the frame still runs.
  void Inject(std::string_view path, float v) { ASSERT_TRUE(devices.Inject(path, v)) << path; }

  // The tests pass either "Map/Action" or the bare name of the action.
  InputAction& Action(std::string_view name) {
    InputAction* a = asset.FindAction(name);
    EXPECT_NE(a, nullptr) << name;
    return *a;
  }

  InputDevices devices;
  InputActionAsset asset;
};

struct MoveCase {
  std::vector<std::string_view> keys;
  Vec2 expected;
};

class MoveComposite : public PlayerBindings, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveComposite, KeysGiveANormalisedVector) {
  Frame([&] {
    for (auto key : GetParam().keys) Inject(key, 1);
  });
  const Vec2 v = Action("PlayerControl/Move").ReadVector();
  // The tolerance lets the rounded 0.71 in the table stand for the 0.7071 of a diagonal of length
  // one.
  EXPECT_NEAR(v.x, GetParam().expected.x, 0.005f);
  EXPECT_NEAR(v.y, GetParam().expected.y, 0.005f);
}

// Opposite keys cancel, so w, s and a together leave (-1, 0). Two keys for the same direction
// count once: s with downArrow gives -1, not -2.
INSTANTIATE_TEST_SUITE_P(
    Keys, MoveComposite,
    ::testing::Values(MoveCase{{}, {0, 0}},
                      MoveCase{{"<Keyboard>/w"}, {0, 1}},
                      MoveCase{{"<Keyboard>/w", "<Keyboard>/d"}, {0.71f, 0.71f}},
                      MoveCase{{"<Keyboard>/upArrow", "<Keyboard>/leftArrow"}, {-0.71f, 0.71f}},
                      MoveCase{{"<Keyboard>/w", "<Keyboard>/s"}, {0, 0}},
                      MoveCase{{"<Keyboard>/w", "<Keyboard>/s", "<Keyboard>/a"}, {-1, 0}},
                      MoveCase{{"<Keyboard>/s", "<Keyboard>/downArrow"}, {0, -1}}));

TEST_F(PlayerBindings, StickMovesWithADeadZone) {
  Frame([&] { devices.Inject("<Gamepad>/leftStick", Vec2{0.1f, 0}); });
  EXPECT_FLOAT_EQ(Action("Move").ReadVector().x, 0);
  Frame([&] { devices.Inject("<Gamepad>/leftStick", Vec2{1, 0}); });
  EXPECT_FLOAT_EQ(Action("Move").ReadVector().x, 1);
  // Beyond the dead zone the value is rescaled, not passed on as it is: 0.525 reads as 0.5, while
  // the full 1 above stays 1.
  Frame([&] { devices.Inject("<Gamepad>/leftStick", Vec2{0, -0.525f}); });
  EXPECT_NEAR(Action("Move").ReadVector().y, -0.5f, 1e-5f);
}

TEST_F(PlayerBindings, PressedOnTheFirstFrameOnly) {
  InputAction& jump = Action("Jump");
  Frame([&] { Inject("<Keyboard>/space", 1); });
  EXPECT_TRUE(jump.WasPressedThisFrame());
  EXPECT_TRUE(jump.IsPressed());
  // No new event arrives, but the key is still held, so only the pressed edge goes away.
  Frame();
  EXPECT_FALSE(jump.WasPressedThisFrame());
  EXPECT_TRUE(jump.IsPressed());
  Frame([&] { Inject("<Keyboard>/space", 0); });
  EXPECT_TRUE(jump.WasReleasedThisFrame());
  EXPECT_FALSE(jump.IsPressed());
  Frame();
  EXPECT_FALSE(jump.WasReleasedThisFrame());
}

// By the time of sampling the key is up again, so comparing its level from frame to frame would
// miss the tap. Both edges have to be reported although IsPressed is false.
TEST_F(PlayerBindings, APressAndReleaseInOneFrameCounts) {
  InputAction& jump = Action("Jump");
  Frame([&] {
    Inject("<Keyboard>/space", 1);
    Inject("<Keyboard>/space", 0);
  });
  EXPECT_TRUE(jump.WasPressedThisFrame());
  EXPECT_TRUE(jump.WasReleasedThisFrame());
  EXPECT_FALSE(jump.IsPressed());
}

// The action counts as pressed while either binding is held. The second press therefore starts
// nothing new, and letting go of space is no release while buttonSouth is still down.
TEST_F(PlayerBindings, TwoBindingsHeldReleaseOnlyWhenBothAreUp) {
  InputAction& jump = Action("Jump");
  Frame([&] { Inject("<Keyboard>/space", 1); });
  Frame([&] { Inject("<Gamepad>/buttonSouth", 1); });
  EXPECT_FALSE(jump.WasPressedThisFrame());
  Frame([&] { Inject("<Keyboard>/space", 0); });
  EXPECT_TRUE(jump.IsPressed());
  EXPECT_FALSE(jump.WasReleasedThisFrame());
  Frame([&] { Inject("<Gamepad>/buttonSouth", 0); });
  EXPECT_TRUE(jump.WasReleasedThisFrame());
}

TEST_F(PlayerBindings, DisabledMapReadsNothing) {
  InputActionMap* player = asset.FindMap("PlayerControl");
  ASSERT_NE(player, nullptr);
  // The input comes in while the map is off: the devices accept it, but the actions of this map
  // stay at rest.
  player->Disable();
  Frame([&] {
    Inject("<Keyboard>/w", 1);
    Inject("<Mouse>/leftButton", 1);
  });
  EXPECT_FALSE(Action("Skill Primary").IsPressed());
  EXPECT_FALSE(Action("Skill Primary").WasPressedThisFrame());
  EXPECT_FLOAT_EQ(Action("Move").ReadVector().y, 0);
  // The UI map and Permanent are untouched.
  Frame([&] { Inject("<Keyboard>/tab", 1); });
  EXPECT_TRUE(Action("Permanent/Tab").WasPressedThisFrame());
}

// A value action shows a key that is already held as soon as its map is enabled, with no frame in
// between. A button held since before then must go up and down again to count, so a click made
// while the map was off cannot fire an action once it is on.
TEST_F(PlayerBindings, EnablingReadsValuesAtOnceButNotAHeldButton) {
  asset.FindMap("PlayerControl")->Disable();
  Frame([&] {
    Inject("<Keyboard>/d", 1);
    Inject("<Mouse>/leftButton", 1);
  });
  asset.FindMap("PlayerControl")->Enable();
  EXPECT_FLOAT_EQ(Action("Move").ReadVector().x, 1);
  Frame();
  EXPECT_FALSE(Action("Skill Primary").IsPressed());
  EXPECT_FALSE(Action("Skill Primary").WasPressedThisFrame());
  Frame([&] { Inject("<Mouse>/leftButton", 0); });
  Frame([&] { Inject("<Mouse>/leftButton", 1); });
  EXPECT_TRUE(Action("Skill Primary").WasPressedThisFrame());
}

TEST_F(PlayerBindings, EnablingAnEnabledMapChangesNothing) {
  Frame([&] { Inject("<Mouse>/leftButton", 1); });
  // If this acted like a first Enable, the held button would be ignored until its next press, as
  // in the test above.
  asset.FindMap("PlayerControl")->Enable();
  Frame();
  EXPECT_TRUE(Action("Skill Primary").IsPressed());
}

TEST_F(PlayerBindings, StartNoticeNamesTheDevice) {
  std::vector<std::pair<std::string, InputDeviceInfo>> started;
  asset.AddStartedListener([&](const InputAction& a, InputDeviceInfo d) {
    started.emplace_back(a.name(), d);
  });
  // This one key is bound to both PickUp and NextPage, so it gives two notices.
  Frame([&] { Inject("<Keyboard>/e", 1); });
  // The key is still held here, and holding must add no further notice; the count of three below
  // depends on it.
  Frame();
  devices.AddInjectedGamepad(false);
  Frame([&] { Inject("<Gamepad>/rightTrigger", 1); });
  const InputDeviceInfo keyboard{DeviceKind::Keyboard, false};
  const InputDeviceInfo otherPad{DeviceKind::Gamepad, false};
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0], (std::pair<std::string, InputDeviceInfo>{"PickUp", keyboard}));
  EXPECT_EQ(started[1], (std::pair<std::string, InputDeviceInfo>{"NextPage", keyboard}));
  EXPECT_EQ(started[2].first, "Skill Primary");
  EXPECT_EQ(started[2].second, otherPad);
}

TEST_F(PlayerBindings, ListenersChangedInsideANoticeHearFromTheNextFrame) {
  std::vector<std::string> heard;
  int second = 0;
  asset.AddStartedListener([&](const InputAction& a, InputDeviceInfo) {
    heard.push_back("first " + a.name());
    // second is 0 until the registration below and again after the removal, so the swap happens
    // once, during the notice for PickUp. The removed listener must still hear both notices of
    // that frame, and the added one neither.
    if (second == 0) return;
    asset.RemoveStartedListener(second);
    second = 0;
    asset.AddStartedListener([&](const InputAction& b, InputDeviceInfo) { heard.push_back("third " + b.name()); });
  });
  second = asset.AddStartedListener([&](const InputAction& a, InputDeviceInfo) { heard.push_back("second " + a.name()); });
  Frame([&] { Inject("<Keyboard>/e", 1); });
  EXPECT_EQ(heard, (std::vector<std::string>{"first PickUp", "second PickUp", "first NextPage", "second NextPage"}))
      << "the listeners of the frame's start hear all of its notices";
  heard.clear();
  // The key has to go up first, or the next injection would be no new press and give no notices.
  Frame([&] { Inject("<Keyboard>/e", 0); });
  Frame([&] { Inject("<Keyboard>/e", 1); });
  EXPECT_EQ(heard, (std::vector<std::string>{"first PickUp", "third PickUp", "first NextPage", "third NextPage"}));
}

TEST_F(PlayerBindings, TouchStickDrivesMoveAndNavigate) {
  std::vector<InputDeviceInfo> started;
  asset.AddStartedListener([&](const InputAction&, InputDeviceInfo d) { started.push_back(d); });
  Frame([&] { devices.Inject("<Joystick>/stick", Vec2{-0.3f, 0.8f}); });
  EXPECT_EQ(Action("Move").ReadVector(), (Vec2{-0.3f, 0.8f})) << "no dead zone of our own";
  // Navigate keeps the direction but scales it to length one: (-0.3, 0.8) is about 0.854 long,
  // which gives (-0.35, 0.94).
  const Vec2 nav = Action("UI/Navigate").ReadVector();
  EXPECT_NEAR(nav.x, -0.35f, 0.01f);
  EXPECT_NEAR(nav.y, 0.94f, 0.01f);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.front().kind, DeviceKind::Joystick);
}

// An action that reads a control does not use it up; all three see the full value in the same
// frame.
TEST_F(PlayerBindings, OneStickDrivesThreeActions) {
  Frame([&] { devices.Inject("<Gamepad>/rightStick", Vec2{0, 1}); });
  EXPECT_FLOAT_EQ(Action("Rotate").ReadVector().y, 1);
  EXPECT_FLOAT_EQ(Action("Look").ReadVector().y, 1);
  EXPECT_FLOAT_EQ(Action("UI/ScrollWheel").ReadVector().y, 1);
}

TEST_F(PlayerBindings, BindingMaskKeepsOnlyThatScheme) {
  asset.SetBindingMask("Gamepad");
  Frame([&] {
    Inject("<Keyboard>/e", 1);
    Inject("<Gamepad>/leftShoulder", 1);
  });
  EXPECT_FALSE(Action("PickUp").IsPressed());
  EXPECT_TRUE(Action("Skill Utility").IsPressed());
  asset.SetBindingMask("");
  // With the mask cleared the keyboard bindings work again. Escape is first sent as up, so the
  // next frame is a fresh press, and that one key reaches actions in two maps.
  Frame([&] { Inject("<Keyboard>/escape", 0); });
  Frame([&] { Inject("<Keyboard>/escape", 1); });
  EXPECT_TRUE(Action("Esc").WasPressedThisFrame());
  EXPECT_TRUE(Action("UI/Cancel").WasPressedThisFrame());
}

TEST_F(PlayerBindings, SdlEventsReachTheActions) {
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.keysym.scancode = SDL_SCANCODE_SPACE;
  Frame([&] { devices.HandleEvent(down); });
  EXPECT_TRUE(Action("Jump").WasPressedThisFrame());
  // SDL sends further key-down events with repeat set while a key is held. They must not count as
  // new presses, yet the key must stay pressed.
  SDL_Event repeat = down;
  repeat.key.repeat = 1;
  Frame([&] { devices.HandleEvent(repeat); });
  EXPECT_FALSE(Action("Jump").WasPressedThisFrame());
  EXPECT_TRUE(Action("Jump").IsPressed());
}

TEST_F(PlayerBindings, MousePositionCountsFromTheBottom) {
  // SDL measures y from the top, so the height is needed to turn the axis over: 600 - 50 gives
  // 550.
  devices.SetScreenSize(800, 600);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 100;
  motion.motion.y = 50;
  Frame([&] { devices.HandleEvent(motion); });
  EXPECT_EQ(Action("Differnce").ReadVector(), (Vec2{100, 550}));
}

TEST(InputControlPath, ResolvesOrNames) {
  std::string error;
  // Besides plain keys, these cover a direction of a stick or pad, a wildcard in the control's
  // name, a name in braces, and a wildcard for the device.
  for (std::string_view good : {"<Keyboard>/space", "<Keyboard>/f12", "<Keyboard>/7",
                                "<Gamepad>/leftStick/up", "<Gamepad>/dpad/left",
                                "<Touchscreen>/touch*/press", "<Joystick>/stick/up",
                                "<Joystick>/{Hatswitch}", "<XRController>/trigger", "*/{Submit}"}) {
    EXPECT_TRUE(ResolveControlPath(good, error)) << good << ": " << error;
  }
  for (std::string_view bad : {"<Keyboard>/spaceship", "<Keyboard>/f13", "<Wheel>/left",
                               "<Gamepad>/leftStick/sideways", "<Joystick>/twist", "space",
                               "*/{Jump}"}) {
    // Cleared each round, so a message left from an earlier path cannot pass for this one. The
    // error must quote the whole path.
    error.clear();
    EXPECT_FALSE(ResolveControlPath(bad, error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
}

TEST(InputActionAssetLoad, FaultsNameTheirPlace) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  // Each text is valid JSON with wrong content. Where a binding is at fault, the error gives map,
  // action and index, as in "M/X/bindings[0]"; a doubled action name is reported with the word
  // "twice".
  const Case cases[] = {
      {R"({"name":"A","maps":[{"name":"M","actions":[{"name":"X","type":"Toggle"}]}]})", "M/X"},
      {R"({"name":"A","maps":[{"name":"M","actions":[{"name":"X","type":"Button",
          "bindings":[{"path":"<Keyboard>/nokey"}]}]}]})", "M/X/bindings[0]"},
      {R"({"name":"A","maps":[{"name":"M","actions":[{"name":"X","type":"Button",
          "bindings":[{"path":"<Keyboard>/a","groups":["Wheel"]}]}]}]})", "Wheel"},
      {R"({"name":"A","maps":[{"name":"M","actions":[{"name":"X","type":"Value",
          "bindings":[{"composite":"WASD","up":["<Keyboard>/w", 3]}]}]}]})", "M/X/bindings[0]"},
      {R"({"name":"A","maps":[{"name":"M","actions":[{"name":"X","type":"Button"},
          {"name":"X","type":"Button"}]}]})", "twice"},
      {R"({"name":"A"})", "maps"},
      {R"([1,2])", "object"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto json = nlohmann::ordered_json::parse(c.json);
    EXPECT_FALSE(InputActionAsset::FromJson(json, error)) << c.json;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(InputActionAssetLoad, MissingFileIsAFailure) {
  std::string error;
  EXPECT_FALSE(InputActionAsset::Load("/nonexistent/input.json", error));
  EXPECT_NE(error.find("/nonexistent/input.json"), std::string::npos);
}

}  // namespace
}  // namespace engine::input

namespace engine::input {
namespace {

// Captured keys are held back on their way to the actions, not at the device, so IsKeyHeld still
// sees them. All four keys stay down for the whole test, and each later change must show in the
// next frame without a new key event.
TEST_F(PlayerBindings, ACapturedKeyboardFeedsOnlyThePassThroughKeysToActions) {
  devices.SetKeyboardCaptured(true);
  Frame([&] {
    for (auto key : {"<Keyboard>/w", "<Keyboard>/tab", "<Keyboard>/enter", "<Keyboard>/escape"}) Inject(key, 1);
  });
  const Vec2 move = Action("PlayerControl/Move").ReadVector();
  EXPECT_EQ(move.x == 0 && move.y == 0, true) << "typing w moves nothing";
  EXPECT_FALSE(Action("Permanent/Tab").IsPressed());
  EXPECT_TRUE(Action("Permanent/Enter").IsPressed()) << "Enter passes through";
  EXPECT_TRUE(devices.IsKeyHeld(SDL_SCANCODE_W)) << "direct polls still see the key";

  // The new list replaces the old one: Tab now passes and Enter no longer does. Unlike a button
  // held while its map is enabled, a held key that is let through counts as pressed at once.
  devices.SetPassThroughKeys({SDL_SCANCODE_TAB});
  Frame();
  EXPECT_TRUE(Action("Permanent/Tab").IsPressed());
  EXPECT_FALSE(Action("Permanent/Enter").IsPressed());

  devices.SetKeyboardCaptured(false);
  Frame();
  EXPECT_FLOAT_EQ(Action("PlayerControl/Move").ReadVector().y, 1) << "released from capture, the held key reads again";
}

}  // namespace
}  // namespace engine::input
