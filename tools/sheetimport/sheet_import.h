#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine::reflect {
class Registry;
}

namespace tools {

/// What one import did: the refusal (empty on success) and one line per imported row.
struct SheetImportResult {
  std::optional<std::string> error;  ///< "<sheet> row <n> column <name>: <problem>"
  std::vector<std::string> log;
};

/// Reads the sheets of `sheetDir` ("AoeData.csv" ... "ItemData.csv", "chestPreform.csv"; a
/// missing sheet imports no rows) into the `ConfigExcel` container, then writes each row as the
/// game's own record under `dataDir`/<Kind>/<id>.json and the container as
/// `dataDir`/ConfigExcel.json. Every sheet is checked before anything is written, and the files
/// are written to a scratch folder beside `dataDir` and moved in only when all are written: a
/// refused import changes nothing. The registry must hold the game's types.
SheetImportResult ImportSheets(const engine::reflect::Registry& registry, const std::filesystem::path& sheetDir,
                               const std::filesystem::path& dataDir);

}  // namespace tools
