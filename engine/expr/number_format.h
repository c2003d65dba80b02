#pragma once
#include <cstdint>
#include <string>

namespace engine::expr {

/// A 32-bit float as printf "%.7G" writes it: up to seven significant digits, a point as the
/// decimal separator, no trailing zeros, the exponent form ("1.234568E+07") at 1e7 and above or
/// below 1e-4. Infinities and NaN read "Infinity", "-Infinity" and "NaN".
std::string FormatSingle(float value);

/// A double as printf "%.15G" writes it (fifteen significant digits), same conventions.
std::string FormatDouble(double value);

/// A 32-bit integer in decimal, "-" when negative.
std::string FormatInt(std::int32_t value);

}  // namespace engine::expr
