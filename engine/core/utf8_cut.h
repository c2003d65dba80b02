#pragma once
#include <cstddef>
#include <string>

namespace engine {

/// Shortens `text` to at most `maxBytes` bytes without splitting a UTF-8 character, so that
/// what is left is still valid wherever the whole was.
inline void CutUtf8(std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  std::size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

}  // namespace engine
