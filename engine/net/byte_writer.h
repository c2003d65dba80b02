#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine::net {

/// Appends little-endian binary fields to a growing buffer.
class ByteWriter {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  /// Unsigned LEB128: 1 byte below 128, at most 5 bytes.
  void VarU32(std::uint32_t v) {
    while (v >= 0x80) {
      bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(v));
  }
  /// Zigzag then LEB128, so small negative numbers stay short.
  void VarI32(std::int32_t v) {
    VarU32((static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
  }
  void F32(float v) { Raw(std::bit_cast<std::uint32_t>(v)); }
  void F64(double v) { Raw(std::bit_cast<std::uint64_t>(v)); }
  /// Length-prefixed UTF-8 bytes.
  void Text(std::string_view s) {
    VarU32(static_cast<std::uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  void Clear() { bytes_.clear(); }

 private:
  template <class U>
  void Raw(U v) {
    std::uint8_t b[sizeof(U)];
    for (unsigned i = 0; i < sizeof(U); ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    bytes_.insert(bytes_.end(), b, b + sizeof(U));
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine::net
