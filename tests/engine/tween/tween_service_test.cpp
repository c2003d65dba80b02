/*
 * Drives tween sequences with fixed frame lengths and compares the values they write with numbers
 * worked out by hand. A test gets the world's TweenService, builds a sequence through the handle
 * it returns, ticks the world and then reads plain floats or object fields. The handle is also the
 * way to pause, resume, kill or query a sequence. Together the tests fix when start and end values
 * are taken, how steps are ordered, and what ends a sequence: completion, a kill, its owner or an
 * exception.
 */
#include "engine/tween/tween_service.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/text_label.h"
#include "tests/engine/tween/tween_world.h"

using namespace engine;
using tween_test::MakeWorld;

namespace {

// A float field tweened through a getter and a setter.
Tween FloatOf(float& field, float to, float duration) {
  // The field is captured by reference, so it must outlive the sequence. The start value is read
  // through the getter when the tween first runs, not here.
  return Tween::Float([&field] { return field; }, [&field](float v) { field = v; }, to, duration);
}

// The title card: a band, a title and a subtitle move and fade in over `duration`, hold for
// `wait`, and move and fade out over `duration`. Each out tween starts where its in tween ended.
TEST(TweenSequence, TitleCardAtFixedTicks) {
  auto world = MakeWorld(0.05f);
  struct {
    float bandHeight = 20, bandAlpha = 0, titleY = 300, titleAlpha = 0, subY = 230;
  } card;
  int completed = 0;
  const float duration = 0.5f, wait = 1;
  TweenHandle seq = TweenService::Of(*world).Sequence();
  // Append starts a step where those before it end, and Join starts one together with the last
  // appended step. That puts the way in at 0 to 0.5 s, the hold at 0.5 to 1.5 s and the way out at
  // 1.5 to 2 s, so the phases change at ticks 10 and 30 and end at 40.
  seq.Append(FloatOf(card.bandHeight, 160, duration))
      .Join(FloatOf(card.bandAlpha, 0.5f, duration).SetEase(Ease::Linear))
      .Join(FloatOf(card.titleY, 330, duration))
      .Join(FloatOf(card.titleAlpha, 1, duration).SetEase(Ease::Linear))
      .Join(FloatOf(card.subY, 260, duration))
      .AppendInterval(wait)
      .Append(FloatOf(card.bandHeight, 20, duration))
      .Join(FloatOf(card.bandAlpha, 0, duration).SetEase(Ease::Linear))
      .Join(FloatOf(card.titleY, 360, duration))
      .Join(FloatOf(card.titleAlpha, 0, duration).SetEase(Ease::Linear))
      .Join(FloatOf(card.subY, 290, duration))
      .OnComplete([&] { ++completed; });

  // Half way out the band has gone 0.75 of the way from 160 to 20: 160 - 105 = 55. The alphas are
  // linear and read half.
  const struct {
    int ticks;  // since the start, 0.05 s each
    float bandHeight, bandAlpha, titleY, titleAlpha, subY;
  } samples[] = {
      {5, 125, 0.25f, 322.5f, 0.5f, 252.5f},   // half way in: out-quad at 0.5 is 0.75
      {10, 160, 0.5f, 330, 1, 260},            // in
      {25, 160, 0.5f, 330, 1, 260},            // holding
      {35, 55, 0.25f, 352.5f, 0.5f, 282.5f},   // half way out, from where the in ended
      {40, 20, 0, 360, 0, 290},                // done
  };
  int ticked = 0;
  for (const auto& s : samples) {
    world->Tick(s.ticks - ticked);
    ticked = s.ticks;
    EXPECT_NEAR(card.bandHeight, s.bandHeight, 1e-3f) << "tick " << s.ticks;
    EXPECT_NEAR(card.bandAlpha, s.bandAlpha, 1e-4f) << "tick " << s.ticks;
    EXPECT_NEAR(card.titleY, s.titleY, 1e-3f) << "tick " << s.ticks;
    EXPECT_NEAR(card.titleAlpha, s.titleAlpha, 1e-4f) << "tick " << s.ticks;
    EXPECT_NEAR(card.subY, s.subY, 1e-3f) << "tick " << s.ticks;
    EXPECT_EQ(completed, s.ticks == 40 ? 1 : 0) << "tick " << s.ticks;
  }
  EXPECT_FALSE(seq.isActive()) << "not kept: released when complete";
}

// The damage number: set to (6, 4, 1), it pops through four scales, then rises 1.5 and moves
// 10 back while its label fades, and goes away after 2.35 s.
TEST(TweenSequence, DamageNumberPopAtFixedTicks) {
  auto world = MakeWorld(0.025f);
  GameObject& number = world->CreateObject("Damage");
  auto& label = world->CreateObject("Text", &number).AddComponent<render::TextLabel>();
  label.color = {1, 0.2f, 0.2f, 1};
  number.SetPosition({2, 3, 0});
  number.transform().localScale = {6, 4, 1};
  int completed = 0;
  TweenHandle seq = TweenService::Of(*world).Sequence();
  // The first four steps end at 0.2, 0.225, 0.25 and 0.35 s, which are ticks 8, 9, 10 and 14. The
  // three joined tweens start with the last scale at 0.35 s and run for 2 s, so they, not that
  // 0.075 s scale, set the end at 2.35 s, tick 94.
  seq.Append(Tween::LocalScale(number, {1, 1, 0}, 0.2f))
      .Append(Tween::LocalScale(number, {0.6f, 1.4f, 0}, 0.025f))
      .AppendInterval(0.025f)
      .Append(Tween::LocalScale(number, {1.2f, 0.9f, 0}, 0.1f).SetEase(Ease::InOutQuad))
      .Append(Tween::LocalScale(number, {1, 1, 0}, 0.075f).SetEase(Ease::InOutQuad))
      .Join(Tween::WorldYBy(number, 1.5f, 2).SetEase(Ease::InOutQuad))
      .Join(Tween::WorldZBy(number, -10, 2))
      .Join(Tween::LabelColor(label, {1, 0.2f, 0.2f, 0}, 2).SetEase(Ease::InOutQuad))
      .KeepAfterComplete()
      .OnComplete([&] { ++completed; });

  // The rise is in-out quad and reads 0.5 at half time, giving 3 + 0.75; the z tween has the
  // default out-quad and reads 0.75, giving -7.5.
  const struct {
    int ticks;  // 0.025 s each
    Vec3 scale;
    float y, z, alpha;
  } samples[] = {
      {4, {2.25f, 1.75f, 0.25f}, 3, 0, 1},     // half the first scale, out-quad
      {9, {0.6f, 1.4f, 0}, 3, 0, 1},           // the squash
      {10, {0.6f, 1.4f, 0}, 3, 0, 1},          // the pause
      {14, {1.2f, 0.9f, 0}, 3, 0, 1},          // the stretch; the rise starts here
      {54, {1, 1, 0}, 3.75f, -7.5f, 0.5f},     // half the rise
      {94, {1, 1, 0}, 4.5f, -10, 0},           // 2.35 s: done
  };
  int ticked = 0;
  for (const auto& s : samples) {
    world->Tick(s.ticks - ticked);
    ticked = s.ticks;
    const Vec3 scale = number.transform().localScale;
    EXPECT_NEAR(scale.x, s.scale.x, 1e-3f) << "tick " << s.ticks;
    EXPECT_NEAR(scale.y, s.scale.y, 1e-3f) << "tick " << s.ticks;
    EXPECT_NEAR(scale.z, s.scale.z, 1e-3f) << "tick " << s.ticks;
    EXPECT_NEAR(number.Position().y, s.y, 1e-3f) << "tick " << s.ticks;
    EXPECT_NEAR(number.Position().z, s.z, 1e-3f) << "tick " << s.ticks;
    EXPECT_NEAR(label.color.a, s.alpha, 1e-3f) << "tick " << s.ticks;
    EXPECT_EQ(completed, s.ticks == 94 ? 1 : 0) << "tick " << s.ticks;
  }
  EXPECT_FLOAT_EQ(label.color.r, 1) << "only the alpha moves";
  EXPECT_TRUE(seq.isActive()) << "kept after completion";
  EXPECT_FALSE(seq.isPlaying());
  world->Tick(10);
  EXPECT_EQ(completed, 1);
  seq.Kill();
  EXPECT_FALSE(seq.isActive());
}

TEST(TweenSequence, WorldRiseKeepsTheEndTakenWhenBuilt) {
  auto world = MakeWorld(0.05f);
  GameObject& o = world->CreateObject("Rise");
  TweenHandle seq = TweenService::Of(*world).Sequence();
  // The end is fixed at 0 + 1.5 when the tween is made, while the start is read when the rise
  // begins, by then 10. After 20 frames, 1 s, the rise is half done: 10 - 8.5 / 2 = 5.75.
  seq.AppendInterval(0.5f).Append(Tween::WorldYBy(o, 1.5f, 1).SetEase(Ease::Linear));
  world->Tick(2);
  o.SetPosition({0, 10, 0});  // moved before the rise starts
  world->Tick(18);
  EXPECT_FLOAT_EQ(o.Position().y, 5.75f) << "half way from where it was to the end";
  world->Tick(10);
  EXPECT_FLOAT_EQ(o.Position().y, 1.5f);
}

// Endless strips: both slide 750 units in 5 s and jump back to their start places each pass.
TEST(TweenSequence, StripsLoopFromTheFirstPassesStart) {
  auto world = MakeWorld(0.25f);
  GameObject& left = world->CreateObject("Slide Left");
  GameObject& right = world->CreateObject("Slide Right");
  left.SetLocalPosition({-512, 375, 0});
  right.SetLocalPosition({512, -375, 0});
  TweenHandle seq = TweenService::Of(*world).Sequence();
  // A pass takes 20 ticks of 37.5 units. The start places read in the first pass are kept for
  // later ones; reading them anew would find both strips already at their ends and leave them
  // still.
  seq.Append(Tween::LocalPosition(left, {-512, -375, 0}, 5).SetEase(Ease::Linear))
      .Join(Tween::LocalPosition(right, {512, 375, 0}, 5).SetEase(Ease::Linear))
      .Loops(-1)
      .KeepAfterComplete();
  const struct {
    int ticks;  // 0.25 s each
    float leftY;
  } samples[] = {{5, 187.5f}, {10, 0}, {19, -337.5f}, {20, 375}, {25, 187.5f}, {210, 0}};
  int ticked = 0;
  for (const auto& s : samples) {
    world->Tick(s.ticks - ticked);
    ticked = s.ticks;
    EXPECT_NEAR(left.LocalPosition().y, s.leftY, 1e-2f) << "tick " << s.ticks;
    EXPECT_NEAR(right.LocalPosition().y, -s.leftY, 1e-2f) << "tick " << s.ticks;
    EXPECT_FLOAT_EQ(left.LocalPosition().x, -512);
  }
  EXPECT_TRUE(seq.isPlaying());
}

TEST(TweenSequence, StartValuesAreReadWhenATweenFirstRunsUnlessGiven) {
  auto world = MakeWorld(0.1f);
  const struct {
    const char* name;
    bool from;       // the second tween starts From(0)
    bool relative;   // the second tween's end is +20 of its start
    float atHalf;    // the value half way through the second tween
    float atEnd;
  } cases[] = {
      {"continues", false, false, 15, 20},
      {"from", true, false, 10, 20},
      {"relative", false, true, 20, 30},
  };
  for (const auto& c : cases) {
    float value = 0;
    Tween second = FloatOf(value, 20, 1).SetEase(Ease::Linear);
    if (c.from) second.From(0.0f);
    if (c.relative) second.Relative();
    TweenService::Of(*world).Sequence().Append(FloatOf(value, 10, 1).SetEase(Ease::Linear)).Append(std::move(second));
    world->Tick(5);
    // The first tween computes from its own start and overwrites the 100 in the next frame, so the
    // second finds 10 when it begins. Going from 10 to 20 reads 15 half way, From(0) reads 10, and
    // the relative end, 10 + 20, reads 20.
    value = 100;  // overwritten: the first tween still runs
    world->Tick(10);
    EXPECT_NEAR(value, c.atHalf, 1e-3f) << c.name;
    world->Tick(5);
    EXPECT_NEAR(value, c.atEnd, 1e-3f) << c.name;
  }
}

// Steps run by their time, not by the order of the calls: the inserted tween is added last but
// acts at 0.1 s. The third frame reaches 0.3 s, where three steps share one moment and keep their
// order, so the callbacks see 1, then 7.
TEST(TweenSequence, ZeroDurationSetsItsEndAtItsSlotAndCallbacksRunInOrder) {
  auto world = MakeWorld(0.1f);
  float value = 0;
  std::vector<float> seen;
  TweenService::Of(*world)
      .Sequence()
      .AppendInterval(0.3f)
      .AppendCallback([&] { seen.push_back(value); })
      .Append(FloatOf(value, 7, 0))
      .AppendCallback([&] { seen.push_back(value); })
      .Insert(0.1f, FloatOf(value, 1, 0));
  world->Tick(2);
  EXPECT_EQ(value, 1);
  world->Tick(1);
  EXPECT_EQ(seen, (std::vector<float>{1, 7}));
}

TEST(TweenSequence, KillInsideItsOwnCallbackStopsItAndOnCompleteCanStartAnother) {
  auto world = MakeWorld(0.1f);
  auto& tweens = TweenService::Of(*world);
  float value = 0;
  int completed = 0;
  TweenHandle seq = tweens.Sequence();
  // The sequence is killed while its own step runs, so the zero-length tween due at the same
  // moment must not write 5.
  seq.AppendCallback([&] { seq.Kill(); })
      .Append(FloatOf(value, 5, 0))
      .OnComplete([&] { ++completed; });
  world->Tick(3);
  EXPECT_FALSE(seq.isActive());
  EXPECT_EQ(value, 0) << "nothing after the kill runs";
  EXPECT_EQ(completed, 0);

  // A chain: each completion replaces the handle with a new sequence, three times.
  int passes = 0;
  // A std::function rather than auto, so that the lambda can call on itself by name; it must
  // outlive the sequences that use it. The targets are 0, then 10, then 20, each two frames long,
  // and the third completion makes no new sequence.
  std::function<void()> next = [&] {
    if (++passes == 3) return;
    seq = tweens.Sequence().Append(FloatOf(value, float(passes * 10), 0.2f)).OnComplete(next);
  };
  seq = tweens.Sequence().Append(FloatOf(value, 0, 0.2f)).OnComplete(next);
  world->Tick(2);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(value, 0) << "a sequence made in a completion starts the next frame";
  world->Tick(2);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(value, 10);
  world->Tick(3);
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(value, 20);
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST(TweenSequence, KillWithCompletionJumpsToTheEndAndPauseHolds) {
  auto world = MakeWorld(0.1f);
  float value = 0;
  int completed = 0;
  TweenHandle seq = TweenService::Of(*world).Sequence();
  // The callback adds to the value instead of setting it, so 5 shows both that it ran after the
  // tween's 4 and that it ran once.
  seq.Append(FloatOf(value, 4, 1)).AppendCallback([&] { value += 1; }).OnComplete([&] { ++completed; });
  world->Tick(2);
  seq.Pause();
  const float held = value;
  world->Tick(5);
  EXPECT_EQ(value, held);
  EXPECT_TRUE(seq.isActive());
  EXPECT_FALSE(seq.isPlaying());
  seq.Play();
  seq.Kill(true);
  EXPECT_EQ(value, 5) << "the end value, then the callback";
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(seq.isActive());
  // The first kill released the sequence, so the handle is stale and must not complete it again.
  seq.Kill(true);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(TweenHandle().isActive());
}

// Frames are 0.1 s. Game time gains 0.2 s, then nothing for four frames, then 6 x 0.05 s, which
// makes 0.5 s. Real time ignores the scale and stands at 0.6 s after the frozen frames, past the
// 0.5 s of its call.
TEST(TweenSequence, TimeScaleZeroFreezesGameTimeButNotRealTime) {
  auto world = MakeWorld(0.1f);
  auto& tweens = TweenService::Of(*world);
  float game = 0, real = 0;
  int gameCalls = 0, realCalls = 0;
  tweens.Sequence().Append(FloatOf(game, 1, 1).SetEase(Ease::Linear));
  tweens.Sequence().Append(FloatOf(real, 1, 1).SetEase(Ease::Linear)).SetTimeMode(TimeMode::Real);
  tweens.CallAfter(0.5f, [&] { ++gameCalls; });
  tweens.CallAfter(0.5f, [&] { ++realCalls; }, TimeMode::Real);
  world->Tick(2);
  world->time().timeScale = 0;
  world->Tick(4);
  EXPECT_NEAR(game, 0.2f, 1e-4f);
  EXPECT_NEAR(real, 0.6f, 1e-4f);
  EXPECT_EQ(gameCalls, 0);
  EXPECT_EQ(realCalls, 1);
  world->time().timeScale = 0.5f;
  world->Tick(6);
  EXPECT_NEAR(game, 0.5f, 1e-4f);
  EXPECT_EQ(gameCalls, 1);
}

// An owned sequence dies with its owner, and without its completion; parking kills it only when
// asked. A tween on a destroyed target writes nothing and lets its sequence finish.
TEST(TweenSequence, OwnersKillTheirSequencesAndDeadTargetsAreNotWritten) {
  const struct {
    const char* name;
    bool destroy;         // destroyed, else parked (deactivated)
    bool alsoWhenParked;
    bool killed;
  } cases[] = {
      {"destroyed", true, false, true},
      {"parked", false, false, false},
      {"parked, owned also then", false, true, true},
  };
  for (const auto& c : cases) {
    auto world = MakeWorld(0.1f);
    GameObject& owner = world->CreateObject("Owner");
    owner.transform().localScale = {0, 0, 0};  // hidden, still tweened
    int completed = 0;
    TweenHandle seq = TweenService::Of(*world).Sequence();
    // KeepAfterComplete is what lets isActive tell a killed sequence from a finished one; without
    // it both would read inactive.
    seq.Append(Tween::LocalPosition(owner, {1, 0, 0}, 1))
        .OnComplete([&] { ++completed; })
        .KeepAfterComplete()
        .OwnedBy(owner, c.alsoWhenParked);
    world->Tick(2);
    EXPECT_GT(owner.LocalPosition().x, 0) << c.name;
    if (c.destroy)
      world->Destroy(owner);
    else
      owner.SetActive(false);
    world->Tick(12);
    EXPECT_EQ(seq.isActive(), !c.killed) << c.name;
    EXPECT_EQ(completed, c.killed ? 0 : 1) << c.name;
  }

  auto world = MakeWorld(0.1f);
  GameObject& target = world->CreateObject("Target");
  int completed = 0;
  TweenService::Of(*world).Sequence().Append(Tween::LocalPosition(target, {1, 0, 0}, 1)).OnComplete([&] { ++completed; });
  world->Tick(2);
  world->Destroy(target);
  world->Tick(12);
  EXPECT_EQ(completed, 1);
}

TEST(TweenSequence, ACallbackThatThrowsKillsOnlyItsSequence) {
  auto world = MakeWorld(0.1f);
  auto& tweens = TweenService::Of(*world);
  float value = 0;
  TweenHandle bad = tweens.Sequence();
  bad.AppendCallback([] { throw std::runtime_error("boom"); }).Append(FloatOf(value, 9, 0));
  // Kept after completion, so isActive shows that it was not killed along with bad; the six frames
  // pass its 0.5 s.
  TweenHandle good = tweens.Sequence().Append(FloatOf(value, 1, 0.5f)).KeepAfterComplete();
  world->Tick(6);
  EXPECT_FALSE(bad.isActive());
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(good.isActive());
}

TEST(TweenSequence, StepsAddedAfterTheStartAreRefused) {
  auto world = MakeWorld(0.1f);
  float value = 0;
  TweenHandle seq = TweenService::Of(*world).Sequence();
  seq.Append(FloatOf(value, 1, 1)).KeepAfterComplete();
  world->Tick();
  // The first frame has started the sequence and closed it for new steps, so this call must change
  // nothing and not throw. Had the tween been taken, value would end at 50; the 20 frames below
  // are enough for both.
  seq.Append(FloatOf(value, 50, 0.1f));
  world->Tick(20);
  EXPECT_EQ(value, 1);
}

}  // namespace
