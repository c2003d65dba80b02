/*
 * Turns relative asset paths into files, JSON documents and parsed templates. ReadJson and Exists
 * find their file through Resolve, which refuses a malformed path before it touches the disk and
 * tries the main folder before the overlay; Template builds on ReadJson and keeps its results in
 * templates_. A file that can't be read surfaces as an AssetError naming its relative path, while
 * Resolve and DataFiles answer a malformed path with an empty result.
 */
#include "engine/core/assets.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "engine/reflect/asset_error.h"
#include "engine/core/json_reader.h"

namespace engine {

namespace fs = std::filesystem;

Assets::Assets(fs::path root, fs::path overlay) : root_(std::move(root)), overlay_(std::move(overlay)) {}

fs::path DefaultAssetsRoot() {
  if (const char* env = std::getenv("GAME_ASSETS"); env && *env) return env;
  return GAME_ASSETS_DIR;
}

bool Assets::IsSafePath(std::string_view rel) {
  if (rel.empty() || rel.front() == '/' || rel.find('\\') != std::string_view::npos || rel.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  // The `<=` gives a trailing slash one more turn: "Data/" has size 5, start becomes 5, and the
  // empty last part is refused. With `<` the path would pass.
  while (start <= rel.size()) {
    std::size_t slash = rel.find('/', start);
    std::string_view part = rel.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

fs::path Assets::Resolve(std::string_view rel) const {
  if (!IsSafePath(rel)) return {};
  const fs::path relative{std::string(rel)};
  std::error_code ec;
  for (const fs::path* folder : {&root_, &overlay_})
    if (!folder->empty() && fs::is_regular_file(*folder / relative, ec)) return *folder / relative;
  return {};
}

bool Assets::Exists(std::string_view rel) const { return !Resolve(rel).empty(); }

bool Assets::HasTemplate(std::string_view path) const {
  return templates_.find(path) != templates_.end() || Exists(std::string(path) + ".json");
}

nlohmann::ordered_json Assets::ReadJson(std::string_view rel) const {
  std::string file(rel);
  if (!IsSafePath(rel)) throw AssetError(file, "", "not a valid asset path");
  const fs::path path = Resolve(rel);
  if (path.empty()) throw AssetError(file, "", "file not found");
  std::string error;
  auto json = ReadJsonFile(path, error);
  if (!json) throw AssetError(file, "", error);
  return std::move(*json);
}

std::vector<std::string> Assets::DataFiles(std::string_view kind) const {
  std::vector<std::string> out;
  if (!IsSafePath(kind)) return out;
  for (const fs::path* folder : {&root_, &overlay_}) {
    if (folder->empty()) continue;
    fs::path dir = *folder / "Data" / fs::path(std::string(kind));
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
      if (e.is_regular_file() && e.path().extension() == ".json")
        out.push_back(fs::relative(e.path(), *folder).generic_string());
  }
  // A file held by both folders was pushed twice under the same relative path; sorting puts the
  // two side by side, which unique needs to drop one.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

const ObjectTemplate& Assets::Template(std::string_view path, const reflect::Registry& registry, const LayerTable& layers) {
  if (auto it = templates_.find(path); it != templates_.end()) return *it->second;
  std::string file = std::string(path) + ".json";
  auto json = ReadJson(file);
  auto t = std::make_unique<ObjectTemplate>();
  t->path = std::string(path);
  t->file = file;
  t->root = ParseTemplateNode(json, file, "", registry, layers);
  CheckTemplateRefs(t->root, file, registry);
  // Taken before the move below: the template lives on the heap, so the reference outlasts both
  // the move and later growth of the map. A throw from parsing or checking comes before the
  // emplace, so a failed template is not cached.
  auto& ref = *t;
  templates_.emplace(std::string(path), std::move(t));
  return ref;
}

}  // namespace engine
