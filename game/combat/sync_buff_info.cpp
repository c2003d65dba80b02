#include "game/combat/sync_buff_info.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"
#include "engine/core/json_reader.h"

namespace game {

namespace {

// The JSON number as a 32-bit integer, or none for a fraction, a text or an out-of-range value.
std::optional<std::int32_t> Int32Of(const nlohmann::ordered_json& j) {
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> SyncBuffInfo::Position(const std::string& key) {
  std::size_t v = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
  if (key.empty() || ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return v;
}

std::string SyncBuffInfo::ToJson() const {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["stack"] = stack;
  j["priority"] = priority;
  return j.dump();
}

std::optional<SyncBuffInfo> SyncBuffInfo::FromJson(const std::string& json, std::string& error) {
  // Far above any real entry.
  constexpr engine::JsonLimits kLimits{engine::kMaxJsonDepth, 512};
  const auto parsed = engine::ParseJson(json, error, kLimits);
  if (!parsed) return std::nullopt;
  if (!parsed->is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  const auto& j = *parsed;
  SyncBuffInfo out;
  auto id = j.find("id");
  if (id == j.end() || !id->is_string()) {
    error = "no text \"id\"";
    return std::nullopt;
  }
  out.id = id->get<std::string>();
  auto stack = j.find("stack");
  const auto s = stack == j.end() ? std::nullopt : Int32Of(*stack);
  if (!s) {
    error = "\"stack\" is not an integer";
    return std::nullopt;
  }
  out.stack = *s;
  if (auto priority = j.find("priority"); priority != j.end()) {
    const auto p = Int32Of(*priority);
    if (!p) {
      error = "\"priority\" is not an integer";
      return std::nullopt;
    }
    out.priority = *p;
  }
  return out;
}

engine::net::ValueMap SyncBuffInfo::BuildBuffMap(const BuffHandler& buffs) {
  engine::net::ValueMap map;
  for (std::size_t i = 0; i < buffs.buffList.size(); ++i) {
    const BuffInfo& b = *buffs.buffList[i];
    const SyncBuffInfo entry{b.buffData ? b.buffData->id : std::string(), b.curStack,
                             b.buffData ? b.buffData->iconPriority : 0};
    map.emplace(std::to_string(i), engine::net::Value(entry.ToJson()));
  }
  return map;
}

int SyncBuffInfo::ApplyBuffMap(BuffHandler& buffs, const engine::net::ValueMap& map) {
  int skipped = 0;
  // The map sorts its keys as text ("10" before "2"); the list follows the positions.
  std::vector<std::pair<std::size_t, SyncBuffInfo>> entries;
  for (const auto& [key, value] : map) {
    const auto position = Position(key);
    const std::string* text = value.TryGet<std::string>();
    std::string error;
    const auto entry = text ? FromJson(*text, error) : std::nullopt;
    if (!position || !entry) {
      ++skipped;
      continue;
    }
    entries.emplace_back(*position, *entry);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<BuffInfo>> list;
  list.reserve(entries.size());
  for (const auto& [position, entry] : entries) {
    auto copy = std::make_shared<BuffInfo>(BuffManager::GetBuffData(entry.id), engine::Handle<engine::GameObject>(),
                                           engine::Handle<engine::GameObject>());
    copy->curStack = entry.stack;
    list.push_back(std::move(copy));
  }
  buffs.buffList = std::move(list);
  return skipped;
}

}  // namespace game
