/*
 * Tests small engine helpers that need no common fixture: GUID text, the seeded random generator,
 * the user data folder, log listeners, the cutting of UTF-8 text and rotation by zero degrees. The
 * includes for the later groups stand right above the tests that use them.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/guid.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"

using namespace engine;

TEST(Guid, VersionFourLowerCaseAndUnique) {
  Random r(42);
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string g = NewGuid(r);
    ASSERT_TRUE(IsGuid(g)) << g;
    // Index 14 opens the third group and holds the version; index 19 opens the fourth and holds
    // the variant, which is 8, 9, a or b.
    EXPECT_EQ(g[14], '4');
    EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos);
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 200u);
  // The first text has upper case letters, the second is one digit short at the end.
  EXPECT_FALSE(IsGuid("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
  EXPECT_FALSE(IsGuid("6f9619ff-8b86-d011-b42d-00c04fc964f"));
}

TEST(RandomGen, RangesStayInBoundsAndSeedRepeats) {
  Random a(7), b(7);
  bool sawMin = false;
  for (int i = 0; i < 10000; ++i) {
    int v = a.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    // The integer range leaves out its upper bound, so v runs from -3 to 3, and 10000 draws must
    // hit the lower end.
    sawMin |= v == -3;
    float f = a.Range(2.0f, 5.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 5.0f);
    Vec2 d = a.InsideUnitCircleDirection();
    ASSERT_NEAR(d.Length(), 1.0f, 1e-5);
  }
  EXPECT_TRUE(sawMin);
  EXPECT_EQ(a.Range(5, 5), 5);
  for (int i = 0; i < 10; ++i) b.Range(-3, 4), b.Range(2.0f, 5.0f), b.InsideUnitCircleDirection();
  Random c(7), d(8);
  EXPECT_EQ(c.NextUInt(), Random(7).NextUInt());
  EXPECT_NE(Random(7).NextUInt(), d.NextUInt());
}

TEST(Paths, OverrideThenXdgThenHome) {
  EXPECT_EQ(UserDataFolder("/tmp/x"), std::filesystem::path("/tmp/x"));
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(UserDataFolder(), std::filesystem::path("/data/home/wrenfield"));
  // A relative XDG_DATA_HOME is ignored, and the folder falls back to .local/share under HOME.
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(UserDataFolder(), std::filesystem::path("/home/u/.local/share/wrenfield"));
}

#include "engine/core/world.h"

TEST(Log, ListenersGetKindMessageAndTraceForProblems) {
  World world(WorldOptions{.logToStderr = false});
  std::vector<std::tuple<std::string, LogType, bool>> got;
  int id = world.log().AddListener([&](std::string_view m, LogType t, std::string_view trace) {
    got.emplace_back(std::string(m), t, !trace.empty());
    // If this reached the listener, it would call itself without end and got would hold more than
    // two entries.
    LogInfo("a listener that logs does not recurse");
  });
  LogInfo("plain {}", 1);
  LogError("broken {}", "thing");
  world.log().RemoveListener(id);
  LogWarning("unheard");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_tuple(std::string("plain 1"), LogType::Log, false));
  EXPECT_EQ(std::get<0>(got[1]), "broken thing");
  EXPECT_EQ(std::get<1>(got[1]), LogType::Error);
  EXPECT_TRUE(std::get<2>(got[1]));
}

#include "engine/core/utf8_cut.h"

TEST(Utf8Cut, NeverSplitsACharacter) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  };
  // The limit counts bytes: 6 holds exactly two 3-byte characters, 4 has room for only one.
  const Case cases[] = {
      {"abcdef", 4, "abcd"},
      {"abc", 8, "abc"},
      {"士兵甲", 4, "士"},   // 3-byte characters: byte 4 is inside the second
      {"士兵甲", 6, "士兵"},
      {"a😀", 3, "a"},      // a 4-byte character is dropped whole
      {"😀", 0, ""},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    CutUtf8(s, c.max);
    EXPECT_EQ(s, c.expected) << c.text << " to " << c.max;
  }
}

#include <bit>
#include <cmath>
#include <limits>

#include "engine/core/math.h"

TEST(RotateUnturned, GivesTheFloatsOfTheFullRotation) {
  const float inf = std::numeric_limits<float>::infinity();
  const engine::Vec2 cases[] = {{1.5f, -2.25f}, {-0.0f, 3}, {-0.0f, -3}, {0.0f, -0.0f}, {-0.0f, -0.0f}, {inf, 1}, {2, -inf}};
  // -0.0 equals 0.0, but its sine is -0.0, which can change the sign of a zero in the result.
  for (const float degrees : {0.0f, -0.0f}) {
    const float c = std::cos(degrees * engine::kDegToRad), s = std::sin(degrees * engine::kDegToRad);
    for (const engine::Vec2 v : cases) {
      // Infinity times zero is NaN: {inf, 1} gives y = inf * 0 + 1, so returning v unchanged would
      // be wrong here.
      const engine::Vec2 want{v.x * c - v.y * s, v.x * s + v.y * c};
      const engine::Vec2 got = engine::Rotate(v, degrees);
      for (const auto& [g, w] : {std::pair{got.x, want.x}, std::pair{got.y, want.y}}) {
        // NaN is matched as a kind, since its bits may vary; the rest is compared bit by bit
        // because == cannot tell -0 from 0.
        if (std::isnan(w)) EXPECT_TRUE(std::isnan(g)) << v.x << "," << v.y;
        else EXPECT_EQ(std::bit_cast<std::uint32_t>(g), std::bit_cast<std::uint32_t>(w)) << v.x << "," << v.y << " at " << degrees;
      }
    }
  }
}
