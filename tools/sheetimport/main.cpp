// sheetimport: fills assets/Data from spreadsheet sheets saved as CSV, one per kind of record.
// Usage: sheetimport <sheet folder> [<data folder>, default assets/Data]. See README.md beside it.
#include <fmt/core.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/assets.h"
#include "engine/reflect/registry.h"
#include "game/combat/combat_types.h"
#include "game/skills/skill_types.h"
#include "tools/sheetimport/sheet_import.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::string_view(argv[1]) == "--help") {
    fmt::print(stderr, "usage: sheetimport <sheet folder> [<data folder>]\n");
    return argc == 2 ? 0 : 2;
  }
  const std::filesystem::path sheets = argv[1];
  const std::filesystem::path data = argc == 3 ? std::filesystem::path(argv[2]) : engine::DefaultAssetsRoot() / "Data";
  engine::reflect::Registry registry;
  game::RegisterCombatTypes(registry);
  game::RegisterSkillTypes(registry);
  const auto result = tools::ImportSheets(registry, sheets, data);
  for (const auto& line : result.log) fmt::print("{}\n", line);
  if (result.error) {
    fmt::print(stderr, "[SheetImport] refused, nothing written: {}\n", *result.error);
    return 1;
  }
  return 0;
}
