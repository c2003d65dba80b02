#include "game/combat/packed_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using game::PackedTextReader;
using game::PackedTextWriter;

// Each number reads back as it went, in as few bytes as its size allows, every byte ASCII.
TEST(PackedText, NumbersReadBackInTheirShortestAsciiForm) {
  const struct {
    std::int64_t whole;
    std::size_t bytes;
  } wholes[] = {{0, 1},    {31, 1},    {-32, 1}, {32, 2}, {-33, 2}, {2047, 2}, {-2048, 2}, {2048, 3},
                {1 << 17, 4}, {std::numeric_limits<std::int32_t>::max(), 6}, {std::numeric_limits<std::int32_t>::min(), 6}};
  const struct {
    std::uint64_t count;
    std::size_t bytes;
  } counts[] = {{0, 1}, {63, 1}, {64, 2}, {4095, 2}, {4096, 3}, {std::numeric_limits<std::uint32_t>::max(), 6}};
  PackedTextWriter w;
  for (const auto& c : wholes) {
    const std::size_t before = w.text().size();
    w.Whole(c.whole);
    EXPECT_EQ(w.text().size() - before, c.bytes) << c.whole;
  }
  for (const auto& c : counts) {
    const std::size_t before = w.text().size();
    w.Unsigned(c.count);
    EXPECT_EQ(w.text().size() - before, c.bytes) << c.count;
  }
  for (const char ch : w.text()) EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
  PackedTextReader r(w.text());
  for (const auto& c : wholes) {
    std::int32_t v = 0;
    ASSERT_TRUE(r.Whole(v));
    EXPECT_EQ(v, c.whole);
  }
  for (const auto& c : counts) {
    std::uint32_t v = 0;
    ASSERT_TRUE(r.Unsigned(v));
    EXPECT_EQ(v, c.count);
  }
  EXPECT_TRUE(r.AtEnd());
}

// A number cut short, past ASCII, past 32 bits or longer than six bytes fails, and the good
// number after it is not read either.
TEST(PackedText, BadNumbersFailAndStopTheReader) {
  PackedTextWriter past32;
  past32.Unsigned(std::uint64_t{1} << 32);
  PackedTextWriter pastInt;
  pastInt.Whole(std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1);
  const struct {
    std::string text;
    bool whole;
  } cases[] = {{"", true}, {"\xc3", true}, {past32.text(), false}, {pastInt.text(), true},
               {std::string(6, '\x7f'), false}};
  for (const auto& c : cases) {
    const std::string text = c.text + (c.text.empty() ? "\x40" : "\x01");
    PackedTextReader r(text);
    std::int32_t v = 0;
    std::uint32_t u = 0;
    EXPECT_FALSE(c.whole ? r.Whole(v) : r.Unsigned(u)) << c.text.size();
    EXPECT_FALSE(r.Unsigned(u)) << c.text.size();
  }
}

}  // namespace
