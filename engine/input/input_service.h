#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/service.h"
#include "engine/input/input_action_asset.h"
#include "engine/input/input_devices.h"

namespace engine::input {

/// The World's input: at the start of every frame it takes the SDL events that arrived
/// (when it polls them), makes what arrived since the last frame this frame's input, and
/// samples every action of its assets. A window's close request asks the World to quit.
class InputService final : public Service {
 public:
  /// `pollSdlEvents`: read SDL's event queue (a windowed game); headless Worlds leave it and
  /// take injected input only.
  explicit InputService(bool pollSdlEvents);
  ~InputService() override;

  InputDevices& devices() { return devices_; }

  /// Loads action maps from assets/<relativePath> and keeps them; their maps start disabled.
  /// Logs and gives null for a missing or malformed file.
  InputActionAsset* LoadActions(std::string_view relativePath);
  /// Keeps an asset built elsewhere and samples it every frame.
  InputActionAsset& AddActions(InputActionAsset asset);
  /// A kept asset by its name, or null.
  InputActionAsset* FindActions(std::string_view name);

  void BeginFrame() override;

 private:
  bool poll_;
  InputDevices devices_;
  std::vector<std::unique_ptr<InputActionAsset>> assets_;
};

}  // namespace engine::input
