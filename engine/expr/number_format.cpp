#include "engine/expr/number_format.h"

#include <cmath>
#include <cstdio>

namespace engine::expr {

namespace {

// printf is locale-dependent only through LC_NUMERIC, which the game never changes from "C".
std::string Format(double value, const char* pattern) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[48];
  const int n = std::snprintf(buffer, sizeof buffer, pattern, value);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

std::string FormatSingle(float value) { return Format(static_cast<double>(value), "%.7G"); }

std::string FormatDouble(double value) { return Format(value, "%.15G"); }

std::string FormatInt(std::int32_t value) { return std::to_string(value); }

}  // namespace engine::expr
