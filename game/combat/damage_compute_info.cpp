/*
 * Converts the formula's result flags to JSON text and back, with empty text standing for no
 * result in both directions. Parsing checks the shape and the known keys, ignores other keys, and
 * reports the first problem in `error`.
 */
#include "game/combat/damage_compute_info.h"

#include <cctype>

#include <nlohmann/json.hpp>
#include "engine/core/json_reader.h"

namespace game {

namespace {

bool IsHexColor(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return false;
  for (char c : s.substr(1))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string DamageComputeInfo::ToJson() const {
  nlohmann::ordered_json j;
  j["isOnDamage"] = isOnDamage;
  j["isCrit"] = isCrit;
  j["color"] = color;
  return j.dump();
}

std::string DamageComputeInfoToJson(const std::optional<DamageComputeInfo>& info) { return info ? info->ToJson() : std::string(); }

bool ParseDamageComputeInfo(std::string_view text, std::optional<DamageComputeInfo>& out, std::string& error) {
  out.reset();
  if (text.empty()) return true;
  std::string why;
  const auto parsed = engine::ParseJson(text, why, engine::kPeerJsonLimits);
  if (!parsed || !parsed->is_object()) {
    // `why` is added only when parsing itself failed; a valid array, say, gets the bare message.
    error = "damage compute info is not a JSON object" + (parsed ? std::string() : ": " + why);
    return false;
  }
  const auto& j = *parsed;
  DamageComputeInfo info;
  for (auto [key, flag] : {std::pair{"isOnDamage", &info.isOnDamage}, std::pair{"isCrit", &info.isCrit}}) {
    auto it = j.find(key);
    // A missing key keeps its default: {"isCrit":true} still gives isOnDamage true and a white
    // colour.
    if (it == j.end()) continue;
    if (!it->is_boolean()) {
      error = std::string("damage compute info: '") + key + "' is not a boolean";
      return false;
    }
    *flag = it->get<bool>();
  }
  if (auto it = j.find("color"); it != j.end()) {
    if (!it->is_string() || !IsHexColor(it->get_ref<const std::string&>())) {
      error = "damage compute info: 'color' is not \"#RRGGBB\"";
      return false;
    }
    info.color = it->get<std::string>();
  }
  // Set only after the checks have passed, so a failed parse leaves `out` empty.
  out = std::move(info);
  return true;
}

}  // namespace game
