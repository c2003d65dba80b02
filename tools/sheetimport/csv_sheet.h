#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

/// One parsed row of a sheet: its cells and the line it starts on (the header is line 1).
struct CsvRow {
  int line = 0;
  std::vector<std::string> cells;
};

/// A comma-separated sheet: quoted cells may hold commas, line breaks and doubled quotes.
struct CsvSheet {
  std::vector<CsvRow> rows;  ///< the header first
};

/// Parses `text` (a UTF-8 byte-order mark is skipped, CRLF and LF both end a row, blank lines are
/// skipped). On broken quoting, returns the problem with its row (the line the row starts on)
/// and column number.
std::optional<std::string> ParseCsv(std::string_view text, CsvSheet& out);

}  // namespace tools
