/*
 * Turns CSV text into rows in one pass over its bytes, with a flag telling whether the current
 * byte lies inside quotes. Cells collect in the current row, and finished rows move to the output,
 * which is emptied at the start. The first quoting error stops the parse and leaves the rows
 * finished so far in the output.
 */
#include "tools/sheetimport/csv_sheet.h"

#include <fmt/format.h>

namespace tools {

std::optional<std::string> ParseCsv(std::string_view text, CsvSheet& out) {
  out.rows.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CsvRow row{1, {}};
  std::string cell;
  bool quoted = false;     // inside a quoted cell
  bool wasQuoted = false;  // the current cell was quoted and has closed
  bool rowHasContent = false;
  int line = 1;
  auto endCell = [&] {
    row.cells.push_back(std::move(cell));
    cell.clear();
    wasQuoted = false;
  };
  auto endRow = [&] {
    endCell();
    if (rowHasContent) out.rows.push_back(std::move(row));
    row = CsvRow{line + 1, {}};
    rowHasContent = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
          wasQuoted = true;
        }
      } else {
        if (c == '\n') ++line;
        cell += c;
      }
      continue;
    }
    if (c == ',') {
      endCell();
      rowHasContent = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRow();
      ++line;
    } else if (c == '"') {
      if (!cell.empty() || wasQuoted)
        return fmt::format("row {} column {}: a quote inside a cell that did not start with one", row.line,
                           row.cells.size() + 1);
      quoted = true;
      rowHasContent = true;
    } else {
      if (wasQuoted)
        return fmt::format("row {} column {}: text after the closing quote", row.line, row.cells.size() + 1);
      cell += c;
      rowHasContent = true;
    }
  }
  if (quoted) return fmt::format("row {} column {}: the quoted cell never closes", row.line, row.cells.size() + 1);
  // Stores a last row that has no line break after it.
  if (rowHasContent || !cell.empty()) {
    rowHasContent = true;
    endRow();
  }
  return std::nullopt;
}

}  // namespace tools
