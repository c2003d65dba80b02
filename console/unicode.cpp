/*
 * Classifies single UTF-16 units and converts text between UTF-16 and UTF-8. The three class tests
 * share Category, and both conversions replace bad input before the unchecked utf8 functions see
 * it.
 */
#include "console/unicode.h"

#include <utf8.h>
#include <utf8proc.h>

namespace console {
namespace {

utf8proc_category_t Category(char16_t c) {
  // A surrogate is half of a character, so it is answered here without a table lookup.
  if (c >= 0xD800 && c <= 0xDFFF) return UTF8PROC_CATEGORY_CS;
  return static_cast<utf8proc_category_t>(utf8proc_category(c));
}

}  // namespace

bool IsUnicodeLetter(char16_t c) {
  switch (Category(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool IsUnicodeDecimalDigit(char16_t c) { return Category(c) == UTF8PROC_CATEGORY_ND; }

bool IsUnicodeWhiteSpace(char16_t c) {
  // These control characters have category Cc, which the switch below does not treat as white
  // space.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  switch (Category(c)) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a pair into one code point: D83D DE00 gives 10000 + F400 + 200 = 1F600, all in
      // hexadecimal.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    utf8::unchecked::append(cp, std::back_inserter(out));
  }
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  std::string valid;
  // The unchecked conversion below requires valid UTF-8.
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
  std::u16string out;
  utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
  return out;
}

}  // namespace console
