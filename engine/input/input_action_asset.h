#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input_action_map.h"

namespace engine::input {

/// A control scheme: a label on bindings and the device kinds a player of it needs.
struct ControlScheme {
  std::string name;
  std::vector<DeviceKind> requiredDevices;
};

/// Action maps and control schemes, read from a data file. Every map's actions are sampled by
/// the input system each frame; maps start disabled.
///
/// The file is a JSON object:
/// { "name": "...", "controlSchemes": [{"name": "Gamepad", "devices": ["Gamepad"]}],
///   "maps": [{"name": "PlayerControl", "actions": [{"name": "Move", "type": "Value",
///     "bindings": [{"path": "<Gamepad>/leftStick", "groups": ["Gamepad"]},
///                  {"composite": "WASD", "groups": ["Keyboard&Mouse"],
///                   "up": ["<Keyboard>/w"], "down": [...], "left": [...], "right": [...]}]}]}]}
/// "type" is "Button", "Value" or "PassThrough".
class InputActionAsset {
 public:
  using StartedListener = std::function<void(const InputAction&, InputDeviceInfo)>;

  InputActionAsset() = default;
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;
  InputActionAsset(InputActionAsset&&) = default;
  InputActionAsset& operator=(InputActionAsset&&) = default;

  /// Builds an asset from JSON; on a fault gives nothing and names the place in `error`.
  static std::optional<InputActionAsset> FromJson(const nlohmann::ordered_json& json,
                                                  std::string& error);
  /// Reads the file; a missing or malformed file gives nothing and names it in `error`.
  static std::optional<InputActionAsset> Load(const std::filesystem::path& path,
                                              std::string& error);

  const std::string& name() const { return name_; }
  std::vector<InputActionMap>& maps() { return maps_; }
  const std::vector<ControlScheme>& controlSchemes() const { return schemes_; }
  /// The scheme of that name, or null.
  const ControlScheme* FindControlScheme(std::string_view name) const;

  /// The map of that name, or null.
  InputActionMap* FindMap(std::string_view name);
  /// An action by "Map/Action", or by its name alone (the first map that has it); null when
  /// absent.
  InputAction* FindAction(std::string_view name);

  /// Enables or disables every map.
  void Enable();
  void Disable();

  /// Only bindings of this scheme count; empty for all of them (the default).
  void SetBindingMask(std::string scheme) { bindingMask_ = std::move(scheme); }
  const std::string& bindingMask() const { return bindingMask_; }

  /// Called, after the frame's sampling, once for every action that started this frame with
  /// the kind of device that started it. Gives an id for RemoveStartedListener.
  int AddStartedListener(StartedListener listener);
  void RemoveStartedListener(int id);

  /// Samples every action and sends the start notices. Called by the input system.
  void Update(const InputDevices& devices);

 private:
  std::string name_;
  std::vector<ControlScheme> schemes_;
  std::vector<InputActionMap> maps_;
  std::string bindingMask_;
  std::vector<std::pair<int, StartedListener>> listeners_;
  // The listeners a frame's notices go to, kept between frames; taken while in use, so an
  // Update from inside a listener starts with a fresh one.
  std::vector<std::pair<int, StartedListener>> notifyScratch_;
  int nextListenerId_ = 1;
};

}  // namespace engine::input
