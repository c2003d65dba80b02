#include "engine/render/follow_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera_impulse_source.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/main_camera.h"
#include "engine/render/render_service.h"

using namespace engine;
using namespace engine::render;

namespace {

// A drawing render service (on the headless backend, so nothing reaches a screen), a main
// camera, and a follow camera with an impulse source driving it toward a target at (10, 4).
struct FollowWorld : ::testing::Test {
  World world{WorldOptions{.logToStderr = false}};
  RenderService& render =
      world.AddService<RenderService>(std::make_unique<HeadlessRenderBackend>(), world.assets().root(), false);
  MainCamera& main = world.CreateObject("Main Camera").AddComponent<MainCamera>();
  GameObject& target = world.CreateObject("Target");
  GameObject& trace = world.CreateObject("Trace Camera");
  CameraImpulseSource& source = trace.AddComponent<CameraImpulseSource>();
  FollowCamera& follow = trace.AddComponent<FollowCamera>();

  void SetUp() override {
    world.MakeCurrent();
    target.SetPosition({10, 4, 0});
    follow.target = target.handle();
    follow.output = main.HandleAs<MainCamera>();
  }
  Vec2 Rendered() { return render.renderer().camera().position; }
};

TEST_F(FollowWorld, EasesTowardTheFramedPointAndHandsItsLensToTheMainCamera) {
  follow.damping = 0.3f;
  follow.framingOffset = {0, 2, -1};
  follow.orthographicSize = 7;
  world.Tick(15);  // 0.3 s
  const Vec3 at = trace.Position();
  EXPECT_NEAR(at.x, 9.9f, 0.01f) << "99 % of the way in `damping` seconds";
  EXPECT_NEAR(at.y, 5.94f, 0.01f);
  EXPECT_EQ(main.gameObject().Position(), at);
  EXPECT_EQ(main.orthographicSize, 7);
  EXPECT_EQ(Rendered(), at.xy());

  follow.damping = 0;
  world.Tick();
  EXPECT_EQ(trace.Position(), (Vec3{10, 6, -1})) << "no damping follows rigidly";
  world.Destroy(target);
  world.Tick(3);
  EXPECT_EQ(trace.Position(), (Vec3{10, 6, -1})) << "a target gone leaves the camera where it is";
}

TEST_F(FollowWorld, AnImpulseShakesOnlyTheRenderedViewAndThenRests) {
  follow.damping = 0;
  world.Tick();
  const Vec3 still = trace.Position();
  source.definition.shape = ImpulseShape::DecayingShake;
  source.definition.duration = 0.4f;
  source.defaultVelocity = {0.5f, 0, 0};
  source.GenerateImpulse(2);
  float largest = 0;
  for (int frame = 0; frame < 40; ++frame) {  // 0.4 s and its travel out to 100 units
    world.Tick();
    largest = std::max(largest, (Rendered() - still.xy()).Length());
    ASSERT_EQ(trace.Position(), still) << "frame " << frame;
    ASSERT_EQ(main.gameObject().Position(), still) << "frame " << frame;
  }
  EXPECT_GT(largest, 0.3f) << "the view shook";
  EXPECT_EQ(source.activeCount(), 0u);
  EXPECT_EQ(main.viewOffset, Vec2{});
  EXPECT_EQ(Rendered(), still.xy()) << "and came back to rest";
}

// Every predefined shape moves in its duration and rests at its end and outside it; the
// custom shape reads its curve, and an empty curve is no shake.
TEST(ImpulseShapes, MoveWithinTheirDurationAndRestAtTheEnds) {
  for (int shape = 0; shape < kImpulseShapeCount; ++shape) {
    SCOPED_TRACE(shape);
    ImpulseDefinition d;
    d.shape = static_cast<ImpulseShape>(shape);
    d.duration = 0.5f;
    if (d.shape == ImpulseShape::Custom) d.customCurve.keys = {{0, 0}, {0.5f, 1}, {1, 0}};
    float largest = 0;
    for (float age = 0.01f; age < 0.5f; age += 0.01f) largest = std::max(largest, ImpulseShapeValue(d, age).Length());
    EXPECT_GT(largest, 0.3f);
    EXPECT_NEAR(ImpulseShapeValue(d, 0.5f).Length(), 0, 1e-5f);
    EXPECT_EQ(ImpulseShapeValue(d, 0.6f), Vec2{});
    EXPECT_EQ(ImpulseShapeValue(d, -0.1f), Vec2{});
  }
  ImpulseDefinition custom;
  custom.shape = ImpulseShape::Custom;
  custom.duration = 1;
  custom.customCurve.keys = {{0, 0}, {0.5f, 1}, {1, 0}};
  EXPECT_FLOAT_EQ(ImpulseShapeValue(custom, 0.25f).x, 0.5f);
  custom.customCurve.keys.clear();
  EXPECT_EQ(ImpulseShapeValue(custom, 0.5f), Vec2{});
}

// A kick (full strength at its start) felt at distances from where it was raised: later by
// distance / speed, weaker with the dissipation rate, not at all past the dissipation distance.
TEST_F(FollowWorld, DistanceDelaysWeakensAndFinallyStopsAnImpulse) {
  follow.target = {};
  source.definition.shape = ImpulseShape::Kick;
  source.definition.duration = 1;
  source.definition.propagationSpeed = 10;
  source.definition.dissipationDistance = 20;
  source.defaultVelocity = {0, 1, 0};
  const Vec3 origin = trace.Position();
  source.GenerateImpulse(1);
  EXPECT_NEAR(source.SignalAt(origin).y, 1, 1e-6f);
  EXPECT_EQ(source.SignalAt(origin + Vec3{5, 0, 0}), Vec3{}) << "not there yet: 0.5 s away";
  world.Tick(25);  // 0.5 s: the kick reaches 5 units off at its start
  EXPECT_NEAR(source.SignalAt(origin + Vec3{5, 0, 0}).y, 0.75f, 1e-3f) << "rate 0.25: linear fall-off";
  EXPECT_EQ(source.SignalAt(origin + Vec3{20, 0, 0}), Vec3{});
  source.definition.propagation = ImpulsePropagation::Directional;
  source.GenerateImpulse(1);
  world.Tick();
  const Vec3 turned = source.SignalAt(origin + Vec3{0.001f, 0, 0});
  EXPECT_GT(turned.x, 0.9f) << "a directional impulse pushes away from where it was raised";
  source.definition.duration = 0;
  source.GenerateImpulse(1);
  EXPECT_EQ(source.activeCount(), 2u) << "an impulse without duration is none";
}

}  // namespace
