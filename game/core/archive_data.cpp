#include "game/core/archive_data.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <iterator>

namespace game {

namespace {

constexpr std::string_view kKeys[] = {"version", "id", "point", "foundItem", "unlockItem", "unlockCharacter", "statistics"};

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
  out << YAML::EndMap << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
}

std::optional<ArchiveData> ArchiveData::FromYaml(std::string_view text, std::string& error) {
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
      else data.statistics = ReadCounters(value, key);
    }
    return data;
  } catch (const Damaged& d) {
    error = d.reason;
  } catch (const YAML::Exception& e) {
    error = std::string("not YAML: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace game
