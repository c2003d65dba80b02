#pragma once
#include <string_view>

#include "game/core/control_type.h"

namespace game {

/// Where the settings take effect: the window and the audio mixer, and the control type that
/// decides whether they are applied at all (never under the touch joystick). The game installs
/// one backed by the renderer, the mixer and the input manager; tests install a recording one.
class GameSettingsTarget {
 public:
  virtual ~GameSettingsTarget() = default;
  virtual ControlType controlType() const = 0;
  /// Screen size in pixels, full screen or windowed.
  virtual void SetResolution(int width, int height, bool fullScreen) = 0;
  /// Vertical-sync count (0 is off).
  virtual void SetVSyncCount(int count) = 0;
  /// An exposed mixer parameter ("BG" music, "SE" effects), in decibels.
  virtual void SetMixerVolume(std::string_view parameter, float decibels) = 0;
};

}  // namespace game
