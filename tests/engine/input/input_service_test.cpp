/*
 * Steps a world by hand to check that a key injected into the input service's devices reaches a
 * component reading an action in its update, and that a missing actions file is logged as one
 * error. Each test builds its own world and adds the service before loading actions. The asset is
 * enabled and given to the reader before the first tick, because the reader uses it without a null
 * check.
 */
#include "engine/input/input_service.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine::input {
namespace {

// Reads the jump action in Update, as game code does.
struct JumpReader : Component {
  int pressedFrames = 0;
  int heldFrames = 0;
  void Update() override {
    InputAction* jump = asset->FindAction("Jump");
    if (jump->WasPressedThisFrame()) ++pressedFrames;
    if (jump->IsPressed()) ++heldFrames;
  }
  InputActionAsset* asset = nullptr;
};

TEST(InputServiceWorld, InjectedBetweenFramesIsSeenInTheNextFrame) {
  World world{WorldOptions{.logToStderr = false}};
  auto& input = world.AddService<InputService>(false);
  InputActionAsset* asset = input.LoadActions("Settings/Input/PlayerInputControl.json");
  ASSERT_NE(asset, nullptr);
  asset->Enable();
  auto& reader = world.CreateObject("Reader").AddComponent<JumpReader>();
  reader.asset = asset;

  input.devices().Inject("<Keyboard>/space", 1);
  // The key stays down for all three frames, so it counts as held three times but as pressed only
  // in the first.
  world.Tick(3);
  EXPECT_EQ(reader.pressedFrames, 1);
  EXPECT_EQ(reader.heldFrames, 3);

  // Down and up between two frames: still one press.
  input.devices().Inject("<Keyboard>/space", 0);
  // This frame sees the key up, so the next down counts as a new press.
  world.Tick();
  input.devices().Inject("<Keyboard>/space", 1);
  input.devices().Inject("<Keyboard>/space", 0);
  world.Tick();
  EXPECT_EQ(reader.pressedFrames, 2);
  EXPECT_EQ(reader.heldFrames, 3);
}

TEST(InputServiceWorld, MissingActionsFileIsLoggedNotFatal) {
  World world{WorldOptions{.logToStderr = false}};
  std::vector<std::string> errors;
  world.log().AddListener([&](std::string_view m, LogType t, std::string_view) {
    if (t == LogType::Error) errors.emplace_back(m);
  });
  auto& input = world.AddService<InputService>(false);
  EXPECT_EQ(input.LoadActions("Settings/Input/Missing.json"), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Missing.json"), std::string::npos);
  world.Tick();
}

}  // namespace
}  // namespace engine::input
