/*
 * Turns a Value into tagged bytes and back, and can walk those bytes without building a Value.
 * WriteValue picks the tag from the held type; arrays and maps recurse through the body functions,
 * which write a count and then the elements. ReadValue and SkipValue mirror that layout, so a
 * change to one tag's bytes has to be made in all three. A failure deep inside returns false up
 * through the recursion.
 */
#include "engine/net/value_codec.h"

#include <algorithm>
#include <type_traits>

namespace engine::net {

namespace {

// Wire tags, append-only. Booleans carry their value in the tag.
enum Tag : std::uint8_t {
  // Not the variant's index: bool takes two tags, so int is index 2 in Value::Storage but tag 3
  // here.
  kNull = 0,
  kFalse = 1,
  kTrue = 2,
  kInt = 3,
  kFloat = 4,
  kDouble = 5,
  kText = 6,
  kVec2 = 7,
  kVec3 = 8,
  kArray = 9,
  kMap = 10,
};

}  // namespace

void WriteValue(ByteWriter& out, const Value& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out.U8(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.U8(v ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          out.U8(kInt);
          out.VarI32(v);
        } else if constexpr (std::is_same_v<T, float>) {
          out.U8(kFloat);
          out.F32(v);
        } else if constexpr (std::is_same_v<T, double>) {
          out.U8(kDouble);
          out.F64(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.U8(kText);
          out.Text(v);
        } else if constexpr (std::is_same_v<T, Vec2>) {
          out.U8(kVec2);
          out.F32(v.x);
          out.F32(v.y);
        } else if constexpr (std::is_same_v<T, Vec3>) {
          out.U8(kVec3);
          out.F32(v.x);
          out.F32(v.y);
          out.F32(v.z);
        } else if constexpr (std::is_same_v<T, ValueArray>) {
          out.U8(kArray);
          WriteArrayBody(out, v);
        } else {
          // A new alternative in Value::Storage without its own branch stops the build here
          // instead of being taken for a map.
          static_assert(std::is_same_v<T, ValueMap>);
          out.U8(kMap);
          WriteMapBody(out, v);
        }
      },
      value.storage());
}

void WriteArrayBody(ByteWriter& out, const ValueArray& array) {
  out.VarU32(static_cast<std::uint32_t>(array.size()));
  for (const Value& e : array) WriteValue(out, e);
}

void WriteMapBody(ByteWriter& out, const ValueMap& map) {
  out.VarU32(static_cast<std::uint32_t>(map.size()));
  for (const auto& [key, e] : map) {
    out.Text(key);
    WriteValue(out, e);
  }
}

bool ReadArrayBody(ByteReader& in, ValueArray& array, int depth) {
  // `depth` is this array's own level: ReadValue at depth 0 passes 1, so 16 nested containers are
  // accepted and the 17th fails.
  if (depth > kMaxValueDepth) return in.Fail();
  const std::uint32_t n = in.VarU32();
  // Every element takes at least one byte: a count beyond the input is a lie.
  if (n > in.remaining()) return in.Fail();
  // Grow with what is read, never by the count: nested lying counts must not allocate ahead.
  array.clear();
  array.reserve(std::min<std::size_t>(n, 16));
  for (std::uint32_t i = 0; i < n; ++i) {
    // The element is filled in place; its reference holds because this array does not grow until
    // the call returns. On failure the array is left partly filled.
    if (!ReadValue(in, array.emplace_back(), depth)) return false;
  }
  return in.ok();
}

bool ReadMapBody(ByteReader& in, ValueMap& map, int depth) {
  if (depth > kMaxValueDepth) return in.Fail();
  const std::uint32_t n = in.VarU32();
  // An entry is counted as at least two bytes, key and value: with 9 bytes left, a count of 5
  // fails.
  if (n > in.remaining() / 2) return in.Fail();
  map.clear();
  for (std::uint32_t i = 0; i < n && in.ok(); ++i) {
    std::string key = in.Text(kMaxTextBytes);
    Value e;
    if (!ReadValue(in, e, depth)) return false;
    // Writers send keys in order, so the end is the place; anything else is checked.
    if (map.empty() || map.rbegin()->first < key) {
      // The key is greater than the last one, hence new, and the end hint makes the insertion
      // amortized constant time.
      map.emplace_hint(map.end(), std::move(key), std::move(e));
    } else if (!map.emplace(std::move(key), std::move(e)).second) {
      // Keys b, a are accepted out of order; a, b, a fails at the third entry.
      return in.Fail();
    }
  }
  return in.ok();
}

bool ReadValue(ByteReader& in, Value& value, int depth) {
  switch (in.U8()) {
    case kNull: value = Value(); break;
    case kFalse: value = false; break;
    case kTrue: value = true; break;
    case kInt: value = in.VarI32(); break;
    case kFloat: value = in.F32(); break;
    case kDouble: value = in.F64(); break;
    case kText: value = in.Text(kMaxTextBytes); break;
    case kVec2: {
      Vec2 v;
      v.x = in.F32();
      v.y = in.F32();
      value = v;
      break;
    }
    case kVec3: {
      Vec3 v;
      v.x = in.F32();
      v.y = in.F32();
      v.z = in.F32();
      value = v;
      break;
    }
    case kArray: {
      ValueArray array;
      // Read into a local and moved only on success, so a failed nested read leaves `value` as it
      // was.
      if (!ReadArrayBody(in, array, depth + 1)) return false;
      value = std::move(array);
      break;
    }
    case kMap: {
      ValueMap map;
      if (!ReadMapBody(in, map, depth + 1)) return false;
      value = std::move(map);
      break;
    }
    default: return in.Fail();
  }
  // The scalar cases do not check their reads; this one test covers them, so `value` may already
  // be overwritten when the result is false.
  return in.ok();
}

}  // namespace engine::net

namespace engine::net {

bool SkipValue(ByteReader& in, int depth) {
  switch (in.U8()) {
    case kNull:
    case kFalse:
    case kTrue: break;
    case kInt: in.VarI32(); break;
    case kFloat: in.F32(); break;
    case kDouble: in.F64(); break;
    case kText: in.SkipText(kMaxTextBytes); break;
    case kVec2: in.Skip(8); break;
    case kVec3: in.Skip(12); break;
    case kArray: return SkipArrayBody(in, depth + 1);
    case kMap: {
      // The map body is walked inline, so this makes the depth test that ReadMapBody makes on
      // entry.
      if (depth + 1 > kMaxValueDepth) return in.Fail();
      const std::uint32_t n = in.VarU32();
      if (n > in.remaining() / 2) return in.Fail();
      for (std::uint32_t i = 0; i < n && in.ok(); ++i) {
        in.SkipText(kMaxTextBytes);
        if (!SkipValue(in, depth + 1)) return false;
      }
      break;
    }
    default: return in.Fail();
  }
  return in.ok();
}

bool SkipArrayBody(ByteReader& in, int depth) {
  if (depth > kMaxValueDepth) return in.Fail();
  const std::uint32_t n = in.VarU32();
  if (n > in.remaining()) return in.Fail();
  for (std::uint32_t i = 0; i < n && in.ok(); ++i) {
    if (!SkipValue(in, depth)) return false;
  }
  return in.ok();
}

}  // namespace engine::net
