/*
 * Runs sprite animators on small state machines written as JSON into a temporary asset folder, and
 * checks which state they reach. Tests set parameters by name, then move time either through world
 * ticks or by calling Advance directly, and read back the state, its normalized time and any
 * logged warnings. Normalized time is the time played divided by the state's length, so expected
 * values follow from the frame counts and rates in the JSON. The last two tests turn to loading:
 * the project's own controllers have to load, and faulty ones have to name the file and field at
 * fault.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animator_controllers.h"
#include "engine/anim/parameter_ref.h"
#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/asset_error.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/core/temp_assets.h"

using namespace engine;
using engine::anim::SpriteAnimator;

namespace {

// Frames at 10 per second: "Once" lasts 0.4 s, the others 0.2 s.
const char* kMachine = R"({
  "parameters": [
    {"name": "b", "type": "Bool"},
    {"name": "f", "type": "Float"},
    {"name": "i", "type": "Int", "defaultInt": 1},
    {"name": "t", "type": "Trigger"},
    {"name": "hurt", "type": "Bool"},
    {"name": "Action Speed", "type": "Float", "defaultFloat": 1}
  ],
  "states": [
    {"name": "Idle", "frameRate": 10, "loop": true, "frames": [{}, {}]},
    {"name": "BoolOn", "frameRate": 10, "loop": true, "frames": [{}, {}]},
    {"name": "FloatHigh", "frameRate": 10, "loop": true, "frames": [{}, {}]},
    {"name": "FloatLow", "frameRate": 10, "loop": true, "frames": [{}, {}]},
    {"name": "IntThree", "frameRate": 10, "loop": true, "frames": [{}, {}]},
    {"name": "IntNotOne", "frameRate": 10, "loop": true, "frames": [{}, {}]},
    {"name": "Triggered", "frameRate": 10, "frames": [{}, {}, {}, {}]},
    {"name": "Once", "frameRate": 10, "frames": [{}, {}, {}, {}], "speedParameter": "Action Speed"},
    {"name": "Hurt", "frameRate": 10, "loop": true, "frames": [{}, {}]}
  ],
  "defaultState": "Idle",
  "transitions": [
    {"to": "Hurt", "conditions": [{"parameter": "hurt", "mode": "If"}]},
    {"from": "Hurt", "to": "Idle", "conditions": [{"parameter": "hurt", "mode": "IfNot"}]},
    {"from": "Idle", "to": "BoolOn", "conditions": [{"parameter": "b", "mode": "If"}]},
    {"from": "Idle", "to": "FloatHigh", "conditions": [{"parameter": "f", "mode": "Greater", "threshold": 0.5}]},
    {"from": "Idle", "to": "FloatLow", "conditions": [{"parameter": "f", "mode": "Less", "threshold": -0.5}]},
    {"from": "Idle", "to": "IntThree", "conditions": [{"parameter": "i", "mode": "Equals", "threshold": 3}]},
    {"from": "Idle", "to": "IntNotOne", "conditions": [{"parameter": "i", "mode": "NotEqual", "threshold": 1},
                                                       {"parameter": "i", "mode": "Less", "threshold": 3}]},
    {"from": "Idle", "to": "Triggered", "conditions": [{"parameter": "t", "mode": "If"}]},
    {"from": "Triggered", "to": "Idle", "exitTime": 1},
    {"from": "BoolOn", "to": "Once", "exitTime": 0.5, "conditions": [{"parameter": "b", "mode": "IfNot"}]},
    {"from": "Once", "to": "Idle", "exitTime": 0.75}
  ]
})";

// A second controller for the swap: "b" and "f" as before, "i" now a bool.
const char* kOther = R"({
  "parameters": [
    {"name": "b", "type": "Bool"},
    {"name": "f", "type": "Float", "defaultFloat": 9},
    {"name": "i", "type": "Bool", "defaultBool": true},
    {"name": "new", "type": "Int", "defaultInt": 7}
  ],
  "states": [{"name": "Rest", "frameRate": 10, "frames": [{}]}],
  "defaultState": "Rest"
})";

// Gives each test its own asset folder and world, with one animator already running the Machine
// controller. Its object is called "Walker", a name that the expected warning texts contain.
struct AnimatorControllerTest : ::testing::Test {
  // Declared ahead of the world, so the files are removed only after the world is destroyed.
  testing_support::TempAssets assets;
  std::unique_ptr<World> world;
  // Points at a component of an object in the world, so it is valid only while that object exists.
  SpriteAnimator* animator = nullptr;
  std::vector<std::string> warnings;

  void SetUp() override {
    assets.Write("Animation/Machine.json", kMachine);
    assets.Write("Animation/Other.json", kOther);
    world = std::make_unique<World>(WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
    // Plain log lines are skipped, which lets tests compare the complete list and so also prove
    // that nothing else was reported.
    world->log().AddListener([this](std::string_view line, LogType type, std::string_view) {
      if (type != LogType::Log) warnings.emplace_back(line);
    });
    GameObject& o = world->CreateObject("Walker");
    o.AddComponent<render::SpriteRenderer>();
    animator = &o.AddComponent<SpriteAnimator>();
    // A fatal failure here keeps the test body from running with an animator that has no
    // controller.
    ASSERT_TRUE(animator->SetController("Animation/Machine"));
  }

  std::string State() const { return animator->currentState() ? animator->currentState()->name : "none"; }
};

TEST_F(AnimatorControllerTest, TheFirstTransitionThatHoldsFiresAfterOneFrame) {
  struct Case {
    const char* what;
    std::function<void(SpriteAnimator&)> set;
    const char* state;
  };
  // The two conditions on IntNotOne must both hold: 2 is unequal to 1 and below 3, so it passes,
  // while 4 meets the first but not the second and stays in Idle. Greater is strict, so 0.5
  // against a threshold of 0.5 does not fire.
  const Case cases[] = {
      {"nothing set", [](SpriteAnimator&) {}, "Idle"},
      {"bool set", [](SpriteAnimator& a) { a.SetBool("b", true); }, "BoolOn"},
      {"float above", [](SpriteAnimator& a) { a.SetFloat("f", 0.6f); }, "FloatHigh"},
      {"float at the threshold", [](SpriteAnimator& a) { a.SetFloat("f", 0.5f); }, "Idle"},
      {"float below", [](SpriteAnimator& a) { a.SetFloat("f", -0.6f); }, "FloatLow"},
      {"int equal", [](SpriteAnimator& a) { a.SetInt("i", 3); }, "IntThree"},
      {"int unequal and less", [](SpriteAnimator& a) { a.SetInt("i", 2); }, "IntNotOne"},
      {"int unequal, not less", [](SpriteAnimator& a) { a.SetInt("i", 4); }, "Idle"},
      {"trigger", [](SpriteAnimator& a) { a.SetTrigger("t"); }, "Triggered"},
      {"bool and float: the earlier wins",
       [](SpriteAnimator& a) {
         // The float is set first on purpose: the order of the transitions in the JSON decides,
         // not the order in which parameters were set.
         a.SetFloat("f", 0.6f);
         a.SetBool("b", true);
       },
       "BoolOn"},
      {"any state before the state's own", [](SpriteAnimator& a) {
         // Idle's own transition to BoolOn holds too, yet the one without a "from" is taken.
         a.SetBool("b", true);
         a.SetBool("hurt", true);
       },
       "Hurt"},
  };
  for (const Case& c : cases) {
    // Each case gets a new object, so parameters set by one cannot influence the next. It has no
    // renderer, which shows that the state machine runs without one.
    auto& fresh = world->CreateObject(c.what).AddComponent<SpriteAnimator>();
    ASSERT_TRUE(fresh.SetController("Animation/Machine"));
    c.set(fresh);
    // A single tick has to be enough for the transition to fire.
    world->Tick(1);
    EXPECT_TRUE(fresh.IsInState(c.state)) << c.what << ": in " << fresh.currentState()->name;
  }
}

TEST_F(AnimatorControllerTest, AnExitTimeHoldsTheTransitionUntilTheStateHasPlayedThatFar) {
  animator->speed = 0;  // advanced by hand
  ASSERT_TRUE(animator->Play("Once"));
  // Advance takes its seconds as given, whatever speed says: 0.2 s of the 0.4 s state is 0.5,
  // short of the exit time 0.75.
  animator->Advance(0.2f);  // normalized 0.5
  EXPECT_EQ(State(), "Once");
  // The total is now 0.31 s, or 0.775 of the state.
  animator->Advance(0.11f);  // past 0.75
  EXPECT_EQ(State(), "Idle");

  // With a condition too, both must hold: the time alone does not fire it.
  ASSERT_TRUE(animator->Play("BoolOn"));
  // The transition to Once needs b to be false, which is its default, so b is raised before any
  // time passes.
  animator->SetBool("b", true);
  // 0.15 s of 0.2 s is 0.75, already past the exit time 0.5, so only the condition holds the state
  // back.
  animator->Advance(0.15f);
  EXPECT_EQ(State(), "BoolOn");
  animator->SetBool("b", false);
  // With b lowered, the next small step fires the transition. The time played beyond the exit
  // point is not carried into Once.
  animator->Advance(0.01f);
  EXPECT_EQ(State(), "Once");
  EXPECT_EQ(animator->normalizedTime(), 0) << "the new state starts from its beginning";
}

TEST_F(AnimatorControllerTest, ATriggerWaitsUntilATransitionConsumesItOnce) {
  animator->speed = 0;
  ASSERT_TRUE(animator->Play("BoolOn"));
  animator->SetTrigger("t");
  // This step plays only 0.05 of BoolOn, below the exit time of its one outgoing transition, so
  // the state cannot change for another reason.
  animator->Advance(0.01f);
  EXPECT_TRUE(animator->GetBool("t")) << "no transition from here reads it: it stays set";
  ASSERT_TRUE(animator->Play("Idle"));
  // Idle has a transition that reads the trigger, and taking it clears the trigger in the same
  // step.
  animator->Advance(0.01f);
  EXPECT_EQ(State(), "Triggered");
  EXPECT_FALSE(animator->GetBool("t"));
  // The full 0.4 s brings Triggered to its exit time of 1.
  animator->Advance(0.4f);
  EXPECT_EQ(State(), "Idle");
  animator->Advance(0.01f);
  EXPECT_EQ(State(), "Idle") << "a consumed trigger fires nothing more";

  // A trigger reset before the next step leaves no trace, so Idle does not react.
  animator->SetTrigger("t");
  animator->ResetTrigger("t");
  animator->Advance(0.01f);
  EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorControllerTest, AnyStateLeavesEveryStateButNeverRestartsItsTarget) {
  animator->speed = 0;
  // The three starting points differ in kind: the default state, another looping state and one
  // that plays once with a speed parameter.
  for (const char* from : {"Idle", "FloatHigh", "Once"}) {
    ASSERT_TRUE(animator->Play(from));
    animator->SetBool("hurt", true);
    animator->Advance(0.01f);
    EXPECT_EQ(State(), "Hurt") << from;
    // Hurt was entered at time 0 in the previous step, so 0.05 s of its 0.2 s gives 0.25. A
    // restart would put it back to 0.
    animator->Advance(0.05f);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.25f) << "held true, the condition must not restart Hurt";
    animator->SetBool("hurt", false);
  }
}

TEST_F(AnimatorControllerTest, ASpeedParameterScalesTheAdvance) {
  ASSERT_TRUE(animator->Play("Once"));
  // Five ticks play a quarter of the 0.4 s state, which stays below the exit time 0.75, so the
  // state is still Once when it is measured.
  world->Tick(5);  // 0.1 s
  const float full = animator->normalizedTime();
  EXPECT_NEAR(full, 0.25f, 1e-4f);
  // Playing the current state again starts it over. Without that, the second measurement would be
  // 0.25 + 0.125 and not 0.125.
  ASSERT_TRUE(animator->Play("Once"));
  animator->SetFloat("Action Speed", 0.5f);
  world->Tick(5);
  EXPECT_NEAR(animator->normalizedTime(), full / 2, 1e-4f);
  // "Action Speed" is still 0.5 here. Idle does not name it, so 0.1 s of 0.2 s gives 0.5, where a
  // scaled advance would give 0.25.
  ASSERT_TRUE(animator->Play("Idle"));
  world->Tick(5);
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f) << "a state without the parameter keeps its pace";
}

TEST_F(AnimatorControllerTest, SwappingControllersKeepsParametersOfTheSameNameAndType) {
  animator->SetBool("b", true);
  // The new controller has a default of 9 for f, so reading 0.25 after the swap proves that the
  // value was carried over.
  animator->SetFloat("f", 0.25f);
  animator->SetInt("i", 5);
  ASSERT_TRUE(animator->SetController("Animation/Other"));
  // The default state is entered during the swap itself, as no tick has run.
  EXPECT_EQ(State(), "Rest");
  EXPECT_TRUE(animator->GetBool("b"));
  EXPECT_EQ(animator->GetFloat("f"), 0.25f);
  EXPECT_TRUE(animator->GetBool("i")) << "another type: the new default";
  EXPECT_EQ(animator->GetInt("new"), 7);
  // A name the current controller lacks has the index -1.
  EXPECT_EQ(animator->ParameterIndex("t"), -1);

  // A failed load returns false and leaves the running controller and its state as they were. The
  // single warning expected below also shows that the successful swap logged nothing.
  EXPECT_FALSE(animator->SetController("Animation/Missing"));
  EXPECT_EQ(animator->controller, "Animation/Other");
  EXPECT_EQ(State(), "Rest");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Animation/Missing.json: file not found"), std::string::npos) << warnings[0];
}

// A name resolved once follows its animator through a controller that lays the parameters out
// anew, and onto another animator; a name the controller lacks is still refused and logged.
TEST_F(AnimatorControllerTest, AParameterRefFollowsControllerSwapsAndAnimators) {
  // In Machine f has index 1; here index 1 is y and f has moved to 2. Because y is a float as
  // well, a stale index would write to it without any type error.
  assets.Write("Animation/Moved.json", R"({
    "parameters": [{"name": "x", "type": "Bool"}, {"name": "y", "type": "Float"}, {"name": "f", "type": "Float"}],
    "states": [{"name": "Rest", "frameRate": 10, "frames": [{}]}],
    "defaultState": "Rest"
  })");
  // A ref is made from the name alone, and the animator is given with each call, which lets one
  // ref serve several animators.
  anim::ParameterRef f{"f"}, hurt{"hurt"};
  f.SetFloat(*animator, 0.75f);
  hurt.SetBool(*animator, true);
  EXPECT_EQ(animator->GetFloat("f"), 0.75f);
  EXPECT_TRUE(animator->GetBool("hurt"));

  ASSERT_TRUE(animator->SetController("Animation/Moved"));
  f.SetFloat(*animator, 2);
  EXPECT_EQ(animator->GetFloat("f"), 2);
  EXPECT_EQ(animator->GetFloat("y"), 0) << "the old index names another parameter now";
  hurt.SetBool(*animator, true);
  // Comparing the whole list also shows that writing f through the moved index raised no warning.
  EXPECT_EQ(warnings, (std::vector<std::string>{"[anim] Walker has no bool parameter \"hurt\""}));

  GameObject& o = world->CreateObject("Second");
  o.AddComponent<render::SpriteRenderer>();
  auto& second = o.AddComponent<SpriteAnimator>();
  ASSERT_TRUE(second.SetController("Animation/Machine"));
  // Back on the Machine layout, the ref has to find f at index 1 again, and the first animator's
  // value must stay at 2.
  f.SetFloat(second, -1);
  hurt.SetBool(second, true);
  EXPECT_EQ(second.GetFloat("f"), -1);
  EXPECT_TRUE(second.GetBool("hurt"));
  EXPECT_EQ(animator->GetFloat("f"), 2);
}

// Stands in for a timeline track, which samples the animator before it updates.
struct Track : Component {
  Handle<SpriteAnimator> animator;
  // 0.15 s into Triggered, whose 0.4 s hold four frames of 0.1 s each, falls in the second frame,
  // index 1, at normalized time 0.375.
  float at = 0.15f;
  void Update() override { animator->Sample("Triggered", at); }
};

TEST_F(AnimatorControllerTest, SampleShowsTheStateAtThatTimeAndHoldsTheMachineThatFrame) {
  GameObject& o = world->CreateObject("Sampled");
  // The track is added before the animator it samples, and gets its handle further down, once that
  // animator exists.
  Track& track = o.AddComponent<Track>();
  auto& sampled = o.AddComponent<SpriteAnimator>();
  auto& renderer = o.AddComponent<render::SpriteRenderer>();
  ASSERT_TRUE(sampled.SetController("Animation/Machine"));
  track.animator = sampled.HandleAs<SpriteAnimator>();
  sampled.SetBool("hurt", true);  // would leave any state at once
  // A tick is 0.02 s. If the animator also advanced by itself after the sample, its time would be
  // 0.17 s, or 0.425.
  world->Tick(3);
  EXPECT_TRUE(sampled.IsInState("Triggered"));
  EXPECT_EQ(sampled.frameIndex(), 1);
  EXPECT_FLOAT_EQ(sampled.normalizedTime(), 0.375f) << "the frame's own advance is held";
  (void)renderer;

  // With the track disabled nothing samples the animator, so the hurt flag that was set before
  // takes effect in the next tick.
  track.SetEnabled(false);
  world->Tick(1);
  EXPECT_TRUE(sampled.IsInState("Hurt")) << "unsampled, the machine runs again";
  // Sampling a state that the controller lacks reports false.
  EXPECT_FALSE(sampled.Sample("Nowhere", 0));
}

TEST_F(AnimatorControllerTest, AnUnknownNameOrTypeChangesNothingAndIsLoggedOncePerName) {
  // b is a bool, so both float writes are refused, but only the first is logged.
  animator->SetFloat("b", 2);
  animator->SetFloat("b", 3);
  animator->SetBool("missing", true);
  animator->SetBool("missing", true);
  // Also a type mismatch, yet it adds no warning: b has already been reported, even though a
  // different type was asked for then.
  animator->SetTrigger("b");
  // Access by index is checked for type too, and the warning still gives the parameter's name.
  animator->SetInt(animator->ParameterIndex("f"), 4);
  EXPECT_FALSE(animator->GetBool("b"));
  EXPECT_EQ(animator->GetFloat("f"), 0);
  EXPECT_EQ(warnings, (std::vector<std::string>{"[anim] Walker has no float parameter \"b\"",
                                                "[anim] Walker has no bool parameter \"missing\"",
                                                "[anim] Walker has no int parameter \"f\""}));
  // f was reported above, so this step checks the stored value only, after the list of warnings
  // has been compared.
  animator->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(animator->GetFloat("f"), 0) << "not a number is not a value";
}

TEST(AnimatorControllerLoad, EveryAuthoredControllerLoads) {
  // No asset root is given, so the world uses its default one, and the loop visits the controllers
  // found there.
  World world(WorldOptions{.logToStderr = false});
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(world.assets().root() / "Animation")) {
    if (entry.path().extension() != ".json") continue;
    // Load takes the path below the asset root without its extension.
    const std::string path = "Animation/" + entry.path().stem().string();
    // A failed expectation does not end the loop, so one run names each controller that does not
    // load.
    EXPECT_NO_THROW(anim::AnimatorControllers::Of(world).Load(path)) << path;
    ++count;
  }
  // Without this check an empty folder would let the test pass with nothing loaded.
  EXPECT_GT(count, 0);
}

TEST(AnimatorControllerLoad, AFaultNamesTheFileAndField) {
  // Two valid states and two valid parameters serve as building blocks, so a case built from them
  // is wrong only in the part it adds.
  const std::string states = R"("states": [{"name": "A", "frames": [{}]}, {"name": "B", "frames": [{}]}])";
  const std::string param = R"("parameters": [{"name": "p", "type": "Bool"}, {"name": "s", "type": "Int"}])";
  // The body holds the members of the JSON object without its outer braces, and the error is the
  // text expected after the file name. Indexes in field paths count from 0: the second of two
  // parameters named p is reported as parameters[1].
  const struct {
    std::string body;
    std::string error;
  } cases[] = {
      {param + ", " + states + R"(, "defaultState": "C")", "defaultState: \"C\" is no state"},
      {param + R"(, "states": [], "defaultState": "A")", "states: a controller needs a state"},
      {param + ", " + states + R"(, "defaultState": "A", "transitions": [{"from": "A", "to": "Z", "exitTime": 1}])",
       "transitions[0].to: \"Z\" is no state"},
      {param + ", " + states +
           R"(, "defaultState": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "q"}]}])",
       "transitions[0].conditions[0].parameter: \"q\" is no parameter"},
      {param + ", " + states +
           R"(, "defaultState": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "p", "mode": "Greater"}]}])",
       "transitions[0].conditions[0].mode: does not fit the type of \"p\""},
      {param + ", " + states + R"(, "defaultState": "A", "transitions": [{"from": "A", "to": "B"}])",
       "transitions[0]: needs a condition or an exit time"},
      {param + R"(, "states": [{"name": "A", "frames": [{}], "speedParameter": "s"}], "defaultState": "A")",
       "states[0].speedParameter: \"s\" is no float parameter"},
      {param + R"(, "states": [{"name": "A", "frameRate": 0}], "defaultState": "A")",
       "states[0].frameRate: must be above 0"},
      {R"("parameters": [{"name": "p"}, {"name": "p"}], )" + states + R"(, "defaultState": "A")",
       "parameters[1].name: \"p\" is named twice"},
      {param + ", " + states + R"(, "defaultState": "A", "speed": 2)", "speed: unknown field of AnimatorController"},
  };
  for (const auto& c : cases) {
    // Each case has its own folder and world, so the same path can stand for new content every
    // time.
    testing_support::TempAssets assets;
    assets.Write("Animation/Bad.json", "{" + c.body + "}");
    World world(WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
    try {
      anim::AnimatorControllers::Of(world).Load("Animation/Bad");
      // Reached only when the faulty controller loads without an exception. An exception of
      // another type is not caught here and fails the test as well.
      ADD_FAILURE() << "loaded: " << c.body;
    } catch (const AssetError& e) {
      // Full equality fixes the file, the field path and the reason together, so a fault reported
      // for the wrong field does not pass.
      EXPECT_EQ(std::string(e.what()), "Animation/Bad.json: " + c.error);
    }
  }
}

}  // namespace
