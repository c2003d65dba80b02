#pragma once
#include "game/core/game_settings_target.h"

namespace engine {
class World;
}

namespace game {

/// Applies the settings to the World's renderer and audio mixer, found at each call; in a World
/// without them the settings are only stored. The control type is the input manager's.
class EngineSettingsTarget final : public GameSettingsTarget {
 public:
  /// `world` owns the manager that owns this target, so it outlives it.
  explicit EngineSettingsTarget(engine::World& world) : world_(world) {}

  ControlType controlType() const override;
  void SetResolution(int width, int height, bool fullScreen) override;
  void SetVSyncCount(int count) override;
  void SetMixerVolume(std::string_view parameter, float decibels) override;

 private:
  engine::World& world_;
};

}  // namespace game
