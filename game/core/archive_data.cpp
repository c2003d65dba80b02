#include "game/core/archive_data.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <fmt/format.h>
#include <utf8.h>

namespace game {

namespace {

constexpr std::string_view kKeys[] = {"version", "id", "point", "foundItem", "unlockItem", "unlockCharacter", "statistics", "CurCharacterType"};

void EmitTexts(YAML::Emitter& out, const char* key, const std::vector<std::string>& texts) {
  out << YAML::Key << key << YAML::Value;
  if (texts.empty()) out << YAML::Flow;
  out << YAML::BeginSeq;
  for (const auto& t : texts) out << YAML::DoubleQuoted << t;
  out << YAML::EndSeq;
}

// A value of the wrong kind is a damaged file, named by its key.
struct Damaged {
  std::string reason;
};

int ReadInt(const YAML::Node& node, const std::string& key) {
  int value = 0;
  if (!node.IsScalar() || !YAML::convert<int>::decode(node, value)) throw Damaged{"'" + key + "' is not an integer"};
  return value;
}

std::string ReadText(const YAML::Node& node, const std::string& key) {
  if (!node.IsScalar()) throw Damaged{"'" + key + "' is not a text"};
  return node.Scalar();
}

std::vector<std::string> ReadTexts(const YAML::Node& node, const std::string& key) {
  if (!node.IsSequence()) throw Damaged{"'" + key + "' is not a list"};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < node.size(); ++i) out.push_back(ReadText(node[i], key + "[" + std::to_string(i) + "]"));
  return out;
}

std::map<std::string, int> ReadCounters(const YAML::Node& node, const std::string& key) {
  if (!node.IsMap()) throw Damaged{"'" + key + "' is not a mapping"};
  std::map<std::string, int> out;
  for (const auto& entry : node) {
    std::string name = ReadText(entry.first, key + " key");
    out[name] = ReadInt(entry.second, key + "." + name);
  }
  return out;
}

// A profile is written between a first line that marks the format and a last line that holds a
// checksum of everything above it. Every non-empty prefix of such a file starts with '#', while
// a profile written before the marker existed starts with its first key, so a cut file can
// always be told from an old whole one.
constexpr std::string_view kHeader = "# Wrenfield profile: the last line checks that the file is whole\n";
constexpr std::string_view kChecksumPrefix = "# checksum ";

std::string Checksum(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // 64-bit FNV-1a
  for (unsigned char ch : bytes) {
    hash ^= ch;
    hash *= 0x100000001b3ull;
  }
  return fmt::format("{:016x}", hash);
}

// The YAML body of a marked file, or a reason when it is cut or changed.
std::optional<std::string_view> CheckedBody(std::string_view text, std::string& error) {
  std::string_view whole = text;
  if (whole.ends_with('\n')) whole.remove_suffix(1);
  const std::size_t lineStart = whole.rfind('\n') == std::string_view::npos ? 0 : whole.rfind('\n') + 1;
  const std::string_view last = whole.substr(lineStart);
  if (!last.starts_with(kChecksumPrefix)) {
    error = "cut short: the checksum line at the end is missing";
    return std::nullopt;
  }
  const std::string_view above = text.substr(0, lineStart);
  if (last.substr(kChecksumPrefix.size()) != Checksum(above)) {
    error = "the checksum does not match: the file was cut or changed";
    return std::nullopt;
  }
  return above;
}

// A profile id becomes the nick name shown to others: it must be UTF-8 without control characters.
bool IsCleanText(const std::string& text) {
  if (!utf8::is_valid(text.begin(), text.end())) return false;
  for (auto it = text.begin(); it != text.end();) {
    const std::uint32_t cp = utf8::next(it, text.end());
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
  }
  return true;
}

}  // namespace

std::string ArchiveData::ToYaml() const {
  YAML::Emitter out;
  out.SetOutputCharset(YAML::EmitNonAscii);
  out << YAML::BeginMap;
  out << YAML::Key << "version" << YAML::Value << version;
  out << YAML::Key << "id" << YAML::Value << YAML::DoubleQuoted << id;
  out << YAML::Key << "point" << YAML::Value << point;
  EmitTexts(out, "foundItem", foundItem);
  EmitTexts(out, "unlockItem", unlockItem);
  EmitTexts(out, "unlockCharacter", unlockCharacter);
  out << YAML::Key << "statistics" << YAML::Value << YAML::BeginMap;
  for (const auto& [name, count] : statistics) out << YAML::Key << YAML::DoubleQuoted << name << YAML::Value << count;
  out << YAML::EndMap;
  out << YAML::Key << "CurCharacterType" << YAML::Value << CurCharacterType;
  out << YAML::EndMap;
  const std::string body = std::string(kHeader) + out.c_str() + "\n";
  return body + std::string(kChecksumPrefix) + Checksum(body) + "\n";
}

std::optional<ArchiveData> ArchiveData::FromYaml(std::string_view text, std::string& error) {
  if (text.starts_with('#')) {
    const auto body = CheckedBody(text, error);
    if (!body) return std::nullopt;
    text = *body;
  }
  try {
    YAML::Node root = YAML::Load(std::string(text));
    if (!root.IsMap()) {
      error = "the root is not a mapping";
      return std::nullopt;
    }
    ArchiveData data;
    for (const auto& entry : root) {
      if (!entry.first.IsScalar()) throw Damaged{"a key is not a text"};
      const std::string key = entry.first.Scalar();
      const YAML::Node& value = entry.second;
      if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) throw Damaged{"unknown key '" + key + "'"};
      // An empty value keeps the default, as an absent key does.
      if (value.IsNull()) continue;
      if (key == "version") data.version = ReadInt(value, key);
      else if (key == "id") data.id = ReadText(value, key);
      else if (key == "point") data.point = ReadInt(value, key);
      else if (key == "foundItem") data.foundItem = ReadTexts(value, key);
      else if (key == "unlockItem") data.unlockItem = ReadTexts(value, key);
      else if (key == "unlockCharacter") data.unlockCharacter = ReadTexts(value, key);
      else if (key == "statistics") data.statistics = ReadCounters(value, key);
      else data.CurCharacterType = ReadInt(value, key);
    }
    if (!IsCleanText(data.id)) throw Damaged{"'id' is not UTF-8 text without control characters"};
    return data;
  } catch (const Damaged& d) {
    error = d.reason;
  } catch (const YAML::Exception& e) {
    error = std::string("not YAML: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace game
