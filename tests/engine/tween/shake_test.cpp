/*
 * Shakes an object in a fresh, seeded world and judges the recorded path of its offsets. ShakePath
 * does the run for each test, so two calls with equal arguments can be compared frame by frame.
 * The tests check the bounds, the return to the start, the fade, the snapping and the dependence
 * on the seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/tween/tween_service.h"
#include "tests/engine/tween/tween_world.h"

using namespace engine;
using tween_test::MakeWorld;

namespace {

struct ShakeCase {
  Vec3 strength{0.8f, 0.5f, 0};
  int vibrato = 10;
  float randomness = 90;
  bool snapping = false;
  bool fadeOut = true;
};

// The child's local offsets from where it started, one per 0.01 s frame of a 1 s shake.
std::vector<Vec3> ShakePath(const ShakeCase& c, std::uint64_t seed, Vec3 start = {2.5f, -1.25f, 3}) {
  auto world = MakeWorld(0.01f, seed);
  GameObject& o = world->CreateObject("Shaken");
  o.SetLocalPosition(start);
  TweenService::Of(*world).Sequence().Append(
      Tween::ShakePosition(o, 1, c.strength, c.vibrato, c.randomness, c.snapping, c.fadeOut));
  std::vector<Vec3> path;
  // The shake takes 100 frames of 0.01 s; the ten after it make path.back() a sample from after
  // the end.
  for (int i = 0; i < 110; ++i) {
    world->Tick();
    path.push_back(o.LocalPosition() - start);
  }
  return path;
}

TEST(ShakePosition, EndsWhereItStartedWithinItsStrength) {
  const struct {
    const char* name;
    ShakeCase c;
  } cases[] = {
      {"fading", {}},
      {"steady", {.fadeOut = false}},
      {"wild turns", {.strength = {2, 1, 0.5f}, .vibrato = 25, .randomness = 180}},
      {"one shake", {.vibrato = 0}},
  };
  for (const auto& [name, c] : cases) {
    const auto path = ShakePath(c, 11);
    float largest = 0;
    for (const Vec3& p : path) {
      EXPECT_LE(std::abs(p.x), c.strength.x + 1e-5f) << name;
      EXPECT_LE(std::abs(p.y), c.strength.y + 1e-5f) << name;
      EXPECT_LE(std::abs(p.z), c.strength.z + 1e-5f) << name;
      largest = std::max(largest, p.Length());
    }
    EXPECT_EQ(path.back(), Vec3{}) << name << ": back exactly where it started";
    // With no vibrato the bounds and the return still hold, but movement is not demanded.
    if (c.vibrato > 1) {
      EXPECT_GT(largest, 0.1f) << name << ": it shook";
    }
  }
}

TEST(ShakePosition, FadesOutSnapsToWholeUnitsAndFollowsItsSeed) {
  const auto faded = ShakePath({.strength = {1, 1, 1}}, 3);
  // Index 80 is the frame at 0.81 s, with 0.19 of the shake left.
  for (std::size_t i = 80; i < faded.size(); ++i) {
    EXPECT_LE(std::abs(faded[i].x), 0.2f + 1e-5f) << "the last fifth moves at most a fifth, frame " << i;
    EXPECT_LE(std::abs(faded[i].y), 0.2f + 1e-5f) << "frame " << i;
  }

  const auto snapped = ShakePath({.strength = {3, 2, 0}, .snapping = true}, 5);
  // Zero is a whole number too, so without this a shake that never moved would pass.
  bool moved = false;
  for (const Vec3& p : snapped) {
    // The start, 2.5 and -1.25, is not whole, so it is the offset that snaps, not the position.
    EXPECT_EQ(p.x, std::trunc(p.x));
    EXPECT_EQ(p.y, std::trunc(p.y));
    moved = moved || p.x != 0 || p.y != 0;
  }
  EXPECT_TRUE(moved);

  EXPECT_EQ(ShakePath({}, 9), ShakePath({}, 9)) << "the same seed gives the same path";
  EXPECT_NE(ShakePath({}, 9), ShakePath({}, 10));
}

}  // namespace
