#include "engine/net/byte_reader.h"

#include <utf8.h>

#include <algorithm>

namespace engine::net {

void ByteReader::SkipText(std::size_t maxBytes) {
  const std::uint32_t n = VarU32();
  if (!ok_ || n > maxBytes || n > remaining()) {
    Fail();
    return;
  }
  const char* begin = reinterpret_cast<const char*>(bytes_.data() + pos_);
  // Most texts are ASCII: check that cheaply before the full UTF-8 walk.
  const bool ascii = std::all_of(begin, begin + n, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
  if (!ascii && !utf8::is_valid(begin, begin + n)) {
    Fail();
    return;
  }
  pos_ += n;
}

std::string ByteReader::Text(std::size_t maxBytes) {
  const std::size_t before = pos_;
  SkipText(maxBytes);
  if (!ok_) return {};
  // The text is the tail of what SkipText passed; its length prefix is the head.
  std::size_t lengthBytes = 0;
  while (bytes_[before + lengthBytes] & 0x80) ++lengthBytes;
  ++lengthBytes;
  return std::string(reinterpret_cast<const char*>(bytes_.data() + before + lengthBytes), pos_ - before - lengthBytes);
}

}  // namespace engine::net
