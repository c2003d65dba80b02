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
  /// The character last chosen, as the number of its `CharacterType` (0: the first).
  int CurCharacterType = 0;

  bool operator==(const ArchiveData&) const = default;

  /// The profile as one YAML document: a mapping of the fields above, in that order, texts
  /// double-quoted so that names such as "null" or "0123" stay texts, UTF-8 written as is. A
  /// comment line marks the format first, and the last line is a comment with a checksum of the
  /// lines above it, so that a cut file is refused instead of read as a smaller profile.
  std::string ToYaml() const;
  /// Reads a profile; keys that are absent keep the defaults. A text that starts with a comment
  /// is in the marked format and must end with its matching checksum line; any other text is a
  /// profile written before the marker existed and is read as it is. A missing or wrong checksum,
  /// text that is not YAML, a root that is not a mapping, an unknown key, a value of the wrong
  /// kind, or an id that is not UTF-8 or holds control characters gives nullopt and a reason.
  static std::optional<ArchiveData> FromYaml(std::string_view text, std::string& error);
};

}  // namespace game
