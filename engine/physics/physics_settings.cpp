/*
 * Builds a PhysicsSettings from JSON on top of the struct's defaults, checking each value's type
 * before converting it and stopping at the first fault, so the caller gets a complete result or
 * none.
 */
#include "engine/physics/physics_settings.h"

#include <fmt/format.h>

namespace engine::physics {

std::optional<PhysicsSettings> ParsePhysicsSettings(const nlohmann::ordered_json& json,
                                                    const LayerLookup& layers, std::string& error) {
  // Absent keys leave these defaults standing; the iteration counts are not read from the JSON.
  PhysicsSettings s;
  if (!json.is_object()) {
    error = "physics settings: not an object";
    return std::nullopt;
  }
  if (auto it = json.find("gravity"); it != json.end()) {
    // The size test must come before the indexing, as operator[] on a const array does not check
    // bounds.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
      error = "physics settings: gravity: expected [x, y]";
      return std::nullopt;
    }
    s.gravity = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  }
  if (auto it = json.find("ignoreCollisions"); it != json.end()) {
    if (!it->is_array()) {
      error = "physics settings: ignoreCollisions: expected a list of layer pairs";
      return std::nullopt;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      const auto& pair = (*it)[i];
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        error = fmt::format("physics settings: ignoreCollisions[{}]: expected two layer names", i);
        return std::nullopt;
      }
      const int a = layers(pair[0].get<std::string>());
      const int b = layers(pair[1].get<std::string>());
      if (a < 0 || b < 0) {
        // With a = 2 and b = -1 the second name is reported; if both are unknown, the first.
        error = fmt::format("physics settings: ignoreCollisions[{}]: unknown layer \"{}\"", i,
                            pair[a < 0 ? 0 : 1].get<std::string>());
        return std::nullopt;
      }
      // A layer may be paired with itself, and a repeated pair sets false again.
      s.collisions.Set(a, b, false);
    }
  }
  return s;
}

}  // namespace engine::physics
