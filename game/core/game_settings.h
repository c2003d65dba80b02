#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/reflect/registry.h"

namespace game {

/// A screen size offered in the settings, in pixels.
struct Resolution {
  int x = 0;
  int y = 0;
  bool operator==(const Resolution&) const = default;
};

/// The display and audio settings. The authored asset ("Settings/GameSettings") gives the
/// defaults and the offered resolutions; "config.json" in the per-user data folder is read over
/// them at start and rewritten on every change.
struct GameSettings {
  static constexpr const char* kAssetPath = "Settings/GameSettings.json";
  /// The largest vertical-sync count handed on (0 is off).
  static constexpr int kMaxVSync = 4;

  bool isFullScreen = false;
  /// Index into resolutionList.
  int resolution = 0;
  /// Vertical-sync count, 0 to kMaxVSync.
  int vSync = 0;
  /// Music volume, 0 to 1.
  float musicVolume = 1;
  /// Sound-effect volume, 0 to 1.
  float soundVolume = 1;
  /// The offered resolutions; always the authored list, never taken from the file.
  std::vector<Resolution> resolutionList;

  bool operator==(const GameSettings&) const = default;

  /// Registers Resolution and GameSettings with a World's type registry (once).
  static void Register(engine::reflect::Registry& registry);
  /// Checks authored defaults: a non-empty list of positive sizes and every value in range.
  /// Throws AssetError naming `file`.
  void Validate(const std::string& file) const;

  /// Brings every value into its range: volumes to [0, 1], vSync to [0, kMaxVSync], and a
  /// resolution index outside the list to `fallbackResolution`. Returns one line per change.
  std::vector<std::string> Clamp(int fallbackResolution);

  /// The settings as the "config.json" object, members in field order.
  nlohmann::ordered_json ToJson() const;
  /// Reads the members of a "config.json" text over these settings; `resolutionList` is ignored.
  /// A text that is not a JSON object, or that has a member of the wrong kind, is damaged: it
  /// returns false with one line per reason in `problems`, and the caller keeps its defaults.
  bool ReadJson(std::string_view text, std::vector<std::string>& problems);
};

/// Mixer levels, in decibels.
constexpr float kSilentDecibels = -80.0f;
constexpr float kMusicFullDecibels = -15.0f;
constexpr float kSoundFullDecibels = -10.0f;
/// Volumes at or below this are silent.
constexpr float kSilentVolume = 0.05f;

/// The mixer level of a volume: silent at or below kSilentVolume, else 20·log10(volume) plus the
/// level at full volume. The volume is clamped to [0, 1] first.
float VolumeToDecibels(float volume, float fullVolumeDecibels);

/// The settings sliders run from 0 to kVolumeSliderMax and store twice their value, so that the
/// stored volume keeps its range of 0 to 1 (a slider at its maximum is full volume).
constexpr float kVolumeSliderMax = 0.5f;
/// The volume a slider position stores: 0.02 (silent) at 0 or below, else twice the position,
/// at most 1.
float VolumeFromSlider(float slider);
/// The slider position that shows a stored volume.
float SliderFromVolume(float volume);

}  // namespace game
