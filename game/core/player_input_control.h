#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "engine/input/input_action.h"
#include "engine/input/input_action_asset.h"
#include "engine/input/input_action_map.h"

namespace game {

/// Every action of the game's input actions, in map order.
enum class PlayerAction : std::size_t {
  // PlayerControl
  Move, Look, Jump, Rotate, Differnce, Esc, PickUp, SkillPrimary, SkillSecondary, SkillUtility, SkillSpecial,
  SkillReloadAmmo,
  // UI
  Navigate, Submit, Cancel, Point, Click, ScrollWheel, MiddleClick, RightClick, TrackedDevicePosition,
  TrackedDeviceOrientation, LastPage, NextPage, GamepadClcik,
  // Permanent
  Tab, Enter,
  Count
};

/// The game's input actions ("Settings/Input/PlayerInputControl.json"): the maps PlayerControl,
/// UI and Permanent and every action in them, found once by name. Readers poll the actions
/// (pressed or released this frame, held, value). The asset belongs to the World's input
/// service, which samples it every frame and outlives this wrapper.
class PlayerInputControl {
 public:
  static constexpr const char* kAssetPath = "Settings/Input/PlayerInputControl.json";
  /// The map and action name of each PlayerAction; the names are a contract with the data.
  struct ActionName {
    const char* map;
    const char* action;
  };
  static constexpr std::array<ActionName, std::size_t(PlayerAction::Count)> kActionNames = {{
      {"PlayerControl", "Move"},           {"PlayerControl", "Look"},
      {"PlayerControl", "Jump"},           {"PlayerControl", "Rotate"},
      {"PlayerControl", "Differnce"},      {"PlayerControl", "Esc"},
      {"PlayerControl", "PickUp"},         {"PlayerControl", "Skill Primary"},
      {"PlayerControl", "Skill Secondary"}, {"PlayerControl", "Skill Utility"},
      {"PlayerControl", "Skill Special"},  {"PlayerControl", "Skill ReloadAmmo"},
      {"UI", "Navigate"},                  {"UI", "Submit"},
      {"UI", "Cancel"},                    {"UI", "Point"},
      {"UI", "Click"},                     {"UI", "ScrollWheel"},
      {"UI", "MiddleClick"},               {"UI", "RightClick"},
      {"UI", "TrackedDevicePosition"},     {"UI", "TrackedDeviceOrientation"},
      {"UI", "LastPage"},                  {"UI", "NextPage"},
      {"UI", "GamepadClcik"},              {"Permanent", "Tab"},
      {"Permanent", "Enter"},
  }};

  /// Finds the three maps and every action; throws std::runtime_error naming the first missing.
  explicit PlayerInputControl(engine::input::InputActionAsset& asset);

  engine::input::InputAction& action(PlayerAction a) const { return *actions_[std::size_t(a)]; }

  /// One map and its actions, by the accessor names the readers use.
  class MapActions {
   public:
    MapActions(const PlayerInputControl& wrapper, engine::input::InputActionMap& map) : m_Wrapper(&wrapper), map_(&map) {}
    engine::input::InputActionMap& Get() const { return *map_; }
    void Enable() const { map_->Enable(); }
    void Disable() const { map_->Disable(); }
    bool enabled() const { return map_->enabled(); }

   protected:
    engine::input::InputAction& At(PlayerAction a) const { return m_Wrapper->action(a); }
    const PlayerInputControl* m_Wrapper;
    engine::input::InputActionMap* map_;
  };
  struct PlayerControlActions : MapActions {
    using MapActions::MapActions;
    engine::input::InputAction& Move() const { return At(PlayerAction::Move); }
    engine::input::InputAction& Look() const { return At(PlayerAction::Look); }
    engine::input::InputAction& Jump() const { return At(PlayerAction::Jump); }
    engine::input::InputAction& Rotate() const { return At(PlayerAction::Rotate); }
    engine::input::InputAction& Differnce() const { return At(PlayerAction::Differnce); }
    engine::input::InputAction& Esc() const { return At(PlayerAction::Esc); }
    engine::input::InputAction& PickUp() const { return At(PlayerAction::PickUp); }
    engine::input::InputAction& SkillPrimary() const { return At(PlayerAction::SkillPrimary); }
    engine::input::InputAction& SkillSecondary() const { return At(PlayerAction::SkillSecondary); }
    engine::input::InputAction& SkillUtility() const { return At(PlayerAction::SkillUtility); }
    engine::input::InputAction& SkillSpecial() const { return At(PlayerAction::SkillSpecial); }
    engine::input::InputAction& SkillReloadAmmo() const { return At(PlayerAction::SkillReloadAmmo); }
  };
  struct UIActions : MapActions {
    using MapActions::MapActions;
    engine::input::InputAction& Navigate() const { return At(PlayerAction::Navigate); }
    engine::input::InputAction& Submit() const { return At(PlayerAction::Submit); }
    engine::input::InputAction& Cancel() const { return At(PlayerAction::Cancel); }
    engine::input::InputAction& Point() const { return At(PlayerAction::Point); }
    engine::input::InputAction& Click() const { return At(PlayerAction::Click); }
    engine::input::InputAction& ScrollWheel() const { return At(PlayerAction::ScrollWheel); }
    engine::input::InputAction& MiddleClick() const { return At(PlayerAction::MiddleClick); }
    engine::input::InputAction& RightClick() const { return At(PlayerAction::RightClick); }
    engine::input::InputAction& TrackedDevicePosition() const { return At(PlayerAction::TrackedDevicePosition); }
    engine::input::InputAction& TrackedDeviceOrientation() const { return At(PlayerAction::TrackedDeviceOrientation); }
    engine::input::InputAction& LastPage() const { return At(PlayerAction::LastPage); }
    engine::input::InputAction& NextPage() const { return At(PlayerAction::NextPage); }
    engine::input::InputAction& GamepadClcik() const { return At(PlayerAction::GamepadClcik); }
  };
  struct PermanentActions : MapActions {
    using MapActions::MapActions;
    engine::input::InputAction& Tab() const { return At(PlayerAction::Tab); }
    engine::input::InputAction& Enter() const { return At(PlayerAction::Enter); }
  };

  PlayerControlActions PlayerControl() const { return {*this, *m_PlayerControl}; }
  UIActions UI() const { return {*this, *m_UI}; }
  PermanentActions Permanent() const { return {*this, *m_Permanent}; }

  /// The control schemes by name; each looked up once, then cached. Null when the data lacks it.
  const engine::input::ControlScheme* KeyboardMouseScheme() { return Scheme(0, "Keyboard&Mouse"); }
  const engine::input::ControlScheme* GamepadScheme() { return Scheme(1, "Gamepad"); }
  const engine::input::ControlScheme* TouchScheme() { return Scheme(2, "Touch"); }
  const engine::input::ControlScheme* JoystickScheme() { return Scheme(3, "Joystick"); }
  const engine::input::ControlScheme* XRScheme() { return Scheme(4, "XR"); }

  /// Enables or disables every map.
  void Enable() { asset->Enable(); }
  void Disable() { asset->Disable(); }

  engine::input::InputActionAsset* asset;

 private:
  const engine::input::ControlScheme* Scheme(int slot, std::string_view name);

  engine::input::InputActionMap* m_PlayerControl;
  engine::input::InputActionMap* m_UI;
  engine::input::InputActionMap* m_Permanent;
  std::array<engine::input::InputAction*, std::size_t(PlayerAction::Count)> actions_{};
  // -1 until looked up.
  std::array<int, 5> schemeIndex_ = {-1, -1, -1, -1, -1};
};

}  // namespace game
