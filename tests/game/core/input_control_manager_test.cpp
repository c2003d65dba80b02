/*
 * Checks the authored input actions and the manager that switches between them at run time. The
 * data tests flatten the JSON file into one line of text per action and compare those lines, in
 * file order, with a written table and with the code's own list of names. The run-time tests
 * inject device values into a headless World, tick it, and read back the control type and which
 * action maps are enabled. The fixture adds the input service before the manager and supplies the
 * UI-mode answer through a hook, so a test changes mode by setting a flag and ticking.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "game/core/archive_manager.h"
#include "game/core/input_control_manager.h"
#include "game/core/player_input_control.h"
#include "tests/engine/core/temp_assets.h"

using namespace engine;
using engine::input::DeviceKind;
using engine::input::InputDeviceInfo;
using game::ControlType;
using game::InputControlManager;
using json = nlohmann::ordered_json;

namespace {

// A binding without groups gives an empty string, so it shows no "@" in the expected table, as
// with "<Keyboard>/escape". Two groups "A" and "B" give "@A,B".
std::string Groups(const json& b) {
  if (!b.contains("groups")) return "";
  std::string s = "@";
  for (std::size_t i = 0; i < b["groups"].size(); ++i) s += (i ? "," : "") + b["groups"][i].get<std::string>();
  return s;
}

// One action of the data file as "Map/Action Type: binding; binding", a binding as
// "path@groups" or "Composite(up|down|left|right)@groups" with the paths of each part.
std::vector<std::string> Describe(const json& asset) {
  // Lines come out map by map in file order. The tests compare by index, so moving an action in
  // the data file fails them even if its bindings stay the same.
  std::vector<std::string> out;
  for (const auto& map : asset["maps"])
    for (const auto& action : map["actions"]) {
      std::string line = map["name"].get<std::string>() + "/" + action["name"].get<std::string>() + " " +
                         action["type"].get<std::string>() + ":";
      for (const auto& b : action["bindings"]) {
        line += " ";
        if (b.contains("composite")) {
          line += b["composite"].get<std::string>() + "(";
          // The parts are written in this fixed order, whatever their order in the file. The JSON
          // is const here, and reading an absent key of a const object is not allowed, so a
          // composite needs all four parts.
          const char* parts[] = {"up", "down", "left", "right"};
          for (int p = 0; p < 4; ++p) {
            if (p) line += "|";
            // Alternative paths of one part are joined by commas and the parts by bars, so W or up
            // arrow for "up" reads "<Keyboard>/w,<Keyboard>/upArrow|" before "down" begins.
            for (std::size_t i = 0; i < b[parts[p]].size(); ++i) line += (i ? "," : "") + b[parts[p]][i].get<std::string>();
          }
          line += ")";
        } else {
          line += b["path"].get<std::string>();
        }
        // The semicolon closes every binding, the last one included, which is why the expected
        // lines end in ";".
        line += Groups(b) + ";";
      }
      out.push_back(line);
    }
  return out;
}

// Reads the shipped file, not a fixture. A missing or malformed file makes the parser throw, which
// fails the calling test at once.
json ReadAsset() {
  std::ifstream in(DefaultAssetsRoot() / game::PlayerInputControl::kAssetPath);
  return json::parse(in);
}

}  // namespace

// Maps, actions, kinds and default bindings of every scheme: names and spellings are a contract
// with the readers and the data.
TEST(InputActionsData, EveryMapActionAndBinding) {
  // Group suffixes as `Groups` writes them; `all` also fixes the order in which the five groups
  // are listed.
  const std::string km = "@Keyboard&Mouse", pad = "@Gamepad", joy = "@Joystick", xr = "@XR", touch = "@Touch";
  const std::string all = "@Keyboard&Mouse,Gamepad,Touch,Joystick,XR";
  // Shared by the "WASD" composite of Move and the "Keyboard" composite of Navigate, which differ
  // in name but bind the same eight keys.
  const std::string arrows = "(<Keyboard>/w,<Keyboard>/upArrow|<Keyboard>/s,<Keyboard>/downArrow|"
                             "<Keyboard>/a,<Keyboard>/leftArrow|<Keyboard>/d,<Keyboard>/rightArrow)";
  // Spellings are compared exactly, so "Differnce" and "GamepadClcik" must stay as they are unless
  // the data file and the code's name table change with them.
  const std::vector<std::string> expected = {
      "PlayerControl/Move Value: WASD" + arrows + km + "; <Gamepad>/leftStick" + pad + "; <Joystick>/stick" + joy +
          "; <XRController>/{Primary2DAxis}" + xr + ";",
      "PlayerControl/Look Value: <Pointer>/delta" + km + "; <Gamepad>/rightStick" + pad + "; <Joystick>/{Hatswitch}" + joy +
          "; <Pointer>/delta" + touch + ";",
      "PlayerControl/Jump Button: <Keyboard>/space" + km + "; <Gamepad>/buttonSouth" + pad + "; <Gamepad>/leftStickPress" + pad + ";",
      "PlayerControl/Rotate Value: <Gamepad>/rightStick" + pad + ";",
      "PlayerControl/Differnce Value: <Mouse>/position" + km + ";",
      "PlayerControl/Esc Button: <Keyboard>/escape; <Gamepad>/start;",
      "PlayerControl/PickUp Button: <Keyboard>/e" + km + "; <Gamepad>/buttonWest" + pad + ";",
      "PlayerControl/Skill Primary Button: <Mouse>/leftButton" + km + "; <Gamepad>/rightTrigger" + pad + ";",
      "PlayerControl/Skill Secondary Button: <Mouse>/rightButton" + km + "; <Gamepad>/leftTrigger" + pad + ";",
      "PlayerControl/Skill Utility Button: <Keyboard>/shift" + km + "; <Gamepad>/leftShoulder" + pad + ";",
      "PlayerControl/Skill Special Button: <Keyboard>/q" + km + "; <Gamepad>/rightShoulder" + pad + ";",
      "PlayerControl/Skill ReloadAmmo Button: <Keyboard>/r" + km + ";",
      "UI/Navigate PassThrough: Keyboard" + arrows + km +
          "; Gamepad(<Gamepad>/leftStick/up|<Gamepad>/leftStick/down|<Gamepad>/leftStick/left|<Gamepad>/leftStick/right)" + pad +
          "; <Gamepad>/dpad" + pad +
          "; Joystick(<Joystick>/stick/up|<Joystick>/stick/down|<Joystick>/stick/left|<Joystick>/stick/right)" + joy + ";",
      "UI/Submit Button: */{Submit}" + all + ";",
      "UI/Cancel Button: */{Cancel}" + all + "; <Keyboard>/escape;",
      "UI/Point PassThrough: <Mouse>/position" + km + "; <Pen>/position" + km + "; <Touchscreen>/touch*/position" + touch + ";",
      "UI/Click PassThrough: <Mouse>/leftButton" + km + "; <Pen>/tip" + km + "; <Touchscreen>/touch*/press" + touch +
          "; <XRController>/trigger" + xr + ";",
      "UI/ScrollWheel PassThrough: <Mouse>/scroll" + km + "; <Gamepad>/rightStick" + pad + ";",
      "UI/MiddleClick PassThrough: <Mouse>/middleButton" + km + ";",
      "UI/RightClick PassThrough: <Mouse>/rightButton" + km + ";",
      "UI/TrackedDevicePosition PassThrough: <XRController>/devicePosition" + xr + ";",
      "UI/TrackedDeviceOrientation PassThrough: <XRController>/deviceRotation" + xr + ";",
      "UI/LastPage Button: <Keyboard>/q" + km + "; <Gamepad>/leftShoulder" + pad + ";",
      "UI/NextPage Button: <Keyboard>/e" + km + "; <Gamepad>/rightShoulder" + pad + ";",
      "UI/GamepadClcik Button: <Gamepad>/buttonSouth" + pad + ";",
      "Permanent/Tab Button: <Keyboard>/tab" + km + ";",
      "Permanent/Enter Button: <Keyboard>/enter" + km + ";",
  };
  const json asset = ReadAsset();
  EXPECT_EQ(asset["name"], "PlayerInputControl");
  const auto actual = Describe(asset);
  // Stops here on a different count, since the loop below indexes both lists with one counter.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]);
  std::vector<std::string> schemes;
  for (const auto& s : asset["controlSchemes"]) schemes.push_back(s["name"]);
  EXPECT_EQ(schemes, (std::vector<std::string>{"Keyboard&Mouse", "Gamepad", "Touch", "Joystick", "XR"}));
  // The lookup table of the code names the same actions.
  for (std::size_t i = 0; i < game::PlayerInputControl::kActionNames.size(); ++i) {
    const auto& n = game::PlayerInputControl::kActionNames[i];
    // A match at position 0 makes this a prefix test, and the space at the end keeps a shortened
    // name such as "UI/Clic" from matching "UI/Click". The table must also follow the order of the
    // data file, because both sides use the same index.
    EXPECT_EQ(actual[i].rfind(std::string(n.map) + "/" + n.action + " ", 0), 0u) << actual[i];
  }
}

TEST(InputActionsData, AMissingActionIsNamed) {
  json asset = ReadAsset();
  auto& actions = asset["maps"][0]["actions"];
  for (auto it = actions.begin(); it != actions.end(); ++it)
    if ((*it)["name"] == "Esc") {
      // Erasing invalidates the iterator, so the loop has to end here.
      actions.erase(it);
      break;
    }
  std::string error;
  // The asset still parses without the action. The refusal has to come from the PlayerInputControl
  // constructor, which looks up the names it needs.
  auto loaded = input::InputActionAsset::FromJson(asset, error);
  ASSERT_TRUE(loaded) << error;
  try {
    game::PlayerInputControl controls(*loaded);
    FAIL() << "a missing action must be refused";
  } catch (const std::runtime_error& e) {
    // The message must quote the absent action, so that whoever edited the data can see which one
    // is gone.
    EXPECT_NE(std::string(e.what()).find("'Esc'"), std::string::npos) << e.what();
  }
}

namespace {

// A world with input and one manager, already ticked once when a test body starts. `input` is
// initialised from `world`, so `world` has to stay declared above it.
struct InputFixture : ::testing::Test {
  World world{WorldOptions{.logToStderr = false}};
  input::InputService& input = world.AddService<input::InputService>(false);
  InputControlManager* manager = nullptr;
  bool uiMode = false;

  void SetUp() override {
    manager = &world.CreateObject("InputControlManager").AddComponent<InputControlManager>();
    // The hook captures the fixture and reads the flag at the time of each call, so setting
    // `uiMode` in a test is enough to change the answer.
    manager->isUIMode = [this] { return uiMode; };
    world.Tick();
  }
  // Valid once SetUp has created the manager; the pointer is dereferenced without a check.
  game::PlayerInputControl& Controls() { return *InputControlManager::GetInputControls(); }
};

}  // namespace

TEST(InputControlType, DeviceTable) {
  struct Case { ControlType before; InputDeviceInfo device; ControlType after; };
  // A keyboard or a gamepad switches between the two ordinary types, the gamepad with either value
  // of its flag. Mouse, touchscreen, joystick and no device leave the type alone, and a type of
  // Joystick is not changed by a keyboard or gamepad.
  const Case cases[] = {
      {ControlType::Controller, {DeviceKind::Keyboard, false}, ControlType::Keyboard},
      {ControlType::Keyboard, {DeviceKind::Gamepad, true}, ControlType::Controller},
      {ControlType::Keyboard, {DeviceKind::Gamepad, false}, ControlType::Controller},
      {ControlType::Controller, {DeviceKind::Mouse, false}, ControlType::Controller},
      {ControlType::Keyboard, {DeviceKind::Touchscreen, false}, ControlType::Keyboard},
      {ControlType::Keyboard, {DeviceKind::Joystick, false}, ControlType::Keyboard},
      {ControlType::Controller, {DeviceKind::None, false}, ControlType::Controller},
      {ControlType::Joystick, {DeviceKind::Keyboard, false}, ControlType::Joystick},
      {ControlType::Joystick, {DeviceKind::Gamepad, true}, ControlType::Joystick},
  };
  World world{WorldOptions{.logToStderr = false}};
  auto& manager = world.CreateObject("InputControlManager").AddComponent<InputControlManager>();
  const input::InputAction action("Jump", input::ActionType::Button);
  for (const auto& c : cases) {
    // The type is set afresh for each case, so no row depends on the result of the one before. The
    // handler is called directly, without an input service or a tick.
    manager.controlType = c.before;
    manager.OnActionChange(action, c.device);
    EXPECT_EQ(manager.controlType, c.after) << int(c.before) << " with device " << int(c.device.kind);
  }
}

TEST_F(InputFixture, ControlTypeFollowsTheDeviceThatStartsAnAction) {
  EXPECT_EQ(InputControlManager::GetControlType(), ControlType::Keyboard);
  input.devices().AddInjectedGamepad(false);
  input.devices().Inject("<Gamepad>/buttonSouth", 1);
  world.Tick();
  EXPECT_EQ(InputControlManager::GetControlType(), ControlType::Controller) << "a pad outside the XInput family counts";
  input.devices().Inject("<Mouse>/leftButton", 1);
  world.Tick();
  EXPECT_EQ(InputControlManager::GetControlType(), ControlType::Controller) << "the mouse never switches back";
  // No release of the pad or mouse button is injected, so the new key press has to win while those
  // are still down.
  input.devices().Inject("<Keyboard>/e", 1);
  world.Tick();
  EXPECT_EQ(InputControlManager::GetControlType(), ControlType::Keyboard);
}

TEST_F(InputFixture, UiModeSwapsThePlayerAndInterfaceMapsEachStep) {
  EXPECT_TRUE(Controls().PlayerControl().enabled());
  EXPECT_FALSE(Controls().UI().enabled());
  // Both buttons are pressed and never released in this test. When the skill button later reads as
  // up, that comes from its map being disabled, not from a change on the device.
  input.devices().Inject("<Mouse>/leftButton", 1);
  input.devices().Inject("<Keyboard>/tab", 1);
  world.Tick();
  EXPECT_TRUE(Controls().PlayerControl().SkillPrimary().IsPressed());
  uiMode = true;
  world.Tick(2);
  EXPECT_FALSE(Controls().PlayerControl().enabled());
  EXPECT_TRUE(Controls().UI().enabled());
  EXPECT_FALSE(Controls().PlayerControl().SkillPrimary().IsPressed()) << "a held skill button reads as not held";
  EXPECT_TRUE(Controls().Permanent().Tab().IsPressed()) << "Permanent stays live";
  // The manager sets both maps again from the UI flag on its next step, so a direct Enable does
  // not last. Code that wants the player map back has to change what the hook reports.
  Controls().PlayerControl().Enable();
  world.Tick();
  EXPECT_FALSE(Controls().PlayerControl().enabled()) << "a hand-enabled map lasts at most one step";
  uiMode = false;
  world.Tick();
  EXPECT_TRUE(Controls().PlayerControl().enabled());
  EXPECT_FALSE(Controls().UI().enabled());
  manager->gameObject().SetActive(false);
  // No tick lies between the two lines: the maps, even Permanent, must be off as soon as the
  // object is deactivated.
  EXPECT_FALSE(Controls().Permanent().enabled()) << "a disabled manager disables every map";
}

TEST_F(InputFixture, SchemesAreFoundByName) {
  ASSERT_NE(Controls().GamepadScheme(), nullptr);
  EXPECT_EQ(Controls().GamepadScheme()->name, "Gamepad");
  EXPECT_EQ(Controls().KeyboardMouseScheme()->name, "Keyboard&Mouse");
  EXPECT_EQ(Controls().XRScheme()->name, "XR");
  // Compares the whole list, so the touch scheme must require a touchscreen and nothing else.
  EXPECT_EQ(Controls().TouchScheme()->requiredDevices, std::vector<DeviceKind>{DeviceKind::Touchscreen});
}

// Under the touch joystick the settings are neither applied nor written.
TEST_F(InputFixture, TouchJoystickKeepsTheSettingsFileAsItIs) {
  // Declared before `other`, so the folder outlives the World that uses it as its data directory.
  testing_support::TempAssets data;
  World other{WorldOptions{.dataDir = data.root(), .logToStderr = false}};
  other.AddService<input::InputService>(false);
  // The type is set before the archive exists and before the first tick, so start-up already runs
  // under the touch joystick.
  other.CreateObject("InputControlManager").AddComponent<InputControlManager>().controlType = ControlType::Joystick;
  auto& archive = other.CreateObject("ArchiveManager").AddComponent<game::ArchiveManager>();
  other.Tick();
  EXPECT_FALSE(archive.UpdateGameSettings());
  // Covers the start-up tick as well as the explicit update: neither may have created the file.
  EXPECT_FALSE(std::filesystem::exists(data.root() / "config.json"));
  // Makes the fixture's World current on this thread again before `other` is destroyed at the end
  // of the scope.
  world.MakeCurrent();
}
