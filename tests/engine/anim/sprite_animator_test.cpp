/*
 * Drives a sprite animator and checks which frame reaches the sprite renderer on the same object.
 * Strip builds states whose frames are told apart by their width, so a test reads the frame shown
 * straight from the renderer. The fixture stops the animator's own clock; the tests then pick a
 * state with Play and move time with Advance, except the one that turns the speed back on to check
 * world ticks.
 */
#include <limits>

#include <gtest/gtest.h>

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;
using engine::anim::SpriteAnimation;
using engine::anim::SpriteAnimator;

namespace {

// Frame i is i + 1 wide, so a width of 3 means index 2. At 10 frames a second, a strip of 4 lasts
// 0.4 s.
SpriteAnimation Strip(std::string name, int frames, bool loop) {
  SpriteAnimation a{std::move(name), {}, 10, loop};
  for (int i = 0; i < frames; ++i) a.frames.push_back(render::Sprite{.size = {float(i + 1), 1}});
  return a;
}

struct SpriteAnimatorTest : ::testing::Test {
  World world{WorldOptions{.logToStderr = false}};
  render::SpriteRenderer* renderer = nullptr;
  SpriteAnimator* animator = nullptr;

  void SetUp() override {
    GameObject& o = world.CreateObject("Sprite");
    renderer = &o.AddComponent<render::SpriteRenderer>();
    animator = &o.AddComponent<SpriteAnimator>();
    animator->states = {Strip("Once", 4, false), Strip("Loop", 2, true)};
    // Advance takes its time as given, so a speed of 0 keeps ticks from moving the state without
    // weakening the calls made by hand.
    animator->speed = 0;  // advanced by hand
  }
};

TEST_F(SpriteAnimatorTest, PlaysNamedStatesAndCountsPassesInNormalizedTime) {
  EXPECT_FALSE(animator->Play("Missing"));
  EXPECT_EQ(animator->currentState(), nullptr);
  ASSERT_TRUE(animator->Play("Once"));
  EXPECT_EQ(animator->normalizedTime(), 0);
  EXPECT_EQ(renderer->sprite.size.x, 1);
  // 0.25 s at 10 frames a second is 2.5 frames: 2.5 / 4 gives 0.625, and index 2 is 3 wide.
  animator->Advance(0.25f);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.625f);
  EXPECT_EQ(renderer->sprite.size.x, 3);
  // 0.75 s in total is 7.5 frames, so normalized time runs on to 1.875 while the index stays at 3.
  animator->Advance(0.5f);
  EXPECT_GT(animator->normalizedTime(), 1);
  EXPECT_EQ(animator->frameIndex(), 3) << "a state that does not loop holds its last frame";

  ASSERT_TRUE(animator->Play("Loop"));
  EXPECT_EQ(animator->normalizedTime(), 0) << "a new state starts from its beginning";
  // 2.5 frames of a 2-frame loop is one pass and a quarter, which is back on index 0.
  animator->Advance(0.25f);
  EXPECT_EQ(animator->frameIndex(), 0);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.25f);
}

TEST_F(SpriteAnimatorTest, AdvancesWithGameTimeEachFrame) {
  animator->speed = 1;
  animator->Play("Once");
  world.Tick(7);  // about 0.13 s
  EXPECT_EQ(animator->frameIndex(), 1);
}

// The frame shown changes with the index, with the state at the same index, and reaches a
// renderer that came after the animator.
TEST_F(SpriteAnimatorTest, TheRendererFollowsEveryChangeOfFrame) {
  SpriteAnimation other = Strip("Other", 2, true);
  for (auto& frame : other.frames) frame.size.x *= 10;
  animator->states.push_back(other);
  ASSERT_TRUE(animator->Play("Loop"));
  const struct {
    const char* what;
    float advance;
    float size;
  } steps[] = {{"within the first frame", 0.05f, 1}, {"into the second", 0.1f, 2}, {"looped to the first", 0.1f, 1}};
  for (const auto& step : steps) {
    animator->Advance(step.advance);
    EXPECT_EQ(renderer->sprite.size.x, step.size) << step.what;
  }
  // The second argument is a share of the pass, not seconds: 0.1 of 2 frames is still index 0. The
  // index was 0 before too, so an animator that compared indices alone would keep the old sprite,
  // 1 wide.
  ASSERT_TRUE(animator->Play("Other", 0.1f));
  EXPECT_EQ(renderer->sprite.size.x, 10) << "another state at the same frame index";

  GameObject& late = world.CreateObject("Late");
  auto& lateAnimator = late.AddComponent<SpriteAnimator>();
  lateAnimator.states = animator->states;
  lateAnimator.speed = 0;
  ASSERT_TRUE(lateAnimator.Play("Other"));
  auto& lateRenderer = late.AddComponent<render::SpriteRenderer>();
  // A tenth of a frame does not change the index, so the sprite must be written for the sake of
  // the new renderer.
  lateAnimator.Advance(0.01f);
  EXPECT_EQ(lateRenderer.sprite.size.x, 10) << "a renderer added after the frame was shown";
}

}  // namespace

// An authored rate comes from a file: whatever it holds, the frame shown is one of the state's.
TEST_F(SpriteAnimatorTest, AnyFrameRateShowsAFrameOfTheState) {
  // After 2.5 s a rate of -10 works out at frame -25, and NaN, infinity and 2.5e30 have no int
  // value, so converting them unchecked would be undefined behaviour.
  const float rates[] = {0, -10, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f};
  for (const bool loop : {false, true}) {
    for (const float rate : rates) {
      SpriteAnimation state = Strip("Odd", 3, loop);
      state.frameRate = rate;
      animator->states = {state};
      ASSERT_TRUE(animator->Play("Odd"));
      animator->Advance(2.5f);
      const int index = animator->frameIndex();
      EXPECT_GE(index, 0) << rate << (loop ? " loop" : "");
      EXPECT_LT(index, 3) << rate << (loop ? " loop" : "");
    }
  }
}
