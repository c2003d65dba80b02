// Counts heap allocations on this thread while `counting` is set, to show that a sequence
// rebuilt every frame allocates nothing once its storage is warm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_service.h"
#include "tests/engine/tween/tween_world.h"

// The replacements below pair malloc with free themselves; the compiler only sees the
// default operator names and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;

void* Allocate(std::size_t size) {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace engine;

TEST(TweenAllocation, ASequenceRebuiltEveryFrameAllocatesNothingOnceWarm) {
  auto world = tween_test::MakeWorld(0.02f);
  auto& tweens = TweenService::Of(*world);
  GameObject& bar = world->CreateObject("Bar");
  auto& sprite = bar.AddComponent<render::SpriteRenderer>();
  float fill = 0, target = 1;
  TweenHandle seq;
  long warm = -1;
  for (int frame = 0; frame < 20; ++frame) {
    if (frame == 5) {
      allocations = 0;
      counting = true;
    }
    // A trailing fill, a scale and a material float, each restarted from where it is.
    seq.Kill();
    seq = tweens.Sequence()
              .Append(Tween::Float([&fill] { return fill; }, [&fill](float v) { fill = v; }, target, 1))
              .Join(Tween::LocalScale(bar, {1.2f, 1.2f, 1}, 0.5f))
              .Join(Tween::MaterialFloat(sprite, "_a", 0, 0.5f).SetEase(Ease::Linear))
              .KeepAfterComplete()
              .OwnedBy(bar);
    world->time().deltaTime = 0.02f;
    tweens.Update();
    if (frame == 19) warm = allocations;
  }
  counting = false;
  EXPECT_EQ(warm, 0);
  EXPECT_GT(fill, 0.2f) << "the rebuilt tween closes part of the gap every frame";
}

}  // namespace
