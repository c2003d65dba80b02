#pragma once
#include "engine/net/byte_reader.h"
#include "engine/net/byte_writer.h"
#include "engine/net/value.h"

namespace engine::net {

/// Nesting allowed for arrays and maps; deeper input is malformed.
constexpr int kMaxValueDepth = 16;
/// Longest text inside a value, in bytes.
constexpr std::size_t kMaxTextBytes = 16 * 1024;

/// Writes one tagged value. Cost: O(size of the value).
void WriteValue(ByteWriter& out, const Value& value);

/// Reads one tagged value. False (and `in` failed) on a bad tag, short input, invalid UTF-8,
/// a repeated map key or nesting beyond kMaxValueDepth.
bool ReadValue(ByteReader& in, Value& value, int depth = 0);

/// An array or a map without its tag: the count, then the elements. Message fields use these.
/// `depth` is the nesting of the elements; the checks are ReadValue's.
void WriteArrayBody(ByteWriter& out, const ValueArray& array);
void WriteMapBody(ByteWriter& out, const ValueMap& map);
bool ReadArrayBody(ByteReader& in, ValueArray& array, int depth);
bool ReadMapBody(ByteReader& in, ValueMap& map, int depth);

/// Walks one tagged value, or an array body, without building it: the same checks as
/// ReadValue but for repeated map keys, and no allocation. The relay checks payloads with it.
bool SkipValue(ByteReader& in, int depth = 0);
bool SkipArrayBody(ByteReader& in, int depth);

}  // namespace engine::net
