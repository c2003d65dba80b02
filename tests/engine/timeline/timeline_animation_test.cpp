/*
 * Checks that an animation track drives whichever animator is bound to it, and that the binding
 * can change during playback. The world advances 0.25 s a tick, and the track sets the state and
 * frame from the clip's local time. The animators' own speed is 0, so a frame that changes must
 * come from the timeline.
 */
#include <gtest/gtest.h>

#include "engine/anim/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/timeline/timeline_fixture.h"

using namespace engine;
using engine::anim::SpriteAnimation;
using engine::anim::SpriteAnimator;
using engine::timeline::TimelinePlayer;
using timeline_test::TimelineWorld;

namespace {

// Creates an object with an idle state and an eight-frame run state that lasts 2 s at 4 frames a
// second and does not loop.
SpriteAnimator& Animator(World& world, const std::string& name) {
  GameObject& o = world.CreateObject(name);
  o.AddComponent<render::SpriteRenderer>();
  auto& animator = o.AddComponent<SpriteAnimator>();
  SpriteAnimation idle{"Idle", {render::Sprite{}}, 4, true};
  SpriteAnimation run{"Run", {}, 4, false};
  for (int i = 0; i < 8; ++i) run.frames.push_back(render::Sprite{.size = {float(i + 1), 1}});
  animator.states = {idle, run};
  animator.defaultState = "Idle";
  animator.Play("Idle");
  animator.speed = 0;  // only the timeline moves it
  return animator;
}

TEST(TimelineAnimationTrack, ShowsTheStateAtTheClipsTimeOnWhicheverAnimatorIsBound) {
  TimelineWorld w;
  SpriteAnimator& first = Animator(w.world, "First");
  SpriteAnimator& second = Animator(w.world, "Second");
  TimelinePlayer& player = w.Player(R"({"tracks": [{"name": "Body", "type": "Animation", "clips": [
      {"kind": "Animation", "start": 0, "duration": 2, "state": "Run", "speed": 2}]}]})");
  ASSERT_EQ(player.Outputs().at(0).binding, engine::timeline::BindingKind::Animator);

  player.Play();
  w.world.Tick();
  EXPECT_TRUE(first.IsInState("Idle")) << "an unbound track is inert";

  // Output 0 is the "Body" track. Binding takes place while the player runs, and the next tick
  // applies it.
  player.SetBinding(0, first.HandleAs<SpriteAnimator>());
  w.world.Tick();  // local 0.5 s, state time 1 s at 4 frames a second
  EXPECT_TRUE(first.IsInState("Run"));
  EXPECT_EQ(first.frameIndex(), 4);

  player.SetBinding(0, second.HandleAs<SpriteAnimator>());
  w.world.Tick();  // local 0.75 s, state time 1.5 s
  EXPECT_EQ(first.frameIndex(), 4) << "the old animator is left where it was";
  EXPECT_TRUE(second.IsInState("Run"));
  // State time 1.5 s at 4 frames a second is frame 6. The second animator goes straight there,
  // since the frame follows the clip's time and not the moment of binding.
  EXPECT_EQ(second.frameIndex(), 6);
}

}  // namespace
