#include "engine/net/byte_reader.h"

#include <utf8.h>

namespace engine::net {

std::string ByteReader::Text(std::size_t maxBytes) {
  const std::uint32_t n = VarU32();
  if (!ok_ || n > maxBytes || n > remaining()) {
    Fail();
    return {};
  }
  const char* begin = reinterpret_cast<const char*>(bytes_.data() + pos_);
  if (!utf8::is_valid(begin, begin + n)) {
    Fail();
    return {};
  }
  pos_ += n;
  return std::string(begin, n);
}

}  // namespace engine::net
