/*
 * Feeds ParseJson texts at and just past its limits on nesting and length, and broken ones, and
 * checks both acceptance and the exact error.
 */
#include "engine/core/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Alternates objects and arrays around `inner`: Nested(2) gives {"k": [1]}. The closing loop runs
// backwards so the brackets pair up.
std::string Nested(std::size_t levels, std::string_view inner = "1") {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += i % 2 ? "[" : "{\"k\": ";
  text += inner;
  for (std::size_t i = levels; i-- > 0;) text += i % 2 ? "]" : "}";
  return text;
}

TEST(JsonReader, BoundsNestingAndSize) {
  struct Case {
    std::string text;
    engine::JsonLimits limits;
    const char* error;  // empty: accepted
  };
  // Empty braces take the default limits. In the last case the two quotes push the text past the
  // byte limit.
  const Case cases[] = {
      {Nested(64), {}, ""},
      {Nested(65), {}, "nested deeper than 64 levels"},
      {Nested(100000), {}, "nested deeper than 64 levels"},
      {std::string(100000, '['), {}, "nested deeper than 64 levels"},
      // Brackets inside texts, escaped quotes included, are not levels.
      {Nested(64, R"("[[[{{{\"[[[")"), {}, ""},
      {"{\"a\": 1", {}, "not valid JSON"},
      {"", {}, "not valid JSON"},
      {std::string(100, ' ') + "1", engine::kPeerJsonLimits, ""},
      {"\"" + std::string(engine::kMaxPeerJsonBytes, 'x') + "\"", engine::kPeerJsonLimits, "longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto json = engine::ParseJson(c.text, error, c.limits);
    EXPECT_EQ(json.has_value(), *c.error == '\0') << c.text.substr(0, 80);
    // The error text is compared only for refused input.
    if (*c.error) {
      EXPECT_EQ(error, c.error) << c.text.substr(0, 80);
    }
  }
}

}  // namespace
