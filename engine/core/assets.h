#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object_template.h"
#include "engine/reflect/registry.h"

namespace engine {

/// The authored content under one folder (assets/ of the source tree unless overridden), and
/// optionally a second, overlay folder mounted beside it (the test fixtures keep theirs there).
/// A relative path names a file of either folder; where both hold it, the main folder's wins, so
/// an overlay only adds. Paths are relative, slash-separated and may not leave the folder.
class Assets {
 public:
  /// `overlay` empty: the main folder alone.
  explicit Assets(std::filesystem::path root, std::filesystem::path overlay = {});

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& overlay() const { return overlay_; }
  /// Whether a relative path is well formed: not empty, not absolute, no "." or ".." parts.
  static bool IsSafePath(std::string_view relative);
  /// The file that holds <relative>: under root(), else under overlay(); empty when the path is
  /// not safe or neither folder has the file. Two stat calls at most.
  std::filesystem::path Resolve(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  /// Whether the template "<path>" can be had: parsed already (then answered without touching
  /// the disk, as Template would serve it from its cache), or its file exists.
  bool HasTemplate(std::string_view path) const;
  /// Reads <relative> as JSON through the bounded reader (engine/core/json_reader.h).
  /// Throws AssetError on a missing or malformed file, or one nested past the cap.
  nlohmann::ordered_json ReadJson(std::string_view relative) const;
  /// The .json files of Data/<kind>/ in both folders, each relative path once, in path order.
  std::vector<std::string> DataFiles(std::string_view kind) const;

  /// Every record of assets/Data/<kind>/ read into T through the registry, in path order. Each
  /// file holds one record with a text "id". Throws AssetError naming the file and field.
  template <class T>
  std::vector<T> LoadRecords(std::string_view kind, const reflect::Registry& registry) const {
    std::vector<T> out;
    const reflect::Type* type = registry.Get<T>();
    for (const auto& rel : DataFiles(kind)) {
      auto json = ReadJson(rel);
      reflect::ReadContext ctx{rel, "", false, {}};
      if (!json.is_object() || !json.contains("id") || !json["id"].is_string()) ctx.Fail("a record needs a text \"id\"");
      if (!type) ctx.Fail("record type is not registered");
      T record{};
      registry.ReadFields(*type, &record, json, ctx);
      out.push_back(std::move(record));
    }
    return out;
  }

  /// The parsed template "<path>" (assets/<path>.json), cached after the first load.
  const ObjectTemplate& Template(std::string_view path, const reflect::Registry& registry, const LayerTable& layers);

 private:
  std::filesystem::path root_;
  std::filesystem::path overlay_;
  std::map<std::string, std::unique_ptr<ObjectTemplate>, std::less<>> templates_;
};

/// The asset folder of this build: $GAME_ASSETS if set, else the source tree's assets/.
std::filesystem::path DefaultAssetsRoot();

}  // namespace engine
