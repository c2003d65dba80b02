/*
 * Describes, checks, repairs and stores the player's settings, and converts volumes between
 * slider, stored value and decibels. There are two ways to treat bad values: Validate throws at
 * the first one, naming file and field, while ReadJson and Clamp carry on and collect messages.
 * ReadJson checks types and makes numbers fit their fields but not their allowed ranges, so Clamp
 * has to follow it before the values are used.
 */
#include "game/core/game_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "engine/reflect/asset_error.h"
#include "engine/core/json_reader.h"

namespace game {

using json = nlohmann::ordered_json;

void GameSettings::Register(engine::reflect::Registry& registry) {
  // Makes a repeated call harmless by leaving an existing registration alone.
  if (registry.Get<GameSettings>()) return;
  registry.Record<Resolution>("Vector2Int").Field("x", &Resolution::x).Field("y", &Resolution::y);
  registry.Record<GameSettings>("GameSettings")
      .Field("isFullScreen", &GameSettings::isFullScreen)
      .Field("resolution", &GameSettings::resolution)
      .Field("vSync", &GameSettings::vSync)
      .Field("musicVolume", &GameSettings::musicVolume)
      .Field("soundVolume", &GameSettings::soundVolume)
      .Field("resolutionList", &GameSettings::resolutionList);
}

void GameSettings::Validate(const std::string& file) const {
  if (resolutionList.empty()) throw engine::AssetError(file, "resolutionList", "at least one resolution is needed");
  for (std::size_t i = 0; i < resolutionList.size(); ++i)
    if (resolutionList[i].x <= 0 || resolutionList[i].y <= 0)
      throw engine::AssetError(file, "resolutionList[" + std::to_string(i) + "]", "sizes must be positive");
  // The negative test must come first, since the cast would turn -1 into a huge index.
  if (resolution < 0 || std::size_t(resolution) >= resolutionList.size())
    throw engine::AssetError(file, "resolution", "not an index into resolutionList");
  if (vSync < 0 || vSync > kMaxVSync) throw engine::AssetError(file, "vSync", fmt::format("outside 0 to {}", kMaxVSync));
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(musicVolume >= 0 && musicVolume <= 1)) throw engine::AssetError(file, "musicVolume", "outside 0 to 1");
  if (!(soundVolume >= 0 && soundVolume <= 1)) throw engine::AssetError(file, "soundVolume", "outside 0 to 1");
}

std::vector<std::string> GameSettings::Clamp(int fallbackResolution) {
  std::vector<std::string> changes;
  auto clampVolume = [&](float& v, const char* name) {
    // NaN is handled apart because clamp would pass it through; it becomes full volume.
    float clamped = std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
    if (clamped != v || std::isnan(v)) changes.push_back(fmt::format("{} {} set to {}", name, v, clamped));
    v = clamped;
  };
  clampVolume(musicVolume, "musicVolume");
  clampVolume(soundVolume, "soundVolume");
  if (int v = std::clamp(vSync, 0, kMaxVSync); v != vSync) {
    changes.push_back(fmt::format("vSync {} set to {}", vSync, v));
    vSync = v;
  }
  if (resolution < 0 || std::size_t(resolution) >= resolutionList.size()) {
    changes.push_back(fmt::format("resolution {} is not in the list: {} used", resolution, fallbackResolution));
    // The fallback is taken as it is, so the caller must pass a valid index into resolutionList.
    resolution = fallbackResolution;
  }
  return changes;
}

// resolutionList is written out, but ReadJson does not read it back: the list already in the
// object stays in force.
json GameSettings::ToJson() const {
  json list = json::array();
  for (const auto& r : resolutionList) list.push_back(json{{"x", r.x}, {"y", r.y}});
  return json{{"isFullScreen", isFullScreen},
              {"resolution", resolution},
              {"vSync", vSync},
              {"musicVolume", static_cast<double>(musicVolume)},
              {"soundVolume", static_cast<double>(soundVolume)},
              {"resolutionList", std::move(list)}};
}

// A missing key is no problem and keeps the field's current value; a key of the wrong type is
// reported and keeps it too. False can therefore still mean that other fields were read.
bool GameSettings::ReadJson(std::string_view text, std::vector<std::string>& problems) {
  std::string error;
  const auto parsed = engine::ParseJson(text, error);
  if (!parsed) {
    problems.push_back(error);
    return false;
  }
  const json& root = *parsed;
  if (!root.is_object()) {
    problems.push_back("not a JSON object");
    return false;
  }
  // The caller's list may already hold messages, so success is judged by whether this call added
  // more.
  const std::size_t problemsBefore = problems.size();
  auto readInt = [&](const char* name, int& field) {
    if (!root.contains(name)) return;
    const json& v = root[name];
    // Clamp() brings the value into its range later; here it only has to fit an int.
    if (!v.is_number_integer()) {
      problems.push_back(fmt::format("'{}' is not an integer", name));
      return;
    }
    // Unsigned values are read apart because one above the signed 64-bit range would turn negative
    // in a signed read. 5000000000 ends up as 2147483647.
    if (v.is_number_unsigned())
      field = static_cast<int>(std::min<std::uint64_t>(v.get<std::uint64_t>(), INT32_MAX));
    else
      field = static_cast<int>(std::clamp<std::int64_t>(v.get<std::int64_t>(), INT32_MIN, INT32_MAX));
  };
  auto readVolume = [&](const char* name, float& field) {
    if (!root.contains(name)) return;
    const json& v = root[name];
    if (!v.is_number()) {
      problems.push_back(fmt::format("'{}' is not a number", name));
      return;
    }
    // Kept finite as a float; Clamp() then brings it into [0, 1].
    field = static_cast<float>(std::clamp(v.get<double>(), -1.0, 2.0));
  };
  if (root.contains("isFullScreen")) {
    if (root["isFullScreen"].is_boolean()) isFullScreen = root["isFullScreen"].get<bool>();
    else problems.push_back("'isFullScreen' is not true or false");
  }
  readInt("resolution", resolution);
  readInt("vSync", vSync);
  readVolume("musicVolume", musicVolume);
  readVolume("soundVolume", soundVolume);
  return problems.size() == problemsBefore;
}

float VolumeToDecibels(float volume, float fullVolumeDecibels) {
  // The negated comparison sends NaN to silence too, and keeps zero and negative volumes away from
  // the logarithm.
  if (!(volume > kSilentVolume)) return kSilentDecibels;
  // At volume 1 the logarithm is 0, leaving fullVolumeDecibels; each halving above the silent
  // threshold takes off about 6 dB.
  return 20.0f * std::log10(std::min(volume, 1.0f)) + fullVolumeDecibels;
}

// The lower half of the slider covers the whole range: 0.25 gives 0.5, and from 0.5 up the volume
// is 1. At 0 or below it gives 0.02, not 0.
float VolumeFromSlider(float slider) {
  if (!(slider > 0)) return 0.02f;
  return std::min(2.0f * slider, 1.0f);
}

// Undoes the doubling, so the result stops at 0.5 for full volume: a slider left at 0.8 stores 1
// and comes back as 0.5.
float SliderFromVolume(float volume) { return 0.5f * volume; }

}  // namespace game
