/*
 * Writes values to bytes and reads them back, then reads hand-made byte lists that break the
 * format. A reader reports failure in two ways that must agree: the result of ReadValue and its
 * own ok().
 */
#include "engine/net/value_codec.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine::net {
namespace {

Value RoundTrip(const Value& v) {
  ByteWriter out;
  WriteValue(out, v);
  ByteReader in(out.bytes());
  Value back;
  EXPECT_TRUE(ReadValue(in, back));
  // Leftover bytes would mean that the reader and writer disagree about a value's length, which
  // would shift whatever follows it in a message.
  EXPECT_TRUE(in.AtEnd());
  return back;
}

TEST(ValueCodec, EveryTypeRoundTrips) {
  const Value cases[] = {
      Value(),
      Value(true),
      Value(false),
      Value(std::int32_t{0}),
      Value(std::numeric_limits<std::int32_t>::min()),
      Value(std::numeric_limits<std::int32_t>::max()),
      Value(-1.5f),
      Value(1e300),
      Value(""),
      Value("伤害 #FFFFFF"),
      Value(Vec2{1.25f, -2}),
      Value(Vec3{1, 2, 3}),
      Value(ValueArray{Value("a"), Value(std::int32_t{7}), Value(ValueArray{})}),
      Value(ValueMap{{"hp", Value(10.0f)}, {"名字", Value("Tessaly")}, {"nested", Value(ValueMap{})}}),
  };
  for (const Value& v : cases) {
    EXPECT_EQ(RoundTrip(v), v) << v.TypeName();
    // Checks the kind separately from the value, so a number that came back as another numeric
    // type would be caught.
    EXPECT_STREQ(RoundTrip(v).TypeName(), v.TypeName());
  }
}

TEST(ValueCodec, SmallIntsAreShort) {
  ByteWriter out;
  WriteValue(out, Value(std::int32_t{-3}));
  // One tag byte and one byte for the number. Written as a plain 32-bit varint, -3 would need five
  // bytes on its own.
  EXPECT_EQ(out.bytes().size(), 2u);
}

// Untrusted bytes: each case must be refused without crashing or allocating wildly.
TEST(ValueCodec, MalformedInputIsRefused) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},                                  // nothing
      {99},                                // unknown tag
      {4, 0, 0},                           // short float
      {6, 5, 'a', 'b'},                    // text shorter than its length
      {6, 2, 0xC3, 0x28},                  // invalid UTF-8
      {3, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},   // varint beyond 32 bits
      {9, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},   // array count far beyond the input
      {10, 2, 1, 'k', 0, 1, 'k', 0},       // repeated map key
  };
  for (const auto& bytes : cases) {
    ByteReader in(bytes);
    Value v;
    EXPECT_FALSE(ReadValue(in, v)) << "case of " << bytes.size() << " bytes";
    // The reader stays failed, so code reading several fields in a row can test it afterwards.
    EXPECT_FALSE(in.ok());
  }
}

TEST(ValueCodec, NestingBeyondTheLimitIsRefused) {
  Value deep;
  // The loop runs kMaxValueDepth + 1 times, giving one array more than the limit allows.
  for (int i = 0; i <= kMaxValueDepth; ++i) deep = Value(ValueArray{deep});
  ByteWriter out;
  WriteValue(out, deep);
  ByteReader in(out.bytes());
  Value back;
  EXPECT_FALSE(ReadValue(in, back));
}

}  // namespace
}  // namespace engine::net
