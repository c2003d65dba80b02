/*
 * Turns a buff list into a map for the entity's state sync, and a received map back into a list of
 * display copies. BuildBuffMap writes each buff through ToValue under its index; ApplyBuffMap
 * reads keys with Position and values with FromValue, drops what either refuses and replaces the
 * whole list. ToValue and FromValue must agree on the order, buff first and stack second.
 */
#include "game/combat/sync_buff_info.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"

namespace game {

std::optional<std::size_t> SyncBuffInfo::Position(const std::string& key) {
  std::size_t v = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
  // Parsing stops at the first character that is no digit, so the end is checked too: "12a" reads
  // as 12 but is refused. A sign, a leading space or a number too large for size_t also fails,
  // while "007" passes as 7.
  if (key.empty() || ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return v;
}

engine::net::Value SyncBuffInfo::ToValue() const {
  return engine::net::Value(engine::net::ValueArray{BuffManager::BuffRef(id), engine::net::Value(stack)});
}

std::optional<SyncBuffInfo> SyncBuffInfo::FromValue(const engine::net::Value& value, std::string& error) {
  const auto* list = value.TryGet<engine::net::ValueArray>();
  if (!list || list->size() != 2) {
    error = "not a list of buff and stack";
    return std::nullopt;
  }
  const std::string* id = BuffManager::BuffIdOfRef((*list)[0]);
  if (!id) {
    error = "names no buff";
    return std::nullopt;
  }
  const std::int32_t* stack = (*list)[1].TryGet<std::int32_t>();
  if (!stack) {
    error = "the stack is not an integer";
    return std::nullopt;
  }
  return SyncBuffInfo{*id, *stack};
}

engine::net::ValueMap SyncBuffInfo::BuildBuffMap(const BuffHandler& buffs) {
  engine::net::ValueMap map;
  for (std::size_t i = 0; i < buffs.buffList.size(); ++i) {
    const BuffInfo& b = *buffs.buffList[i];
    const SyncBuffInfo entry{b.buffData ? b.buffData->id : std::string(), b.curStack};
    map.emplace(std::to_string(i), entry.ToValue());
  }
  return map;
}

int SyncBuffInfo::ApplyBuffMap(BuffHandler& buffs, const engine::net::ValueMap& map) {
  int skipped = 0;
  // The map sorts its keys as text ("10" before "2"); the list follows the positions.
  std::vector<std::pair<std::size_t, SyncBuffInfo>> entries;
  for (const auto& [key, value] : map) {
    const auto position = Position(key);
    std::string error;
    const auto entry = FromValue(value, error);
    if (!position || !entry) {
      ++skipped;
      continue;
    }
    entries.emplace_back(*position, *entry);
  }
  // Only the order of the positions survives: keys 0, 2 and 10 fill indices 0, 1 and 2. Keys that
  // name the same position, such as "01" and "1", both stay, in the map's order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<BuffInfo>> list;
  list.reserve(entries.size());
  for (const auto& [position, entry] : entries) {
    auto copy = std::make_shared<BuffInfo>(BuffManager::GetBuffData(entry.id), engine::Handle<engine::GameObject>(),
                                           engine::Handle<engine::GameObject>());
    copy->curStack = entry.stack;
    list.push_back(std::move(copy));
  }
  // Replaced only once the new list is complete; a map without a usable entry leaves the handler
  // with an empty list.
  buffs.buffList = std::move(list);
  return skipped;
}

}  // namespace game
