#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::reflect {

/// A base-10 fixed-point number: mantissa / 10^scale with |mantissa| < 2^96 and scale 0 to 28
/// (28 to 29 significant digits). Used where typed text must keep its decimal digits exactly.
class Decimal {
 public:
  __extension__ typedef __int128 Int128;

  Decimal() = default;
  /// Reads optional surrounding blanks, a sign in front or behind, digits, an optional point and
  /// "," group separators before it; no exponent. Digits beyond the scale limit are rounded half
  /// to even. None when the text is not of that form or the value exceeds the range.
  static std::optional<Decimal> Parse(std::string_view text);

  /// Digits with a point when the scale is not 0 ("-12.50").
  std::string ToString() const;

  Int128 mantissa() const { return mantissa_; }
  int scale() const { return scale_; }
  bool operator==(const Decimal& other) const;

 private:
  Int128 mantissa_ = 0;
  int scale_ = 0;
};

}  // namespace engine::reflect
