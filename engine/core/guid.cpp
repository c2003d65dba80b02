/*
 * Builds GUID text from four 32-bit random draws and checks such text by its form alone.
 */
#include "engine/core/guid.h"

#include "engine/core/random.h"

namespace engine {

std::string NewGuid(Random& random) {
  unsigned char b[16];
  for (int i = 0; i < 16; i += 4) {
    std::uint32_t v = random.NextUInt();
    for (int k = 0; k < 4; ++k) b[i + k] = (unsigned char)(v >> (8 * k));
  }
  b[6] = (unsigned char)((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = (unsigned char)((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // These dashes land at text positions 8, 13, 18 and 23, the ones IsGuid tests.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += hex[b[i] >> 4];
    s += hex[b[i] & 15];
  }
  return s;
}

// Upper-case digits fail, and the version and variant digits are not examined.
bool IsGuid(std::string_view t) {
  if (t.size() != 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    char c = t[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace engine
