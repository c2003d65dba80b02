/*
 * Imports a folder of CSV sheets into JSON record files plus one container file holding the rows
 * of all sheets. Each cell is parsed into a reflected C++ record, so types and defaults come from
 * the registry, and the record is then turned into flat row JSON. That row goes unchanged into the
 * container and, reshaped, into its own file. Problems found while checking are thrown as Refusal
 * and caught in ImportSheets, which builds all output in memory before it writes. Files go to a
 * scratch folder first and are then renamed into the data folder.
 */
#include "tools/sheetimport/sheet_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/reflect/registry.h"
#include "game/combat/config_excel.h"
#include "game/combat/entity_stats.h"
#include "tools/sheetimport/csv_sheet.h"

namespace tools {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;
using engine::reflect::Field;
using engine::reflect::Kind;
using engine::reflect::Registry;
using engine::reflect::Type;

/// One kind of row: its sheet, the folder its records go to, its row record and its list.
struct SheetKind {
  std::string_view sheet;
  std::string_view folder;
  std::string_view rowType;
  std::string_view list;
};

// The order here is the order in which sheets are checked, so it decides which problem is reported
// first, and also the order of the lists in the container. ImportedKind keeps pointers to these
// entries, which works because the array has static storage.
constexpr SheetKind kKinds[] = {
    {"AoeData", "Aoe", "AoeDataEntity", "AoeDatas"},
    {"BuffData", "Buff", "BuffDataEntity", "BuffDatas"},
    {"BulletData", "Bullet", "BulletDataEntity", "BulletDatas"},
    {"ModifiedStatsData", "ModifiedStats", "ModifiedStatsDataEntity", "ModifiedStatsDatas"},
    {"SkillModelData", "Skill", "SkillModelDataEntity", "SkillModelDatas"},
    {"ItemData", "Item", "ItemDataEntity", "ItemDatas"},
};
constexpr std::string_view kChestSheet = "chestPreform";

/// A refused sheet; the message names the sheet, row and column.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Where a problem is: the sheet, the row's line and the column's name.
struct CellPlace {
  // Both names are views, so a place must not outlive the strings it was built from. Refuse copies
  // them into the message before it throws.
  std::string_view sheet;
  int row;
  std::string_view column;
  [[noreturn]] void Refuse(std::string_view problem) const {
    throw Refusal(fmt::format("{}.csv row {} column {}: {}", sheet, row, column, problem));
  }
};

// Strips spaces and tabs only; line breaks from a quoted cell stay. The result is a view into the
// argument, so that text must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Splits at semicolons and drops blank items: "a; b;;c" gives a, b and c, and a blank cell gives
// an empty list. The items are copies, independent of the cell.
std::vector<std::string> SplitList(std::string_view cell) {
  std::vector<std::string> out;
  while (!cell.empty()) {
    const auto cut = cell.find(';');
    const auto item = Trim(cell.substr(0, cut));
    if (!item.empty()) out.emplace_back(item);
    if (cut == std::string_view::npos) break;
    cell.remove_prefix(cut + 1);
  }
  return out;
}

/// A relative path that cannot climb out of the folder it is read against.
bool IsContainedPath(std::string_view path) {
  // An empty path counts as not contained, so callers for which blank is allowed must test for it
  // first. Refusing a colon rules out drive prefixes such as "C:".
  if (path.empty() || path.front() == '/' || path.front() == '\\' || path.find(':') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = path.find_first_of("/\\", start);
    const auto part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Whole parts are compared, so "a/../b" is refused while "a..b/c" passes. Both slash styles
    // separate parts, whatever the platform.
    if (part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

/// An id becomes a file name: one plain name, no folders, no control characters.
bool IsFileNameId(std::string_view id) {
  // The leading dot test also keeps out hidden file names.
  if (id.empty() || id == "." || id == ".." || id.front() == '.') return false;
  // The bytes are read as unsigned so that those of multi-byte UTF-8 characters, 0x80 and above,
  // don't become negative and fall under the 0x20 limit.
  for (const unsigned char c : id)
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

// Succeeds only if the whole text is one number in range: "12" parses, while "12x", "1.5" read as
// an integer, and a value too large for N fail. Blanks around the number also fail, so callers
// trim first. The parsing ignores the locale, so the decimal separator is a point.
template <class N>
bool ParseNumber(std::string_view text, N& out) {
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

/// JSON for a float read from a cell: its shortest decimal form, so 0.2 stays 0.2.
Json FloatJson(float v) { return std::stod(fmt::format("{}", v)); }

/// Stores one cell into the row record's field, by the field's type; an empty cell keeps the
/// default.
void ReadCell(const Registry& registry, const Field& field, void* row, std::string_view cell, const CellPlace& at) {
  const Type* type = registry.Find(field.type);
  if (!type) at.Refuse("the column has no registered type");
  void* address = field.address(row);
  // Serializing a string throws on invalid UTF-8. Trying it here ties the problem to a cell, where
  // otherwise it would surface when the files are written.
  try {
    (void)Json(cell).dump();
  } catch (const nlohmann::json::exception&) {
    at.Refuse("the cell is not UTF-8 text");
  }
  // Strings are stored untrimmed and before the blank test, so an empty cell sets a string field
  // to empty instead of keeping its default.
  if (type->kind == Kind::String) {
    *static_cast<std::string*>(address) = std::string(cell);
    return;
  }
  const auto text = Trim(cell);
  if (text.empty()) return;
  switch (type->kind) {
    case Kind::Float: {
      float v = 0;
      // The number parser accepts "inf" and "nan", which JSON cannot express, hence the separate
      // finite test.
      if (!ParseNumber(text, v) || !std::isfinite(v)) at.Refuse(fmt::format("\"{}\" is not a number", text));
      *static_cast<float*>(address) = v;
      return;
    }
    case Kind::Int32: {
      std::int32_t v = 0;
      if (!ParseNumber(text, v)) at.Refuse(fmt::format("\"{}\" is not a whole number", text));
      *static_cast<std::int32_t*>(address) = v;
      return;
    }
    case Kind::Bool:
      if (text == "true" || text == "TRUE" || text == "1") *static_cast<bool*>(address) = true;
      else if (text == "false" || text == "FALSE" || text == "0") *static_cast<bool*>(address) = false;
      else at.Refuse(fmt::format("\"{}\" is not true or false", text));
      return;
    case Kind::Enum:
      // Members are matched by exact, case-sensitive name, and the value is stored through a
      // 32-bit integer, the same width RowJson reads back.
      for (const auto& m : type->enumMembers)
        if (m.name == text) {
          *static_cast<std::int32_t*>(address) = static_cast<std::int32_t>(m.value);
          return;
        }
      at.Refuse(fmt::format("\"{}\" is not a {}", text, type->name));
    default: at.Refuse(fmt::format("a column of type {} cannot be read from a sheet", type->name));
  }
}

/// The row record as JSON, every field written (defaults included), in declaration order.
Json RowJson(const Registry& registry, const Type& rowType, const void* row) {
  // The JSON type keeps insertion order, so the output follows the field order and stays stable
  // between runs.
  Json out = Json::object();
  for (const Field* f : registry.AllFields(rowType)) {
    const Type* type = registry.Find(f->type);
    const void* address = f->address(const_cast<void*>(row));
    switch (type->kind) {
      case Kind::String: out[f->name] = *static_cast<const std::string*>(address); break;
      // Widening the float directly would write 0.2 as 0.20000000298023224.
      case Kind::Float: out[f->name] = FloatJson(*static_cast<const float*>(address)); break;
      case Kind::Int32: out[f->name] = *static_cast<const std::int32_t*>(address); break;
      case Kind::Bool: out[f->name] = *static_cast<const bool*>(address); break;
      // Enums are written by member name, so the files don't depend on the numeric values.
      case Kind::Enum: {
        const auto v = *static_cast<const std::int32_t*>(address);
        for (const auto& m : type->enumMembers)
          if (m.value == v) out[f->name] = m.name;
        break;
      }
      default: break;
    }
  }
  return out;
}

// Turns "A:x; B:y" into two objects, with type A and id x, then type B and id y. A blank cell
// gives an empty array.
Json ModuleList(std::string_view cell, const CellPlace& at) {
  Json out = Json::array();
  for (const auto& entry : SplitList(cell)) {
    // Only the first colon separates, so an id may itself hold colons: "A:x:y" has the id "x:y".
    // Without a colon the id stays empty and the entry is refused below.
    const auto colon = entry.find(':');
    const auto kind = Trim(std::string_view(entry).substr(0, colon));
    const auto id = colon == std::string::npos ? std::string_view() : Trim(std::string_view(entry).substr(colon + 1));
    if (kind.empty() || id.empty()) at.Refuse(fmt::format("\"{}\" is not Kind:id", entry));
    out.push_back(Json{{"type", kind}, {"id", id}});
  }
  return out;
}

// Parsing runs with exceptions off, so bad JSON comes back as a discarded value and is refused
// with its place in the sheet. Valid JSON of another shape, such as an array, is refused too.
Json ParseObjectCell(std::string_view text, const CellPlace& at) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) at.Refuse("the cell is not a JSON object");
  return j;
}

/// A tween cell: its kind alone ("BT_NormalMove") or the whole JSON object.
Json TweenJson(std::string_view cell, const CellPlace& at) {
  // The cell must hold more than blanks, since the first character is read without a test;
  // AssetJson checks that before calling.
  const auto text = Trim(cell);
  if (text.front() == '{') return ParseObjectCell(text, at);
  return Json{{"type", text}};
}

/// A timeline cell: the JSON object itself, or the path of a JSON file under the data folder.
Json TimelineJson(std::string_view cell, const fs::path& dataDir, const CellPlace& at) {
  // As with tweens, the caller has ruled out a blank cell. An opening brace decides between inline
  // JSON and a path.
  const auto text = Trim(cell);
  if (text.front() == '{') return ParseObjectCell(text, at);
  if (!IsContainedPath(text)) at.Refuse(fmt::format("\"{}\" leaves the data folder", text));
  std::ifstream in(dataDir / fs::path(text), std::ios::binary);
  if (!in) at.Refuse(fmt::format("no timeline file \"{}\"", text));
  std::stringstream buffer;
  buffer << in.rdbuf();
  // A problem in the file's content is reported against the cell that names the file.
  return ParseObjectCell(buffer.str(), at);
}

/// A stat block cell: "attack=10;moveSpeed=0.5", names of the game's stats.
Json StatsJson(std::string_view cell, const CellPlace& at) {
  Json out = Json::object();
  for (const auto& entry : SplitList(cell)) {
    const auto eq = entry.find('=');
    const auto name = Trim(std::string_view(entry).substr(0, eq));
    float v = 0;
    // The test for a missing "=" has to come first: with eq at npos, eq + 1 wraps to 0 and the
    // whole entry would be parsed as the number.
    if (eq == std::string::npos || !ParseNumber(Trim(std::string_view(entry).substr(eq + 1)), v) || !std::isfinite(v))
      at.Refuse(fmt::format("\"{}\" is not stat=number", entry));
    bool known = false;
    for (const auto& f : game::kStatsFields) known = known || f.name == name;
    if (!known) at.Refuse(fmt::format("\"{}\" is not a stat", name));
    // A stat named twice keeps the last value: "attack=1;attack=2" gives 2.
    out[std::string(name)] = FloatJson(v);
  }
  return out;
}

/// The game's record for one row: list and reference cells become the record's own JSON.
Json AssetJson(const SheetKind& kind, const Json& row, const std::vector<int>& lines, std::size_t index,
               const fs::path& dataDir) {
  const int line = lines[index];
  // This sheet is flat, while its record nests: key, statsType, expression and the parsed stats go
  // into a single entry of a modifiedStats array. The row is const, so looking up a name adds
  // nothing, and the row record must have each field named here.
  if (kind.sheet == "ModifiedStatsData") {
    const CellPlace at{kind.sheet, line, "modifiedStats"};
    Json entry = {{"key", row["key"]},
                  {"statsType", row["statsType"]},
                  {"expression", row["expression"]},
                  {"entityStats", StatsJson(row["modifiedStats"].get<std::string>(), at)}};
    return Json{{"id", row["id"]},
                {"statsName", row["statsName"]},
                {"isForever", row["isForever"]},
                {"duration", row["duration"]},
                {"modifiedStats", Json::array({entry})}};
  }
  Json out = Json::object();
  for (const auto& [name, value] : row.items()) {
    const CellPlace at{kind.sheet, line, name};
    // Numbers and booleans need no reshaping. Enums arrive as strings and, unless their field name
    // matches a case below, are copied by the last branch.
    if (!value.is_string()) {
      out[name] = value;
      continue;
    }
    const auto& cell = value.get_ref<const std::string&>();
    const bool empty = Trim(cell).empty();
    // An empty list cell still writes an empty array, whereas an empty icon, tween or timeline
    // leaves its key out of the record.
    if (name == "tags") out[name] = SplitList(cell);
    else if (name.rfind("On", 0) == 0) out[name] = ModuleList(cell, at);
    else if (name == "icon") {
      if (empty) continue;
      if (!IsContainedPath(Trim(cell))) at.Refuse(fmt::format("\"{}\" leaves the asset folder", cell));
      out[name] = Json{{"shape", "Image"}, {"image", Trim(cell)}};
    } else if (name == "aoeTween" || name == "bulletTween") {
      if (!empty) out[name] = TweenJson(cell, at);
    } else if (name == "timeLine") {
      if (!empty) out[name] = TimelineJson(cell, dataDir, at);
    } else {
      out[name] = value;
    }
  }
  return out;
}

// Rows and lines run in parallel: lines[i] is the sheet line of rows[i], kept so that AssetJson
// can still name the place of a problem. Both must be appended together.
struct ImportedKind {
  const SheetKind* kind;
  std::vector<Json> rows;
  std::vector<int> lines;
};

std::optional<std::string> ReadText(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fmt::format("cannot read {}", path.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return std::nullopt;
}

// Turns the returned error texts into a Refusal. The parser's text begins with "row", so with the
// sheet name in front it reads like the messages of CellPlace.
CsvSheet ReadSheet(const fs::path& path, std::string_view sheet) {
  std::string text;
  if (auto e = ReadText(path, text)) throw Refusal(fmt::format("{}.csv: {}", sheet, *e));
  CsvSheet csv;
  if (auto e = ParseCsv(text, csv)) throw Refusal(fmt::format("{}.csv {}", sheet, *e));
  return csv;
}

/// Every row of one kind's sheet, checked: known columns, readable cells, one row per id.
ImportedKind ImportKind(const Registry& registry, const SheetKind& kind, const CsvSheet& csv) {
  ImportedKind out{&kind, {}, {}};
  // A sheet without even a header imports no rows, just like a missing one.
  if (csv.rows.empty()) return out;
  const Type* rowType = registry.FindByName(kind.rowType);
  if (!rowType || !rowType->makeDefault) throw Refusal(fmt::format("{}: the row record is not registered", kind.rowType));
  const auto fields = registry.AllFields(*rowType);
  const auto& header = csv.rows.front();
  // Maps each column position to its field, so the sheet may order its columns freely and leave
  // some out. A field without a column keeps its default.
  std::vector<const Field*> columns;
  for (const auto& name : header.cells) {
    const CellPlace at{kind.sheet, header.line, name};
    const Field* found = nullptr;
    for (const Field* f : fields)
      if (f->name == Trim(name)) found = f;
    if (!found) at.Refuse("no such field");
    for (const Field* c : columns)
      if (c == found) at.Refuse("the column appears twice");
    columns.push_back(found);
  }
  std::set<std::string> ids;
  for (std::size_t r = 1; r < csv.rows.size(); ++r) {
    const auto& row = csv.rows[r];
    // Spreadsheets save rows left empty as bare commas; they hold no record.
    if (std::all_of(row.cells.begin(), row.cells.end(), [](const std::string& c) { return Trim(c).empty(); })) continue;
    // Extra cells are refused even when blank, as they have no field. With 3 columns and 5 cells
    // the message names column 4. A shorter row is accepted, and its missing cells keep their
    // defaults.
    if (row.cells.size() > columns.size())
      CellPlace{kind.sheet, row.line, fmt::format("{}", columns.size() + 1)}.Refuse("a cell beyond the header");
    // Each row starts from a fresh default record, so no value carries over from the row before.
    // The address points into this object, which must live until RowJson has read it.
    std::any record = rowType->makeDefault();
    void* address = rowType->unbox(record);
    for (std::size_t c = 0; c < row.cells.size(); ++c)
      ReadCell(registry, *columns[c], address, row.cells[c], CellPlace{kind.sheet, row.line, columns[c]->name});
    Json json = RowJson(registry, *rowType, address);
    const std::string id = json["id"].get<std::string>();
    const CellPlace at{kind.sheet, row.line, "id"};
    // The id is checked as it will be used, untrimmed, because ImportSheets adds ".json" to it to
    // form the file name.
    if (!IsFileNameId(id)) at.Refuse(fmt::format("\"{}\" cannot name a record file", id));
    // Two rows with one id would write to the same file, and the later would replace the earlier.
    if (!ids.insert(id).second) at.Refuse(fmt::format("the id \"{}\" appears twice", id));
    out.rows.push_back(std::move(json));
    out.lines.push_back(row.line);
  }
  return out;
}

// This sheet has no row record, just a column of paths that goes into the container as a list of
// strings. Repeated paths are kept.
std::vector<std::string> ImportChests(const CsvSheet& csv) {
  std::vector<std::string> out;
  if (csv.rows.empty()) return out;
  const auto& header = csv.rows.front();
  for (std::size_t c = 0; c < header.cells.size(); ++c)
    if (Trim(header.cells[c]) != kChestSheet) CellPlace{kChestSheet, header.line, header.cells[c]}.Refuse("no such field");
  for (std::size_t r = 1; r < csv.rows.size(); ++r) {
    const auto& row = csv.rows[r];
    if (row.cells.size() > 1) CellPlace{kChestSheet, row.line, "2"}.Refuse("a cell beyond the header");
    // Reading the first cell needs no size test, since the parser ends every row with at least one
    // cell. A blank cell is refused by the path check, as an empty path is not contained.
    const auto path = Trim(row.cells.front());
    if (!IsContainedPath(path))
      CellPlace{kChestSheet, row.line, kChestSheet}.Refuse(fmt::format("\"{}\" leaves the template folder", path));
    out.emplace_back(path);
  }
  return out;
}

// Binary mode keeps the line endings as "\n" on every platform. The error thrown here is not a
// Refusal, as it comes from the writing stage.
void WriteJson(const fs::path& path, const Json& json) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << json.dump(2) << '\n';
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Looks for the per-row logging argument on the import mark of the reflected ConfigExcel type.
// Without that type or argument, a successful import logs just its summary.
bool LogsEachImport(const Registry& registry) {
  const Type* type = registry.FindByName("ConfigExcel");
  if (!type) return false;
  for (const auto& m : type->marks)
    if (m.name == game::ConfigExcel::kImportMark)
      for (const auto& a : m.args)
        if (a == game::ConfigExcel::kLogEachImport) return true;
  return false;
}

}  // namespace

SheetImportResult ImportSheets(const Registry& registry, const fs::path& sheetDir, const fs::path& dataDir) {
  SheetImportResult result;
  // An absolute path gives the data folder a parent and a name, from which the scratch path is
  // built, even when it was passed as ".".
  fs::path data = fs::absolute(dataDir).lexically_normal();
  // A trailing slash leaves the last component empty. Without this step "assets/Data/" would have
  // "assets/Data" as its parent, and the scratch folder would land inside the data folder.
  if (data.filename().empty()) data = data.parent_path();
  // Everything is read and checked into memory first; a refusal returns before any write.
  std::vector<ImportedKind> kinds;
  // Paths relative to the data folder, each with its content. The same path is later appended to
  // both the scratch and the data folder.
  std::vector<std::pair<fs::path, Json>> files;
  Json container = Json::object();
  try {
    for (const auto& kind : kKinds) {
      const auto path = sheetDir / (std::string(kind.sheet) + ".csv");
      kinds.push_back(fs::exists(path) ? ImportKind(registry, kind, ReadSheet(path, kind.sheet))
                                       : ImportedKind{&kind, {}, {}});
    }
    const auto chestPath = sheetDir / (std::string(kChestSheet) + ".csv");
    const auto chests = fs::exists(chestPath) ? ImportChests(ReadSheet(chestPath, kChestSheet)) : std::vector<std::string>{};
    const bool logEach = LogsEachImport(registry);
    for (const auto& k : kinds) {
      // The container gets the flat rows, with list cells still as plain text; the reshaped form
      // goes to the record files alone.
      container[std::string(k.kind->list)] = k.rows;
      for (std::size_t i = 0; i < k.rows.size(); ++i) {
        const std::string id = k.rows[i]["id"].get<std::string>();
        const auto relative = fs::path(std::string(k.kind->folder)) / fs::path(id + ".json");
        // This can still refuse, since list, tween, timeline and path cells are not examined until
        // here. It therefore has to stay inside the try block and ahead of any write.
        files.emplace_back(relative, AssetJson(*k.kind, k.rows[i], k.lines, i, data));
        if (logEach)
          result.log.push_back(fmt::format("[SheetImport] {}.csv row {}: {} -> {}", k.kind->sheet, k.lines[i], id,
                                           relative.generic_string()));
      }
    }
    container[std::string(kChestSheet)] = chests;
    // The container comes last, so its file is moved in after the records. The summary's count
    // also relies on it being exactly one entry.
    files.emplace_back("ConfigExcel.json", container);
  } catch (const Refusal& e) {
    result.error = e.what();
    // Lines logged before the refusal describe imports that did not take place.
    result.log.clear();
    return result;
  }

  // Beside the data folder, so that moving a file in is a rename on the same disk.
  const fs::path scratch = data.parent_path() / (".sheetimport-" + data.filename().string());
  std::error_code ec;
  // Clears what an interrupted run may have left, so old files don't mix with new ones. An error
  // here is ignored; if it matters, the writes below report it.
  fs::remove_all(scratch, ec);
  try {
    for (const auto& [relative, json] : files) WriteJson(scratch / relative, json);
    // A second loop, so that no file moves before the first loop has gone through all of them. A
    // rename replaces an existing record of the same name, while records whose ids are no longer
    // in the sheets stay in place.
    for (const auto& [relative, json] : files) {
      fs::create_directories((data / relative).parent_path());
      fs::rename(scratch / relative, data / relative);
    }
  } catch (const std::exception& e) {
    result.error = fmt::format("writing the records failed: {}", e.what());
    result.log.clear();
  }
  // Runs after success and failure alike. The error code overload keeps a failed cleanup from
  // throwing or changing the result.
  fs::remove_all(scratch, ec);
  if (!result.error)
    result.log.push_back(fmt::format("[SheetImport] {} records and ConfigExcel written to {}", files.size() - 1,
                                     data.generic_string()));
  return result;
}

}  // namespace tools
