#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/net/pose_codec.h"
#include "engine/net/protocol.h"
#include "engine/net/value_codec.h"

namespace engine::net {

namespace detail {

// A TransformSample travels in the fixed-point form of pose_codec.h, not as the floats its
// Visit lists.
struct FieldWriter {
  ByteWriter& out;

  void operator()(const char*, bool v) { out.U8(v ? 1 : 0); }
  void operator()(const char*, std::uint8_t v) { out.U8(v); }
  void operator()(const char*, std::int32_t v) { out.VarI32(v); }
  void operator()(const char*, std::uint32_t v) { out.VarU32(v); }
  void operator()(const char*, float v) { out.F32(v); }
  void operator()(const char*, const std::string& v) { out.Text(v); }
  void operator()(const char*, const Vec2& v) {
    out.F32(v.x);
    out.F32(v.y);
  }
  void operator()(const char*, const Vec3& v) {
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
  }
  void operator()(const char*, const TransformSample& v) { pose_codec::Write(out, v); }
  // A batch's view ids rise, so each travels as its difference from the one before.
  void operator()(const char* name, const std::vector<ViewPose>& v) {
    out.VarU32(static_cast<std::uint32_t>(v.size()));
    std::int32_t last = 0;
    for (const ViewPose& e : v) {
      out.VarU32(static_cast<std::uint32_t>(e.viewId) - static_cast<std::uint32_t>(last));
      last = e.viewId;
      (*this)(name, e.samples);
    }
  }
  void operator()(const char*, const Value& v) { WriteValue(out, v); }
  void operator()(const char*, const ValueArray& v) { WriteArrayBody(out, v); }
  void operator()(const char*, const ValueMap& v) { WriteMapBody(out, v); }
  template <class E>
    requires std::is_enum_v<E>
  void operator()(const char*, E v) {
    out.U8(static_cast<std::uint8_t>(v));
  }
  template <class T>
  void operator()(const char* name, const std::vector<T>& v) {
    out.VarU32(static_cast<std::uint32_t>(v.size()));
    for (const T& e : v) (*this)(name, e);
  }
  template <class T>
    requires(std::is_class_v<T> && requires(const T& t, FieldWriter& w) { T::Visit(t, w); })
  void operator()(const char*, const T& v) {
    T::Visit(v, *this);
  }
};

// Reads fields in the order Visit lists them; the first failure names its field.
struct FieldReader {
  ByteReader& in;
  static constexpr std::size_t kReserveAhead = 16;
  const char* failedField = nullptr;

  void Check(const char* name) {
    if (!in.ok() && failedField == nullptr) failedField = name;
  }
  // A vector's count, bounded by the bytes left (every element takes at least one), and `v`
  // emptied for it; false when the count does not fit. Grows with what is read, never by the
  // count: a lying count must not allocate ahead.
  template <class T>
  bool OpenVector(const char* name, std::vector<T>& v, std::uint32_t& n) {
    n = in.VarU32();
    if (n > in.remaining()) in.Fail();
    Check(name);
    if (!in.ok()) return false;
    v.clear();
    v.reserve(std::min<std::size_t>(n, kReserveAhead));
    return true;
  }
  void operator()(const char* name, bool& v) {
    const std::uint8_t b = in.U8();
    if (b > 1) in.Fail();
    v = b == 1;
    Check(name);
  }
  void operator()(const char* name, std::uint8_t& v) {
    v = in.U8();
    Check(name);
  }
  void operator()(const char* name, std::int32_t& v) {
    v = in.VarI32();
    Check(name);
  }
  void operator()(const char* name, std::uint32_t& v) {
    v = in.VarU32();
    Check(name);
  }
  void operator()(const char* name, float& v) {
    v = in.F32();
    Check(name);
  }
  void operator()(const char* name, std::string& v) {
    v = in.Text(kMaxTextBytes);
    Check(name);
  }
  void operator()(const char* name, Vec2& v) {
    v.x = in.F32();
    v.y = in.F32();
    Check(name);
  }
  void operator()(const char* name, Vec3& v) {
    v.x = in.F32();
    v.y = in.F32();
    v.z = in.F32();
    Check(name);
  }
  void operator()(const char* name, TransformSample& v) {
    pose_codec::Read(in, v);
    Check(name);
  }
  // View ids must rise strictly and stay positive: a batch names each view once.
  void operator()(const char* name, std::vector<ViewPose>& v) {
    std::uint32_t n = 0;
    if (!OpenVector(name, v, n)) return;
    std::int64_t last = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t delta = in.VarU32();
      last += delta;
      if (delta == 0 || last > std::numeric_limits<std::int32_t>::max()) in.Fail();
      Check(name);
      if (!in.ok()) return;
      ViewPose& e = v.emplace_back();
      e.viewId = static_cast<std::int32_t>(last);
      (*this)(name, e.samples);
      if (!in.ok()) return;
    }
  }
  void operator()(const char* name, Value& v) {
    ReadValue(in, v, 1);
    Check(name);
  }
  void operator()(const char* name, ValueArray& v) {
    ReadArrayBody(in, v, 1);
    Check(name);
  }
  void operator()(const char* name, ValueMap& v) {
    ReadMapBody(in, v, 1);
    Check(name);
  }
  template <class E>
    requires std::is_enum_v<E>
  void operator()(const char* name, E& v) {
    const std::uint8_t b = in.U8();
    if (b > EnumLimit(E{})) in.Fail();
    v = static_cast<E>(b);
    Check(name);
  }
  template <class T>
  void operator()(const char* name, std::vector<T>& v) {
    std::uint32_t n = 0;
    if (!OpenVector(name, v, n)) return;
    for (std::uint32_t i = 0; i < n; ++i) {
      (*this)(name, v.emplace_back());
      if (!in.ok()) return;
    }
  }
  template <class T>
    requires(std::is_class_v<T> && requires(T& t, FieldReader& r) { T::Visit(t, r); })
  void operator()(const char*, T& v) {
    T::Visit(v, *this);
  }
};

}  // namespace detail

/// One frame: the message id byte, then the fields in declaration order.
template <class M>
void EncodeMessage(const M& message, ByteWriter& out) {
  out.Clear();
  out.U8(static_cast<std::uint8_t>(M::kId));
  detail::FieldWriter writer{out};
  M::Visit(message, writer);
}

template <class M>
std::vector<std::uint8_t> EncodeMessage(const M& message) {
  ByteWriter out;
  EncodeMessage(message, out);
  return std::move(out.bytes());
}

/// Decodes the message that follows the id byte, fully: trailing bytes are malformed too.
/// On failure `error` names the message and field ("CreateRoom.name").
template <class M>
bool DecodeBody(ByteReader& in, M& message, std::string& error, const char* messageName) {
  detail::FieldReader reader{in};
  M::Visit(message, reader);
  if (!in.ok()) {
    error = std::string(messageName) + "." + (reader.failedField ? reader.failedField : "?");
    return false;
  }
  if (!in.AtEnd()) {
    error = std::string(messageName) + ": trailing bytes";
    return false;
  }
  return true;
}

/// The outcome of decoding one frame.
struct DecodeResult {
  bool ok = false;
  MessageId id{};
  /// Empty when ok; otherwise what was wrong, without any field value.
  std::string error;
};

namespace detail {

const char* MessageName(MessageId id);

template <class H, class M, class... Rest>
bool DecodeAs(MessageId id, ByteReader& in, H& handler, DecodeResult& result) {
  if (id == M::kId) {
    M message;
    if (!DecodeBody(in, message, result.error, MessageName(id))) return true;
    result.ok = true;
    handler(std::move(message));
    return true;
  }
  if constexpr (sizeof...(Rest) > 0) {
    return DecodeAs<H, Rest...>(id, in, handler, result);
  } else {
    return false;
  }
}

template <class H, class... M>
void DecodeIn(MessageList<M...>, MessageId id, ByteReader& in, H& handler, DecodeResult& result) {
  if (!DecodeAs<H, M...>(id, in, handler, result)) {
    result.error = "unexpected message id " + std::to_string(static_cast<int>(id));
  }
}

}  // namespace detail

/// Decodes one frame as one of the messages of `List` and hands it to `handler(M&&)`; the
/// handler is not called for a malformed frame. Frames above kMaxFrameBytes are malformed.
template <class List, class H>
DecodeResult DecodeMessage(std::span<const std::uint8_t> frame, H& handler) {
  DecodeResult result;
  if (frame.empty()) {
    result.error = "empty frame";
    return result;
  }
  if (frame.size() > kMaxFrameBytes) {
    result.error = "frame of " + std::to_string(frame.size()) + " bytes is over the limit";
    return result;
  }
  ByteReader in(frame);
  result.id = static_cast<MessageId>(in.U8());
  detail::DecodeIn(List{}, result.id, in, handler, result);
  return result;
}

}  // namespace engine::net
