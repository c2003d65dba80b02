#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace game {

/// The result flags of the damage formula, carried with the hit.
struct DamageComputeInfo {
  bool isOnDamage = true;  ///< false: the hit was absorbed and applies nothing
  bool isCrit = false;
  std::string color = "#FFFFFF";  ///< colour of the damage number, "#" and six hex digits

  /// The JSON text that travels between clients: {"isOnDamage":..,"isCrit":..,"color":".."}.
  std::string ToJson() const;
};

/// The JSON text of an optional compute info: the empty text stands for none.
std::string DamageComputeInfoToJson(const std::optional<DamageComputeInfo>& info);

/// Reads the JSON text from a peer without throwing. The empty text gives none; a missing key
/// keeps its default. Returns false, with `error` set, for malformed text, wrong value types or
/// a colour that is not "#RRGGBB"; the caller drops the hit.
bool ParseDamageComputeInfo(std::string_view text, std::optional<DamageComputeInfo>& out, std::string& error);

}  // namespace game
