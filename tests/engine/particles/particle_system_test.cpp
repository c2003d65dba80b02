/*
 * Plays particle systems in a headless world with fixed ticks and checks particle counts,
 * positions and the stopped callback, then loading errors and drawn pixels. The fixture's Make
 * sets a system up on an inactive object and activates it, which starts the play, and Run turns
 * seconds into ticks. Most tests start from Counted, whose particles outlive the test and do not
 * move, so a count equals what was emitted. The drawing tests use a software renderer and read
 * single pixels of the captured frame.
 */
#include "engine/particles/particle_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/particles/particle_service.h"
#include "engine/render/main_camera.h"
#include "engine/render/render_service.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/core/temp_assets.h"

namespace engine::particles {
namespace {

std::filesystem::path SampleAssets() {
  // Without the variable the path is relative to the working directory, so the tests must then run
  // from the project root.
  const char* root = std::getenv("PROJECT_ROOT");
  return std::filesystem::path(root ? root : ".") / "tests/engine/particles/assets";
}

// Long-lived, motionless particles from a fixed seed, so that counts show emission alone.
ParticleSettings Counted() {
  ParticleSettings s;
  // Equal minimum and maximum leave nothing to chance. Ten seconds outlasts the longest run below,
  // 3 s, so no particle dies while being counted.
  s.startLifetime = {10, 10};
  s.startSpeed = {0, 0};
  s.rateOverTime = 0;
  s.duration = 5;
  s.seed = 42;
  return s;
}

// One cycle of 0.2 s, 50 a second, each particle living 0.1 s.
ParticleSettings ShortOnce() {
  // Gives 0.2 * 50 = 10 particles. The last is born near 0.2 s and dies near 0.3 s, which is when
  // the play is over.
  ParticleSettings s = Counted();
  s.loop = false;
  s.duration = 0.2f;
  s.rateOverTime = 50;
  s.startLifetime = {0.1f, 0.1f};
  return s;
}

// A headless World with the particle service, ticking 0.02 s of game time a frame.
class Particles : public ::testing::Test {
 protected:
  // The service is installed before any test makes a system in this world.
  void SetUp() override { ParticleService::Install(world); }

  // The system is set up while its object is inactive, so that its first enable plays it.
  ParticleSystem& Make(const ParticleSettings& settings) {
    GameObject& o = world.CreateObject("System");
    o.SetActive(false);
    ParticleSystem& system = o.AddComponent<ParticleSystem>();
    system.settings = settings;
    system.onStopped = [this] { ++stopped; };
    // Activation comes last: the play it starts must already see the settings and the callback.
    o.SetActive(true);
    return system;
  }
  // Adding a half rounds to the nearest tick. 0.06 s is 3 ticks, but the float division may land
  // just under 3, and plain truncation would then run 2.
  void Run(float seconds) { world.Tick(static_cast<int>(seconds / 0.02f + 0.5f)); }

  World world{WorldOptions{.assetsRoot = SampleAssets(), .logToStderr = false}};
  int stopped = 0;
};

TEST_F(Particles, CountsFollowRateBurstsDelayAndTheCap) {
  struct Case {
    const char* what;
    // Changes a fresh copy of Counted, so a case states just what differs from it.
    std::function<void(ParticleSettings&)> author;
    float seconds;
    int expected;
  };
  // A burst lists its time, count, number of repeats and interval. With {0, 30, 3, 0.1} it fires
  // at 0, 0.1 and 0.2 s, so two of them, 60 particles, are seen after 0.15 s and all 90 after 1 s.
  const Case cases[] = {
      {"50 a second for 1 s", [](ParticleSettings& s) { s.rateOverTime = 50; }, 1, 50},
      {"a burst of 30 three times, 0.1 s apart, seen after 0.15 s",
       [](ParticleSettings& s) { s.bursts = {{0, 30, 3, 0.1f}}; }, 0.15f, 60},
      {"the same bursts, all fired", [](ParticleSettings& s) { s.bursts = {{0, 30, 3, 0.1f}}; }, 1, 90},
      {"the cap drops what is beyond it",
       [](ParticleSettings& s) {
         // 1000 particles are due within the second. None dies to make room, so the count stays at
         // 100.
         s.rateOverTime = 1000;
         s.maxParticles = 100;
       },
       1, 100},
      {"nothing before the start delay",
       [](ParticleSettings& s) {
         // The delay uses up half of the second: 0.5 * 50 = 25.
         s.rateOverTime = 50;
         s.startDelay = 0.5f;
       },
       1, 25},
      {"a system that does not loop emits one cycle",
       [](ParticleSettings& s) {
         // 10 particles in the single cycle of 1 s, and the remaining 2 s add none.
         s.rateOverTime = 10;
         s.duration = 1;
         s.loop = false;
       },
       3, 10},
      {"a looping burst fires every cycle",
       [](ParticleSettings& s) {
         // Cycles start at 0, 0.5 and 1 s, so 1.1 s sees three bursts of 5.
         s.duration = 0.5f;
         s.bursts = {{0, 5, 1, 0.1f}};
       },
       1.1f, 15},
  };
  for (const Case& c : cases) {
    ParticleSettings s = Counted();
    c.author(s);
    ParticleSystem& system = Make(s);
    Run(c.seconds);
    EXPECT_EQ(system.particleCount(), c.expected) << c.what;
    // Removes the system before the next case, so that one system at a time lives in the shared
    // world.
    world.Destroy(system.gameObject());
  }
}

TEST_F(Particles, RunsOnGameTime) {
  ParticleSettings s = Counted();
  s.rateOverTime = 50;
  ParticleSystem& system = Make(s);
  Run(0.2f);
  const int before = system.particleCount();
  world.time().timeScale = 0;
  // 25 frames still run, but each advances game time by 0.
  Run(0.5f);
  EXPECT_EQ(system.particleCount(), before) << "a time scale of 0 freezes emission";
  world.time().timeScale = 1;
  Run(0.2f);
  // 0.2 s at 50 a second adds 10. The frozen half second is not made up for.
  EXPECT_EQ(system.particleCount(), before + 10);
}

TEST_F(Particles, StoppedCallbackRunsOncePerPlay) {
  ParticleSettings s = ShortOnce();
  ParticleSystem& system = Make(s);
  Run(0.2f);
  // Emission has just reached the end of its cycle, but particles born in the last 0.1 s are
  // alive, so the play is not over.
  EXPECT_TRUE(system.isPlaying());
  EXPECT_EQ(stopped, 0) << "not while particles remain";
  Run(0.2f);
  EXPECT_FALSE(system.isPlaying());
  EXPECT_EQ(system.particleCount(), 0);
  EXPECT_EQ(stopped, 1);
  // Further ticks on a finished system must not report the stop again.
  Run(0.5f);
  EXPECT_EQ(stopped, 1);
  system.Play();
  Run(0.5f);
  EXPECT_EQ(stopped, 2) << "a second play ends with a second call";

  // Stop lets the particles run out first; Stop with clear ends the play at once.
  system.settings.loop = true;
  // With looping on, the play cannot end by itself, so the calls counted from here on come from
  // Stop.
  system.Play();
  Run(0.06f);
  system.Stop();
  // Stop ends isPlaying at once, while the callback waits for the last particle. The two do not
  // change together here.
  EXPECT_FALSE(system.isPlaying());
  EXPECT_GT(system.particleCount(), 0);
  EXPECT_EQ(stopped, 2);
  Run(0.2f);
  EXPECT_EQ(stopped, 3);
  EXPECT_EQ(system.particleCount(), 0) << "nothing is emitted after Stop";
  system.Play();
  Run(0.06f);
  system.Stop(true);
  EXPECT_EQ(system.particleCount(), 0);
  // No tick runs between Stop(true) and this check, so the callback is called inside Stop.
  EXPECT_EQ(stopped, 4);
  system.Stop();
  EXPECT_EQ(stopped, 4) << "stopping a stopped system is no new stop";

  // Emit works on a stopped system and, being no play, ends without a call.
  system.Emit(5);
  // Emit adds its particles immediately, without waiting for a tick.
  EXPECT_EQ(system.particleCount(), 5);
  Run(0.2f);
  EXPECT_EQ(system.particleCount(), 0);
  EXPECT_EQ(stopped, 4);
}

TEST_F(Particles, DeactivationIsSilentAndTheNextEnableIsAFreshPlay) {
  // As a pooled effect uses it: the stopped callback returns the object to its pool, and the
  // pool deactivates it. Returned while playing, it must not be returned a second time.
  ParticleSettings s = ShortOnce();
  ParticleSystem& system = Make(s);
  GameObject& object = system.gameObject();
  int pushed = 0;
  // Replaces the counter set by Make. It is assigned after Make because it captures object, and no
  // tick has run yet, so no stop can have been missed.
  system.onStopped = [&] {
    ++pushed;
    // Switches the object off from within its own callback, so the system must cope with being
    // disabled at that point.
    object.SetActive(false);
  };
  Run(0.1f);
  ASSERT_GT(system.particleCount(), 0);
  object.SetActive(false);
  // Disabling removes the particles and ends the play at once, without the callback. The full
  // second that follows shows that the call is not merely late.
  EXPECT_EQ(system.particleCount(), 0);
  EXPECT_FALSE(system.isPlaying());
  Run(1);
  EXPECT_EQ(pushed, 0);

  object.SetActive(true);
  EXPECT_TRUE(system.isPlaying());
  Run(0.1f);
  // 0.1 s at 50 a second gives 5, with nothing left over from the interrupted play.
  EXPECT_EQ(system.particleCount(), 5) << "the new play starts from its first cycle";
  // Runs well past the end of the play near 0.3 s, so the callback has run once and has switched
  // the object off.
  Run(0.5f);
  EXPECT_EQ(pushed, 1);
  EXPECT_FALSE(object.activeSelf());
}

TEST_F(Particles, LocalParticlesTravelWithTheirObjectAndWorldParticlesStay) {
  for (const SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
    const bool local = space == SimulationSpace::Local;
    ParticleSettings s = Counted();
    s.simulationSpace = space;
    // Keeps the system from emitting by itself, so the particle from Emit is the one at index 0.
    s.playOnEnable = false;
    s.shape.kind = ParticleShapeKind::Edge;  // straight up from the origin
    // An edge of no length is a single point, which fixes the starting position exactly.
    s.shape.length = 0;
    s.startSpeed = {1, 1};
    ParticleSystem& system = Make(s);
    GameObject& object = system.gameObject();
    system.Emit(1);
    Run(0.2f);
    const Vec2 risen = system.ParticlePosition(0);
    // Ten ticks at speed 1 give a rise of 0.2, the same in both spaces while the object is at the
    // origin and not turned.
    EXPECT_NEAR(risen.x, 0, 1e-5f);
    EXPECT_NEAR(risen.y, 0.2f, 1e-4f);

    // The object moves after the particle is in flight, which is what separates the two spaces: a
    // local particle is carried along to x = 5 - 0.4 = 4.6.
    object.SetPosition({5, 0, 0});
    object.SetRotation(90);
    Run(0.2f);
    const Vec2 at = system.ParticlePosition(0);
    // Local: 0.4 along the object's up, which now points to -x. World: 0.4 up from where it began.
    EXPECT_NEAR(at.x, local ? 4.6f : 0.0f, 1e-4f) << (local ? "local" : "world");
    EXPECT_NEAR(at.y, local ? 0.0f : 0.4f, 1e-4f) << (local ? "local" : "world");

    // Gravity pulls down in the world, whichever way the object is turned.
    system.Clear();
    // Changed settings apply to particles emitted afterwards. Without a starting speed, gravity
    // alone moves the new one.
    system.settings.startSpeed = {0, 0};
    system.settings.gravityScale = 1;
    system.Emit(1);
    // Measured from the birth position, because the object now stands at x = 5.
    const Vec2 start = system.ParticlePosition(0);
    Run(0.2f);
    const Vec2 fell = system.ParticlePosition(0) - start;
    // The object is still turned by 90 degrees, so gravity applied along its own axes would show
    // up in x.
    EXPECT_NEAR(fell.x, 0, 1e-4f);
    EXPECT_LT(fell.y, -0.1f);
    world.Destroy(object);
  }
}

TEST_F(Particles, ShapesPlaceAndAimNewParticles) {
  struct Case {
    const char* what;
    ParticleShape shape;
    // Checks a particle born at `at` moving along the unit vector `way`.
    std::function<bool(Vec2 at, Vec2 way)> holds;
  };
  // For a unit vector, y is the cosine of its angle from straight up. Leaning by at most 30
  // degrees thus means y of at least about 0.866, less a small tolerance.
  const float cone = std::cos(30 * kDegToRad) - 1e-4f;
  const Case cases[] = {
      {"point: from the origin, any way", {.kind = ParticleShapeKind::Point},
       [](Vec2 at, Vec2) { return at.Length() < 1e-5f; }},
      {"disc: inside the radius, outwards",
       {.kind = ParticleShapeKind::Circle, .radius = 2},
       [](Vec2 at, Vec2 way) { return at.Length() <= 2 + 1e-4f && Vec2::Dot(at, way) >= -1e-4f; }},
      {"rim of a quarter: on the radius, in the first quadrant",
       {.kind = ParticleShapeKind::Circle, .radius = 2, .arc = 90, .edgeOnly = true},
       [](Vec2 at, Vec2) { return std::abs(at.Length() - 2) < 1e-4f && at.x >= -1e-4f && at.y >= -1e-4f; }},
      {"cone: across the base, leaning out by at most the angle",
       {.kind = ParticleShapeKind::Cone, .radius = 1, .angle = 30},
       [cone](Vec2 at, Vec2 way) {
         // The last condition has each particle lean towards the side it was born on: position and
         // direction in x may not have opposite signs.
         return std::abs(at.y) < 1e-5f && std::abs(at.x) <= 1 + 1e-5f && way.y >= cone && at.x * way.x >= -1e-6f;
       }},
      {"box: inside, straight up",
       {.kind = ParticleShapeKind::Box, .boxSize = {2, 1}},
       [](Vec2 at, Vec2 way) {
         // The box is centred on the origin, so its size of 2 by 1 gives limits of 1 and 0.5.
         return std::abs(at.x) <= 1 && std::abs(at.y) <= 0.5f && way.y > 1 - 1e-4f;
       }},
      {"edge turned a quarter: along y, towards -x",
       {.kind = ParticleShapeKind::Edge, .length = 4, .rotation = 90},
       [](Vec2 at, Vec2 way) {
         // Turning by 90 degrees maps x to y and up to -x, so a length of 4 spans -2 to 2 along y.
         return std::abs(at.x) < 1e-5f && std::abs(at.y) <= 2 + 1e-5f && way.x < -1 + 1e-4f;
       }},
  };
  for (const Case& c : cases) {
    ParticleSettings s = Counted();
    s.playOnEnable = false;
    s.shape = c.shape;
    s.startSpeed = {1, 1};
    ParticleSystem& system = Make(s);
    system.Emit(100);
    std::vector<Vec2> born;
    // Birth positions are read before any tick, while the particles have not moved.
    for (int i = 0; i < system.particleCount(); ++i) born.push_back(system.ParticlePosition(i));
    Run(0.02f);
    ASSERT_EQ(system.particleCount(), 100);
    for (int i = 0; i < 100; ++i) {
      // Position change over one tick gives the velocity. Pairing by index works because no
      // particle dies in that tick, which would let the others change places. The speed is 1, so
      // the result must also have length 1.
      const Vec2 way = (system.ParticlePosition(i) - born[i]) / 0.02f;
      ASSERT_NEAR(way.Length(), 1, 1e-3f) << c.what;
      // ASSERT ends the test at the first misplaced particle instead of printing up to 100
      // failures.
      ASSERT_TRUE(c.holds(born[i], way)) << c.what << ": born at " << born[i].x << ", " << born[i].y
                                         << " going " << way.x << ", " << way.y;
    }
    world.Destroy(system.gameObject());
  }
}

TEST(ParticleCurves, KeysInterpolateAndHoldTheirEnds) {
  // Keys hold a time and a size. At 0.35, halfway from 0.2 to 0.5, the size is halfway from 0.5 to
  // 1, so 0.75. At 0.75 it is halfway from 1 to 0.2, so 0.6. Times outside the keys take the
  // nearest end.
  const std::vector<ParticleSizeKey> size = {{0.2f, 0.5f}, {0.5f, 1}, {1, 0.2f}};
  const struct {
    float t;
    float expected;
  } cases[] = {{-1, 0.5f}, {0, 0.5f}, {0.2f, 0.5f}, {0.35f, 0.75f}, {0.5f, 1}, {0.75f, 0.6f}, {1, 0.2f}, {2, 0.2f}};
  for (const auto& c : cases) EXPECT_NEAR(EvaluateSize(size, c.t), c.expected, 1e-5f) << "at " << c.t;
  // Without keys the size factor is 1, which leaves particles at their full size.
  EXPECT_EQ(EvaluateSize({}, 0.5f), 1);

  const std::vector<ParticleColorKey> colour = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}};
  // A quarter of the way, red falls to 0.75, blue rises to 0.25 and alpha falls to 0.75, so alpha
  // is interpolated like the other channels.
  const Color mid = EvaluateColor(colour, 0.25f);
  EXPECT_NEAR(mid.r, 0.75f, 1e-5f);
  EXPECT_NEAR(mid.b, 0.25f, 1e-5f);
  EXPECT_NEAR(mid.a, 0.75f, 1e-5f);
  EXPECT_EQ(EvaluateColor({}, 0.5f), Color{});
}

TEST(ParticleLoading, RefusesBadSettingsNamingFileAndField) {
  struct Case {
    const char* settings;
    // Path of the refused field below "settings", with list entries counted from 0.
    const char* field;
  };
  const Case cases[] = {
      {R"({"startLifetime": {"min": 0, "max": 1}})", "startLifetime.min"},
      {R"({"startLifetime": {"min": -1, "max": -1}})", "startLifetime.min"},
      {R"({"rateOverTime": -1})", "rateOverTime"},
      {R"({"bursts": [{"time": 0, "count": -5}]})", "bursts[0].count"},
      {R"({"maxParticles": 10001})", "maxParticles"},
      {R"({"colorOverLifetime": [{"time": 0.5}, {"time": 0.2}]})", "colorOverLifetime[1].time"},
      {R"({"sizeOverLifetime": [{"time": 1.5, "size": 1}]})", "sizeOverLifetime[0].time"},
      {R"({"sizeOverLifetime": [{"time": -0.1, "size": 1}]})", "sizeOverLifetime[0].time"},
  };
  for (const Case& c : cases) {
    testing_support::TempAssets assets;
    // Splices the case's settings into a minimal template, and the text after them closes the
    // brackets opened here.
    assets.Write("Particle/Bad.json", std::string(R"({"name": "Bad", "components": [{"type": "ParticleSystem",
        "fields": {"settings": )") + c.settings + "}}]}");
    World world{WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
    ParticleService::Install(world);
    try {
      world.Instantiate("Particle/Bad");
      // Reached when loading did not throw. Without it, accepted bad settings would pass
      // unnoticed.
      ADD_FAILURE() << c.settings << " was accepted";
    } catch (const AssetError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Bad.json"), std::string::npos) << message;
      // Searches for the path instead of comparing it whole, since the component's own position
      // may come before it.
      EXPECT_NE(e.fieldPath().find(std::string("settings.") + c.field), std::string::npos) << message;
    }
  }
  // The limit itself is allowed.
  testing_support::TempAssets assets;
  assets.Write("Particle/Full.json", R"({"name": "Full", "components": [{"type": "ParticleSystem",
      "fields": {"settings": {"maxParticles": 10000}}}]})");
  World world{WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
  ParticleService::Install(world);
  EXPECT_EQ(world.Instantiate("Particle/Full").Get<ParticleSystem>().settings.maxParticles, 10000);
}

TEST_F(Particles, SampleTemplatePlaysItsBurstOnce) {
  GameObject& burst = world.Instantiate("Particle/Burst");
  auto& system = burst.Get<ParticleSystem>();
  // Set after Instantiate, which is early enough because the burst has not been ticked yet.
  system.onStopped = [this] { ++stopped; };
  world.Tick();
  // The whole burst is out after the first tick, and the second that follows is longer than its
  // particles live.
  EXPECT_EQ(system.particleCount(), 24);
  Run(1);
  EXPECT_EQ(system.particleCount(), 0);
  EXPECT_EQ(stopped, 1);
}

// The sample burst drawn between a large red box below it and a small blue box above it, in a
// 160 x 120 software frame (20 pixels a unit). The objects are made in another order than they
// sort in, so only the sorting puts the burst in the middle.
TEST(ParticleDrawing, BurstSortsBetweenTwoSprites) {
  // Must be set before the backend is created: SDL reads the driver name when its video part
  // starts, and the dummy driver needs no display.
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  render::WindowOptions options;
  options.display = {160, 120, false, 0};
  options.software = true;
  std::string error;
  auto backend = render::SdlRenderBackend::Create(options, error);
  ASSERT_TRUE(backend) << error;
  World world{WorldOptions{.assetsRoot = SampleAssets(), .logToStderr = false}};
  auto& service = world.AddService<render::RenderService>(std::move(backend), world.assets().root(), false);
  service.renderer().clearColor = {0, 0, 0, 255};
  // Asks the service to keep the drawn frame, which lastFrame() below reads from.
  service.CaptureFrames();
  ParticleService::Install(world);
  world.CreateObject("Main Camera").AddComponent<render::MainCamera>().orthographicSize = 3;
  auto box = [&](const char* name, Vec2 size, engine::Color color, int order) {
    auto& r = world.CreateObject(name).AddComponent<render::SpriteRenderer>();
    r.sprite.size = size;
    r.sprite.color = color;
    r.orderInLayer = order;
  };
  box("Above", {0.5f, 0.5f}, {0, 0, 1, 1}, 2);
  world.Instantiate("Particle/Burst");  // order 1, squares of about 1.6 units
  box("Below", {4, 4}, {1, 0, 0, 1}, 0);
  world.Tick();

  auto at = [&](Vec2 p) {
    // Turns a world position into a pixel of the frame, so the checks can be written in world
    // units.
    const Vec2 t = service.renderer().camera().WorldToTargetPoint(p);
    return service.renderer().lastFrame().At(static_cast<int>(t.x), static_cast<int>(t.y));
  };
  const render::Color centre = at({0, 0});
  // The small box reaches 0.25 from the centre, so this point lies outside it but within the
  // burst. The next one lies outside the burst and still inside the red box, which reaches 2.
  const render::Color burst = at({0.5f, 0.4f});
  const render::Color edge = at({1.5f, 1.5f});
  EXPECT_EQ(centre.b, 255) << "the small box on top";
  EXPECT_GT(burst.g, 200) << "the burst over the red box";
  EXPECT_LT(burst.r, 120);
  EXPECT_EQ(edge.r, 255) << "the red box outside the burst";
  EXPECT_EQ(edge.g, 0);
}

// Particles change colour every frame: a batch tints one white shape per size and angle instead
// of making a texture for every colour (thousands a frame, on the software renderer).
TEST(ParticleDrawing, ABatchTintsOneShapeTexture) {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  render::WindowOptions options;
  options.display = {200, 20, false, 0};
  options.software = true;
  std::string error;
  auto backend = render::SdlRenderBackend::Create(options, error);
  ASSERT_TRUE(backend) << error;
  render::Renderer renderer(std::move(backend), std::filesystem::temp_directory_path());
  renderer.clearColor = {0, 0, 0, 255};
  renderer.camera().orthographicSize = 0.5f;  // 20 pixels a unit, x from -5 to 5
  renderer.SetCapture(true);
  renderer.BeginFrame();
  render::Sprite square;
  square.size = {0.5f, 0.5f};
  std::vector<render::SpriteDrawParams> copies(10);
  // Copies stand one unit apart and are half a unit wide, so they do not overlap. Red rises from 0
  // to 225 while blue falls from 250 to 25, giving ten different colours.
  for (int i = 0; i < 10; ++i) {
    copies[i].position = {-4.5f + static_cast<float>(i), 0};
    copies[i].color = {static_cast<std::uint8_t>(25 * i), 0, static_cast<std::uint8_t>(250 - 25 * i), 255};
  }
  renderer.DrawSpriteBatch(square, copies);
  renderer.EndFrame(0.016f);
  // Ten colours but one size and angle, so a single shape is stored.
  EXPECT_EQ(renderer.textures().shapeCount(), 1u);
  // Both ends and one from the middle: copy 3 is at x = -1.5 with red 75 and blue 175. An exact
  // match shows that the tint is applied per copy to a white shape.
  for (int i : {0, 3, 9}) {
    const Vec2 t = renderer.camera().WorldToTargetPoint(copies[i].position);
    const render::Color shown = renderer.lastFrame().At(static_cast<int>(t.x), static_cast<int>(t.y));
    EXPECT_EQ(shown, copies[i].color) << "copy " << i;
  }
}

}  // namespace
}  // namespace engine::particles
