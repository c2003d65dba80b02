#pragma once
#include <string>
#include <string_view>

namespace console {

/// Character classes of single UTF-16 units, by Unicode category (a lone surrogate is none of them).
bool IsUnicodeLetter(char16_t c);        ///< categories Lu, Ll, Lt, Lm, Lo
bool IsUnicodeDecimalDigit(char16_t c);  ///< category Nd
bool IsUnicodeWhiteSpace(char16_t c);    ///< Zs, Zl, Zp, U+0009 to U+000D and U+0085

/// Conversions between console text (UTF-16) and engine text (UTF-8); bad units become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

}  // namespace console
