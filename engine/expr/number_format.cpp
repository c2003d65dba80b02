#include "engine/expr/number_format.h"

#include <charconv>
#include <cmath>

namespace engine::expr {

namespace {

// to_chars in the general format is printf's "%.<precision>G" without its locale; only the
// exponent letter differs.
std::string Format(double value, int precision) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[48];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  std::string out(buffer, ec == std::errc() ? end : buffer);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

}  // namespace

std::string FormatSingle(float value) { return Format(static_cast<double>(value), 7); }

std::string FormatDouble(double value) { return Format(value, 15); }

std::string FormatInt(std::int32_t value) { return std::to_string(value); }

}  // namespace engine::expr
