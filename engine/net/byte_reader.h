#pragma once
#include <bit>
#include <cstdint>
#include <span>
#include <string>

namespace engine::net {

/// Reads the fields ByteWriter writes from untrusted bytes. Every read is bounds-checked; the
/// first failure sticks, later reads return zeros, and `ok()` reports it.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return bytes_[pos_++];
  }
  std::uint32_t VarU32() {
    std::uint32_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (!Need(1)) return 0;
      const std::uint8_t b = bytes_[pos_++];
      if (shift == 28 && (b & 0xF0) != 0) return Fail();
      v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    return Fail();
  }
  std::int32_t VarI32() {
    const std::uint32_t z = VarU32();
    return static_cast<std::int32_t>((z >> 1) ^ (0u - (z & 1)));
  }
  float F32() { return std::bit_cast<float>(Raw<std::uint32_t>()); }
  double F64() { return std::bit_cast<double>(Raw<std::uint64_t>()); }
  /// Length-prefixed bytes; fails when longer than `maxBytes` or the rest of the input.
  std::string Text(std::size_t maxBytes);
  /// Checks a text as Text does, without copying it.
  void SkipText(std::size_t maxBytes);
  void Skip(std::size_t n) {
    if (Need(n)) pos_ += n;
  }
  /// The bytes not yet read.
  std::span<const std::uint8_t> Rest() const { return bytes_.subspan(pos_); }
  std::size_t position() const { return pos_; }

  /// Marks the input bad (a value out of range, say) and returns 0.
  std::uint32_t Fail() {
    ok_ = false;
    pos_ = bytes_.size();
    return 0;
  }
  bool ok() const { return ok_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  bool Need(std::size_t n) {
    if (!ok_ || bytes_.size() - pos_ < n) {
      Fail();
      return false;
    }
    return true;
  }
  template <class U>
  U Raw() {
    if (!Need(sizeof(U))) return 0;
    U v = 0;
    for (unsigned i = 0; i < sizeof(U); ++i) v |= static_cast<U>(bytes_[pos_++]) << (8 * i);
    return v;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace engine::net
