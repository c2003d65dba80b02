#include "engine/reflect/decimal.h"

#include <algorithm>

namespace engine::reflect {
namespace {

using Int128 = Decimal::Int128;
constexpr Int128 kLimit = (Int128(1) << 96) - 1;
constexpr int kMaxScale = 28;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  } else if (!text.empty() && (text.back() == '-' || text.back() == '+')) {
    negative = text.back() == '-';
    text.remove_suffix(1);
  }
  Int128 mantissa = 0;
  int scale = 0;
  bool anyDigit = false;
  bool inFraction = false;
  bool dropping = false;  // digits past what the mantissa or scale can hold
  int firstDropped = -1;
  bool droppedNonZero = false;
  Int128 beforeDrop = 0;
  for (char c : text) {
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (c == ',' && !inFraction && anyDigit) continue;
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    const int digit = c - '0';
    if (dropping) {
      if (!inFraction) return std::nullopt;  // integer part too large
      if (firstDropped < 0) firstDropped = digit;
      else droppedNonZero = droppedNonZero || digit != 0;
      continue;
    }
    const Int128 next = mantissa * 10 + digit;
    if (next > kLimit || (inFraction && scale == kMaxScale)) {
      if (!inFraction) return std::nullopt;
      dropping = true;
      beforeDrop = mantissa;
      firstDropped = digit;
      continue;
    }
    mantissa = next;
    if (inFraction) ++scale;
  }
  if (!anyDigit) return std::nullopt;
  if (dropping) {
    mantissa = beforeDrop;
    const bool up = firstDropped > 5 || (firstDropped == 5 && (droppedNonZero || (mantissa & 1) != 0));
    if (up) ++mantissa;
    if (mantissa > kLimit) {
      if (scale == 0) return std::nullopt;
      mantissa = (mantissa + 5) / 10;
      --scale;
    }
  }
  Decimal d;
  d.mantissa_ = negative ? -mantissa : mantissa;
  d.scale_ = scale;
  return d;
}

std::string Decimal::ToString() const {
  Int128 m = mantissa_ < 0 ? -mantissa_ : mantissa_;
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  while (static_cast<int>(digits.size()) <= scale_) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  if (scale_ > 0) digits.insert(digits.size() - static_cast<std::size_t>(scale_), 1, '.');
  if (mantissa_ < 0) digits.insert(digits.begin(), '-');
  return digits;
}

bool Decimal::operator==(const Decimal& other) const {
  // Equal values may differ in scale (1.50 and 1.5).
  Int128 a = mantissa_, b = other.mantissa_;
  int sa = scale_, sb = other.scale_;
  while (sa > sb && a % 10 == 0) { a /= 10; --sa; }
  while (sb > sa && b % 10 == 0) { b /= 10; --sb; }
  return sa == sb && a == b;
}

}  // namespace engine::reflect
