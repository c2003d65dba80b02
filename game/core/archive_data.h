#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The player's save profile, kept in "data.yml" in the per-user data folder. A default record
/// has version 0, no name, 0 points and empty lists and counters.
struct ArchiveData {
  /// Profile format version; new profiles are made at ArchiveManager::dataVersion.
  int version = 0;
  /// The user name, also the nick name in rooms.
  std::string id;
  /// Balance of the unlock currency.
  int point = 0;
  /// Ids of items seen (the codex), each once.
  std::vector<std::string> foundItem;
  /// Ids of items unlocked with the currency.
  std::vector<std::string> unlockItem;
  /// Ids of unlocked characters.
  std::vector<std::string> unlockCharacter;
  /// Named counters ("关卡首领_击败次数": level-boss kills).
  std::map<std::string, int> statistics;

  bool operator==(const ArchiveData&) const = default;

  /// The profile as one YAML document: a mapping of the fields above, in that order, texts
  /// double-quoted so that names such as "null" or "0123" stay texts, UTF-8 written as is.
  std::string ToYaml() const;
  /// Reads a profile; keys that are absent keep the defaults. Text that is not YAML, a root that
  /// is not a mapping, an unknown key or a value of the wrong kind gives nullopt and a reason.
  static std::optional<ArchiveData> FromYaml(std::string_view text, std::string& error);
};

}  // namespace game
