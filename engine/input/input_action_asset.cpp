/*
 * Builds an asset of control schemes, maps, actions and bindings from JSON, and then runs it frame
 * by frame. Loading goes from the outside in, and the first fault stops it with a message that
 * names the place; schemes are read before maps because each binding's groups are checked against
 * them. At run time Update first samples all actions with the current binding mask and only then
 * calls the started listeners, so a listener sees the same frame's state in whichever action it
 * reads.
 */
#include "engine/input/input_action_asset.h"

#include <algorithm>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/json_reader.h"

namespace engine::input {

namespace {

using Json = nlohmann::ordered_json;

// Compares with DeviceKindName, so the spelling in the data and the printed name cannot drift
// apart. "None" is not in the list and is therefore refused.
std::optional<DeviceKind> DeviceFromName(std::string_view name) {
  for (DeviceKind k : {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::Gamepad,
                       DeviceKind::Touchscreen, DeviceKind::Joystick}) {
    if (DeviceKindName(k) == name) return k;
  }
  return std::nullopt;
}

std::optional<ActionType> ActionTypeFromName(std::string_view name) {
  if (name == "Button") return ActionType::Button;
  if (name == "Value") return ActionType::Value;
  if (name == "PassThrough") return ActionType::PassThrough;
  return std::nullopt;
}

// Reads one JSON member as a string; names the place on failure.
bool ReadString(const Json& object, const char* key, std::string& out, const std::string& where,
                std::string& error) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    error = where + ": \"" + key + "\" must be a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// An absent key counts as an empty list and succeeds; only a wrong type is a fault. Items are
// appended to out, and those before a bad item stay there.
bool ReadStringList(const Json& object, const char* key, std::vector<std::string>& out,
                    const std::string& where, std::string& error) {
  const auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_array()) {
    error = where + ": \"" + key + "\" must be a list of strings";
    return false;
  }
  for (const auto& item : *it) {
    if (!item.is_string()) {
      error = where + ": \"" + key + "\" must be a list of strings";
      return false;
    }
    out.push_back(item.get<std::string>());
  }
  return true;
}

// Appends rather than replaces, because a composite part may list several paths and one path may
// resolve to several controls.
bool Resolve(const std::string& path, std::vector<InputControl>& out, const std::string& where,
             std::string& error) {
  std::string why;
  const auto controls = ResolveControlPath(path, why);
  if (!controls) {
    error = where + ": " + why;
    return false;
  }
  out.insert(out.end(), controls->begin(), controls->end());
  return true;
}

bool ReadBinding(const Json& json, const std::vector<ControlScheme>& schemes, InputBinding& b,
                 const std::string& where, std::string& error) {
  if (!json.is_object()) {
    error = where + ": a binding must be an object";
    return false;
  }
  if (!ReadStringList(json, "groups", b.groups, where, error)) return false;
  // A misspelt group would otherwise load quietly and then never match a binding mask.
  for (const auto& g : b.groups) {
    const bool known = std::any_of(schemes.begin(), schemes.end(),
                                   [&](const ControlScheme& s) { return s.name == g; });
    if (!known) {
      error = where + ": unknown control scheme \"" + g + "\"";
      return false;
    }
  }
  if (json.contains("composite")) {
    if (!ReadString(json, "composite", b.compositeName, where, error)) return false;
    // InputBinding::IsComposite tests this name, so an empty one would make the binding pass for a
    // plain one with no controls.
    if (b.compositeName.empty()) {
      error = where + ": a composite needs a name";
      return false;
    }
    // The order must match CompositePart, since p indexes b.parts and InputAction::Read takes part
    // 0 as up and part 3 as right.
    static constexpr const char* kParts[4] = {"up", "down", "left", "right"};
    for (int p = 0; p < 4; ++p) {
      std::vector<std::string> paths;
      if (!ReadStringList(json, kParts[p], paths, where, error)) return false;
      for (const auto& path : paths) {
        if (!Resolve(path, b.parts[p], where + "/" + kParts[p], error)) return false;
      }
    }
    return true;
  }
  if (!ReadString(json, "path", b.path, where, error)) return false;
  return Resolve(b.path, b.controls, where, error);
}

}  // namespace

std::optional<InputActionAsset> InputActionAsset::FromJson(const Json& json, std::string& error) {
  // Filled locally and dropped on a fault, so a caller gets a complete asset or nothing.
  InputActionAsset asset;
  if (!json.is_object()) {
    error = "the input actions must be an object";
    return std::nullopt;
  }
  if (!ReadString(json, "name", asset.name_, "input actions", error)) return std::nullopt;
  if (const auto it = json.find("controlSchemes"); it != json.end()) {
    if (!it->is_array()) {
      error = "controlSchemes must be a list";
      return std::nullopt;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      const Json& s = (*it)[i];
      const std::string where = "controlSchemes[" + std::to_string(i) + "]";
      ControlScheme scheme;
      if (!s.is_object() || !ReadString(s, "name", scheme.name, where, error)) {
        // ReadString is skipped when s is not an object and leaves error as it was, so the general
        // message is used only if no more exact one has been written.
        if (error.empty()) error = where + ": a scheme must be an object";
        return std::nullopt;
      }
      std::vector<std::string> devices;
      if (!ReadStringList(s, "devices", devices, where, error)) return std::nullopt;
      for (const auto& d : devices) {
        const auto kind = DeviceFromName(d);
        if (!kind) {
          error = where + ": unknown device \"" + d + "\"";
          return std::nullopt;
        }
        scheme.requiredDevices.push_back(*kind);
      }
      asset.schemes_.push_back(std::move(scheme));
    }
  }
  const auto maps = json.find("maps");
  if (maps == json.end() || !maps->is_array()) {
    error = "input actions: \"maps\" must be a list";
    return std::nullopt;
  }
  for (const Json& m : *maps) {
    std::string mapName;
    if (!m.is_object() || !ReadString(m, "name", mapName, "maps", error)) {
      if (error.empty()) error = "maps: a map must be an object";
      return std::nullopt;
    }
    // Checked before the map is added, since FindMap would give only the first of two maps with
    // one name.
    if (asset.FindMap(mapName)) {
      error = "maps/" + mapName + ": the name is used twice";
      return std::nullopt;
    }
    // The reference stays valid through this pass of the loop, because maps_ grows again only in
    // the next one.
    InputActionMap& map = asset.maps_.emplace_back(mapName);
    const auto actions = m.find("actions");
    if (actions == m.end() || !actions->is_array()) {
      error = mapName + ": \"actions\" must be a list";
      return std::nullopt;
    }
    for (const Json& a : *actions) {
      std::string actionName;
      std::string typeName;
      if (!a.is_object() || !ReadString(a, "name", actionName, mapName, error) ||
          !ReadString(a, "type", typeName, mapName + "/" + actionName, error)) {
        if (error.empty()) error = mapName + ": an action must be an object";
        return std::nullopt;
      }
      const std::string where = mapName + "/" + actionName;
      const auto type = ActionTypeFromName(typeName);
      if (!type) {
        error = where + ": unknown action type \"" + typeName + "\"";
        return std::nullopt;
      }
      // AddAction merely asserts that the name is new, so bad data has to be caught here.
      if (map.FindAction(actionName)) {
        error = where + ": the name is used twice";
        return std::nullopt;
      }
      InputAction& action = map.AddAction(actionName, *type);
      const auto bindings = a.find("bindings");
      // An action without bindings is allowed; it reads as zero until some are added.
      if (bindings == a.end()) continue;
      if (!bindings->is_array()) {
        error = where + ": \"bindings\" must be a list";
        return std::nullopt;
      }
      for (std::size_t i = 0; i < bindings->size(); ++i) {
        InputBinding binding;
        if (!ReadBinding((*bindings)[i], asset.schemes_, binding,
                         where + "/bindings[" + std::to_string(i) + "]", error)) {
          return std::nullopt;
        }
        action.AddBinding(std::move(binding));
      }
    }
  }
  // The asset cannot be copied; the local is moved into the optional.
  return asset;
}

std::optional<InputActionAsset> InputActionAsset::Load(const std::filesystem::path& path,
                                                       std::string& error) {
  std::string why;
  const auto json = ReadJsonFile(path, why);
  if (!json) {
    error = path.string() + ": " + why;
    return std::nullopt;
  }
  auto asset = FromJson(*json, error);
  // Puts the file in front of the place FromJson named, as in "path: Map/Action: unknown action
  // type".
  if (!asset) error = path.string() + ": " + error;
  return asset;
}

const ControlScheme* InputActionAsset::FindControlScheme(std::string_view name) const {
  for (const auto& s : schemes_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

InputActionMap* InputActionAsset::FindMap(std::string_view name) {
  for (auto& m : maps_) {
    if (m.name() == name) return &m;
  }
  return nullptr;
}

// "PlayerControl/Move" is split at the first slash and looked up in that map alone. Without a
// slash the maps are searched in file order, so a name used in two maps gives the earlier one. An
// action whose own name contains a slash can only be found with its map in front.
InputAction* InputActionAsset::FindAction(std::string_view name) {
  const std::size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    InputActionMap* map = FindMap(name.substr(0, slash));
    return map ? map->FindAction(name.substr(slash + 1)) : nullptr;
  }
  for (auto& m : maps_) {
    if (InputAction* a = m.FindAction(name)) return a;
  }
  return nullptr;
}

// Maps that are already enabled ignore the call, so their held buttons and values are not reset.
void InputActionAsset::Enable() {
  for (auto& m : maps_) m.Enable();
}

void InputActionAsset::Disable() {
  for (auto& m : maps_) m.Disable();
}

int InputActionAsset::AddStartedListener(StartedListener listener) {
  // Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove a
  // newer listener.
  const int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void InputActionAsset::RemoveStartedListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// Samples disabled maps too: their actions need a current raw_ for the moment they are enabled.
void InputActionAsset::Update(const InputDevices& devices) {
  for (auto& m : maps_) {
    for (auto& a : m.actions()) a.Update(devices, bindingMask_);
  }
  if (listeners_.empty()) return;
  // Most frames start nothing: the listeners are copied only for a frame that has news.
  const auto starts = [](const auto& map) {
    return std::any_of(map.actions().begin(), map.actions().end(), [](const auto& a) { return a.startedThisFrame(); });
  };
  if (std::none_of(maps_.begin(), maps_.end(), starts)) return;
  // A listener may add or remove listeners; notify the ones present now.
  auto listeners = std::move(notifyScratch_);
  // Assigning into the moved-out vector reuses its storage from earlier frames. A listener removed
  // during this pass is still called from the copy, and one added now waits for a later Update.
  listeners.assign(listeners_.begin(), listeners_.end());
  // A listener must not add maps or actions, because that could move the elements these loops walk
  // over.
  for (auto& m : maps_) {
    for (const auto& a : m.actions()) {
      // Tested when the action's turn comes, so if an earlier listener disabled the action, its
      // notice is dropped.
      if (!a.startedThisFrame()) continue;
      for (const auto& [id, listener] : listeners) {
        // Caught per call, so one failing listener does not keep the others from their notice or
        // skip the clean-up below.
        try {
          listener(a, a.activeDevice());
        } catch (const std::exception& e) {
          LogError("[input] a listener of {} threw: {}", a.name(), e.what());
        } catch (...) {
          LogError("[input] a listener of {} threw", a.name());
        }
      }
    }
  }
  // Emptied, so that a removed listener's captures are not kept alive here.
  listeners.clear();
  notifyScratch_ = std::move(listeners);
}

}  // namespace engine::input
