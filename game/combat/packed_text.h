#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

/// Whole numbers packed into a text that a remote call carries as one value: each a varint of
/// six bits a byte (bit 6 says more follow), so that every byte is ASCII and the text passes the
/// codec's UTF-8 check. An unsigned number below 64 takes one byte and below 4096 two; a signed
/// one goes zigzagged (-32..31 in one byte). Each number of a value list would cost a tag byte
/// more.
class PackedTextWriter {
 public:
  void Unsigned(std::uint64_t v);
  void Whole(std::int64_t v);
  const std::string& text() const { return text_; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

/// Reads what PackedTextWriter wrote. A number cut short, a byte past ASCII or a number past
/// 32 bits fails, and so does every later read.
class PackedTextReader {
 public:
  explicit PackedTextReader(std::string_view text) : text_(text) {}
  bool Unsigned(std::uint32_t& v);
  bool Whole(std::int32_t& v);
  bool AtEnd() const { return at_ >= text_.size(); }

 private:
  bool Raw(std::uint64_t& v);

  std::string_view text_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

/// `v` in fixed point of `steps` (see ToFixed) as the step from `chain`, which moves to it: the
/// things a call carries in a row (bullets fired together, objects side by side) differ little
/// from the one before, or not at all.
void WriteStepped(PackedTextWriter& out, float v, float steps, std::int64_t& chain);
/// Reads what WriteStepped wrote; false when the number is bad or lands past the fixed-point bound.
bool ReadStepped(PackedTextReader& in, float steps, std::int64_t& chain, float& v);

}  // namespace game
