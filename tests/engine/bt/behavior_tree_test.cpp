/*
 * Runs behavior trees in a real world and checks the order of task hooks, the handling of shared
 * variables, and load errors. Small helpers build the tree's JSON, Run writes it to a temporary
 * asset folder and attaches it to an object, and Step ticks the world once. The scripted tasks
 * append their hooks to the shared variable "Log", which Step reads and empties, so each expected
 * string describes one tick. Task types must be registered with the service before a tree that
 * names them is loaded.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/bt/behavior_tree.h"
#include "engine/bt/behavior_tree_service.h"
#include "engine/bt/decorator.h"
#include "engine/bt/tree_variable.h"
#include "engine/core/world.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigidbody_2d.h"
#include "tests/engine/core/temp_assets.h"

using namespace engine;
using namespace engine::bt;

namespace {

// Follows a script of results, one letter per update (R, S, F, or T to throw); the last letter
// repeats. Every hook is written to the shared "Log" as "a+" (start), "aS" (update), "a-" (end).
template <class Base>
struct Scripted : Base {
  std::string id;
  // Must not be empty, because OnUpdate indexes up to size() - 1.
  std::string script = "S";
  Shared<std::string> log;
  // Counts updates over the task's whole life and is not reset by OnStart, so a restarted task
  // goes on with its script. With "RF" the first update gives R, and the second and later ones
  // give F.
  int calls = 0;

  void Write(const std::string& s) { log.Set(log.Get() + id + s + " "); }
  void OnStart() override { Write("+"); }
  TaskStatus OnUpdate() override {
    const char c = script[std::min<std::size_t>(calls++, script.size() - 1)];
    // Written before the throw, so that a failing update still shows up in the log as "aT".
    Write(std::string(1, c));
    if (c == 'T') throw std::runtime_error("scripted failure");
    return c == 'R' ? TaskStatus::Running : c == 'S' ? TaskStatus::Success : TaskStatus::Failure;
  }
  void OnEnd() override { Write("-"); }
};

// Passes its child's result through and writes it as "=S".
struct Probe : Decorator {
  Shared<std::string> log;
  TaskStatus OnUpdate() override {
    // The child's hooks are logged inside Tick, so the result always lands after them, as in "a+
    // aR =R".
    const TaskStatus s = child().Tick();
    log.Set(log.Get() + (s == TaskStatus::Running ? "=R" : s == TaskStatus::Success ? "=S" : "=F"));
    return s;
  }
};

// Starts a 0.2 s routine that restores "Restored"; the end of the branch restores it too.
struct Fall : ActionTask {
  Shared<bool> restored;
  Shared<int> routineRestores;
  void OnStart() override {
    restored.Set(false);
    // The routine is static and takes a handle, not this, because it may resume after the task or
    // its tree has gone. Parameters are copied into the coroutine's frame, so the handle stays
    // valid across the wait.
    StartRoutine(Restore(behaviorTree()->HandleAs<BehaviorTree>()));
  }
  // Never finishes by itself, so OnEnd runs only when the branch is ended from outside.
  TaskStatus OnUpdate() override { return TaskStatus::Running; }
  void OnEnd() override { restored.Set(true); }
  static Routine Restore(Handle<BehaviorTree> tree) {
    co_await WaitForSeconds{0.2f};
    // Counts here and leaves "Restored" alone, so a test can tell whether OnEnd or the routine did
    // the work.
    if (BehaviorTree* t = tree.Get()) ++*t->FindVariable<int>("RoutineRestores");
  }
};

struct SetVelocity : ActionTask {
  Shared<Vec2> velocity;
  TaskStatus OnUpdate() override {
    gameObject().Get<physics::Rigidbody2D>().SetVelocity(velocity.Get());
    // Staying Running makes the tree set the velocity again on each tick.
    return TaskStatus::Running;
  }
};

struct TreeWorld : ::testing::Test {
  // Declared before the world, which takes its root path from it; being destroyed in reverse
  // order, the folder also outlasts the world.
  testing_support::TempAssets assets;
  World world{WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
  BehaviorTreeService& service = world.AddService<BehaviorTreeService>(world);
  std::vector<std::string> errors;

  TreeWorld() {
    world.MakeCurrent();
    // The registered name is what a tree's "type" refers to, and each Field name is the JSON
    // member that fills it.
    service.RegisterTask<Scripted<ActionTask>>("Act")
        .Field("id", &Scripted<ActionTask>::id)
        .Field("script", &Scripted<ActionTask>::script)
        .Field("log", &Scripted<ActionTask>::log);
    service.RegisterTask<Scripted<ConditionalTask>>("Cond")
        .Field("id", &Scripted<ConditionalTask>::id)
        .Field("script", &Scripted<ConditionalTask>::script)
        .Field("log", &Scripted<ConditionalTask>::log);
    service.RegisterTask<Probe>("Probe", ChildRule::One).Field("log", &Probe::log);
    service.RegisterTask<Fall>("Fall").Field("restored", &Fall::restored).Field("routineRestores", &Fall::routineRestores);
    service.RegisterTask<SetVelocity>("SetVelocity").Field("velocity", &SetVelocity::velocity);
    world.log().AddListener([this](std::string_view m, LogType type, std::string_view) {
      // Warnings are kept along with errors, so a test that expects one entry also rules out stray
      // warnings.
      if (type == LogType::Error || type == LogType::Warning) errors.emplace_back(m);
    });
  }

  // The file is written before the component is told its name. The tree is loaded later, by the
  // first look-up or tick, so a caller can still set overrides on the component returned.
  BehaviorTree& Run(const std::string& name, const std::string& json, const std::string& object = "Enemy") {
    assets.Write("BehaviorTree/" + name + ".json", json);
    auto& tree = world.CreateObject(object).AddComponent<BehaviorTree>();
    tree.tree = name;
    return tree;
  }
  // Ticks once and returns what the tasks wrote to "Log" during the tick.
  std::string Step(BehaviorTree& tree) {
    world.Tick();
    // Points at the variable itself, so clearing it below empties the log for the next tick.
    std::string* log = tree.FindVariable<std::string>("Log");
    if (!log) return "<no log>";
    std::string out = *log;
    log->clear();
    // Hooks end in a space but the probe's result does not, so the trim is needed only when a
    // tick's last entry is a hook.
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
};

// Builds a leaf bound to the shared "Log". The texts are pasted in unescaped, so they must not
// hold quotes or backslashes.
std::string Act(const std::string& id, const std::string& script, const char* type = "Act") {
  return std::string(R"({"type": ")") + type + R"(", "id": ")" + id + R"(", "script": ")" + script +
         R"(", "log": {"shared": "Log"}})";
}
std::string Cond(const std::string& id, const std::string& script) { return Act(id, script, "Cond"); }
// The fields are pasted in right after the type, so a non-empty text must start with a comma, and
// the children must already be joined by commas.
std::string Node(const std::string& type, const std::string& children, const std::string& fields = "") {
  return R"({"type": ")" + type + "\"" + fields + R"(, "children": [)" + children + "]}";
}
// Wraps the root in a Probe, so that the root's result is logged, and declares the "Log" variable
// the leaves need.
std::string Probed(const std::string& root) {
  return R"({"variables": [{"name": "Log", "type": "String"}], "root": )" +
         Node("Probe", root, R"(, "log": {"shared": "Log"})") + "}";
}

struct Case {
  const char* name;
  std::string root;
  std::vector<std::string> ticks;  // the hooks of each of five ticks; "=X" is the root's result
};

// A root that has finished starts again on the next tick, while its tasks keep their place in
// their scripts. That is why later ticks repeat the last letter.
TEST_F(TreeWorld, CompositesAndDecoratorsCallTheHooksInOrder) {
  const std::string repeatFor = "a+ aS a-";
  // In "Sequence", tick 2 resumes b without running a again; b fails, and tick 3 starts over at a.
  // A parallel does not update a finished child again, and a failure ends the children still
  // running. "Repeat" makes one pass per tick, so the first success of two still gives R.
  // Conditions differ from actions: while b runs, the condition before it is checked on each tick,
  // and b is ended as soon as the outcome changes. A throw counts as a failure, and OnEnd still
  // runs.
  const Case cases[] = {
      {"Sequence", Node("Sequence", Act("a", "S") + "," + Act("b", "RF")),
       {"a+ aS a- b+ bR =R", "bF b- =F", "a+ aS a- b+ bF b- =F", "a+ aS a- b+ bF b- =F", "a+ aS a- b+ bF b- =F"}},
      {"Selector", Node("Selector", Act("a", "F") + "," + Act("b", "RS")),
       {"a+ aF a- b+ bR =R", "bS b- =S", "a+ aF a- b+ bS b- =S", "a+ aF a- b+ bS b- =S", "a+ aF a- b+ bS b- =S"}},
      {"ParallelFailsAndEndsTheOthers", Node("Parallel", Act("a", "RRRS") + "," + Act("b", "RF")),
       {"a+ aR b+ bR =R", "aR bF b- a- =F", "a+ aR b+ bF b- a- =F", "a+ aS a- b+ bF b- =F", "a+ aS a- b+ bF b- =F"}},
      {"ParallelSucceedsOnceAllHave", Node("Parallel", Act("a", "RS") + "," + Act("b", "S")),
       {"a+ aR b+ bS b- =R", "aS a- =S", "a+ aS a- b+ bS b- =S", "a+ aS a- b+ bS b- =S", "a+ aS a- b+ bS b- =S"}},
      {"Inverter", Node("Inverter", Act("a", "RSF")), {"a+ aR =R", "aS a- =F", "a+ aF a- =S", "a+ aF a- =S", "a+ aF a- =S"}},
      {"RepeatTwice", Node("Repeat", Act("a", "RS"), R"(, "count": 2)"),
       {"a+ aR =R", "aS a- =R", "a+ aS a- =S", "a+ aS a- =R", "a+ aS a- =S"}},
      {"RepeatUntilFailure", Node("Repeat", Act("a", "SSF"), R"(, "count": -1, "endOnFailure": true)"),
       {"a+ aS a- =R", "a+ aS a- =R", "a+ aF a- =F", "a+ aF a- =F", "a+ aF a- =F"}},
      {"SequenceConditionTurnsFalse", Node("Sequence", Cond("c", "SSF") + "," + Act("b", "R")),
       {"c+ cS c- b+ bR =R", "c+ cS c- bR =R", "c+ cF c- b- =F", "c+ cF c- =F", "c+ cF c- =F"}},
      {"SelectorConditionTurnsTrue", Node("Selector", Cond("c", "FFS") + "," + Act("b", "R")),
       {"c+ cF c- b+ bR =R", "c+ cF c- bR =R", "c+ cS c- b- =S", "c+ cS c- =S", "c+ cS c- =S"}},
      {"ThrowingTaskFails", Node("Sequence", Act("a", "RT") + "," + Act("b", "S")),
       {"a+ aR =R", "aT a- =F", "a+ aT a- =F", "a+ aT a- =F", "a+ aT a- =F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BehaviorTree& tree = Run(c.name, Probed(c.root));
    std::vector<std::string> got;
    for (int i = 0; i < 5; ++i) got.push_back(Step(tree));
    EXPECT_EQ(got, c.ticks);
    // Destroyed so that this tree does not tick along with the next case and add to its errors.
    world.Destroy(tree.gameObject());
  }
  // The throwing case named its object and task type, once per throw.
  int throws = 0;
  for (const auto& e : errors)
    if (e.find("ThrowingTaskFails") == std::string::npos && e.find("Enemy") != std::string::npos &&
        e.find("task Act threw in OnUpdate: scripted failure") != std::string::npos)
      ++throws;
  // The script "RT" runs once and then throws in ticks 2 to 5.
  EXPECT_EQ(throws, 4);
}

TEST_F(TreeWorld, DisablingEndsTheBranchAndReenablingStartsFromTheRoot) {
  BehaviorTree& tree = Run("Hold", Probed(Node("Sequence", Act("a", "S") + "," + Act("b", "R"))));
  EXPECT_EQ(Step(tree), "a+ aS a- b+ bR =R");
  EXPECT_EQ(Step(tree), "bR =R");
  tree.SetEnabled(false);
  // The branch ends inside SetEnabled, before another tick. The log is read here without being
  // cleared, so the next Step returns the same entry.
  EXPECT_EQ(*tree.FindVariable<std::string>("Log"), "b- ");
  EXPECT_EQ(Step(tree), "b-") << "a disabled tree does not tick";
  tree.SetEnabled(true);
  EXPECT_EQ(Step(tree), "a+ aS a- b+ bR =R");
  // Off and on again between two ticks still ends the branch: "b-" is logged at once and the next
  // tick begins at the root.
  tree.gameObject().SetActive(false);
  tree.gameObject().SetActive(true);
  EXPECT_EQ(Step(tree), "b- a+ aS a- b+ bR =R");
  // Restart also ends the running branch at once and leaves the new start to the next tick.
  tree.Restart();
  EXPECT_EQ(Step(tree), "b- a+ aS a- b+ bR =R");
}

TEST_F(TreeWorld, EndingTheBranchUndoesWhatItsRoutineWouldHaveAndStopsTheRoutine) {
  const std::string json = R"({"variables": [{"name": "Restored", "type": "Bool", "value": true},
    {"name": "RoutineRestores", "type": "Int"}],
    "root": {"type": "Fall", "restored": {"shared": "Restored"}, "routineRestores": {"shared": "RoutineRestores"}}})";
  BehaviorTree& tree = Run("Fall", json);
  world.Tick(5);  // 0.1 s into the 0.2 s routine
  // The variable starts out true, so false shows that OnStart has run.
  EXPECT_FALSE(*tree.FindVariable<bool>("Restored"));
  tree.gameObject().SetActive(false);  // pooled
  EXPECT_TRUE(*tree.FindVariable<bool>("Restored"));
  // 20 ticks are 0.4 s, well past the moment the routine would have resumed.
  world.Tick(20);
  EXPECT_EQ(*tree.FindVariable<int>("RoutineRestores"), 0);
  tree.gameObject().SetActive(true);
  // One tick starts the task and a fresh routine, which disabling the component must then stop.
  world.Tick(1);
  tree.SetEnabled(false);
  world.Tick(20);
  EXPECT_EQ(*tree.FindVariable<int>("RoutineRestores"), 0) << "disabling stops the routine too";
  tree.SetEnabled(true);
  // 11 ticks are 0.22 s, enough for one 0.2 s routine to finish.
  world.Tick(11);
  EXPECT_EQ(*tree.FindVariable<int>("RoutineRestores"), 1) << "a routine left alone runs";
}

TEST_F(TreeWorld, VariablesAreCheckedByNameAndTypeAndEachObjectHasItsOwn) {
  const std::string json = R"({"variables": [{"name": "Speed", "type": "Float", "value": 2.5},
    {"name": "Target", "type": "GameObject"}, {"name": "Log", "type": "String"}],
    "root": )" + Act("a", "R") + "}";
  BehaviorTree& first = Run("Vars", json, "First");
  auto& second = world.CreateObject("Second").AddComponent<BehaviorTree>();
  second.tree = "Vars";
  // An override set before loading replaces the file's value, and the whole number 7 is accepted
  // for a Float.
  second.variables = {{"Speed", 7}};

  ASSERT_NE(first.FindVariable<float>("Speed"), nullptr);
  EXPECT_EQ(*first.FindVariable<float>("Speed"), 2.5f);
  EXPECT_EQ(*second.FindVariable<float>("Speed"), 7.0f) << "the object's override";
  // A look-up that fails gives null and logs nothing; the single error counted below comes from
  // SetVariable.
  EXPECT_EQ(first.FindVariable<int>("Speed"), nullptr) << "another type";
  EXPECT_EQ(first.FindVariable<float>("Missing"), nullptr);
  ASSERT_NE(first.FindVariable<Handle<GameObject>>("Target"), nullptr);
  EXPECT_TRUE(first.FindVariable<Handle<GameObject>>("Target")->IsNull());

  EXPECT_TRUE(first.SetVariable("Target", second.gameObject().handle()));
  EXPECT_EQ(first.FindVariable<Handle<GameObject>>("Target")->Get(), &second.gameObject());
  EXPECT_TRUE(second.FindVariable<Handle<GameObject>>("Target")->IsNull());
  // The literal 3 is an int and is not converted: the write is refused, the old value stays, and
  // an error is logged.
  EXPECT_FALSE(first.SetVariable("Speed", 3));
  EXPECT_EQ(*first.FindVariable<float>("Speed"), 2.5f);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("'Speed' is Float, not Int"), std::string::npos) << errors[0];

  world.Tick(2);
  // Read directly instead of through Step, so both ticks and the trailing space are still there.
  EXPECT_EQ(*first.FindVariable<std::string>("Log"), "a+ aR aR ");
  EXPECT_EQ(*second.FindVariable<std::string>("Log"), "a+ aR aR ") << "each object runs its own tasks";
}

TEST_F(TreeWorld, ATreeVariableReadsByItsSlotAndLooksAgainInAnotherTree) {
  // "Speed" sits in another slot of each tree, and is missing from the third.
  BehaviorTree& first = Run("SpeedFirst", R"({"variables": [{"name": "Speed", "type": "Float", "value": 1},
    {"name": "Log", "type": "String"}], "root": )" + Act("a", "R") + "}", "First");
  BehaviorTree& second = Run("SpeedSecond", R"({"variables": [{"name": "Log", "type": "String"},
    {"name": "Speed", "type": "Float", "value": 2}], "root": )" + Act("a", "R") + "}", "Second");
  BehaviorTree& third = Run("NoSpeed", R"({"variables": [{"name": "Log", "type": "String"}], "root": )" +
                                           Act("a", "R") + "}", "Third");
  const auto a = first.HandleAs<BehaviorTree>(), b = second.HandleAs<BehaviorTree>(), c = third.HandleAs<BehaviorTree>();
  // One variable object is used on all three trees, so a slot remembered from one must not be used
  // blindly on the next.
  TreeVariable<float> speed("Speed");
  ASSERT_NE(speed.Get(a), nullptr);
  EXPECT_EQ(*speed.Get(a), 1);
  // Written as a float, because an int would be refused for a Float variable.
  EXPECT_TRUE(first.SetVariable("Speed", 4.0f));
  EXPECT_EQ(*speed.Get(a), 4) << "a value written after the look-up";
  ASSERT_NE(speed.Get(b), nullptr);
  EXPECT_EQ(*speed.Get(b), 2);
  EXPECT_EQ(speed.Get(c), nullptr);
  EXPECT_EQ(speed.Get({}), nullptr);
  // A tree without the variable and an empty handle both gave null, and neither spoils a later
  // look-up in the first tree.
  EXPECT_EQ(*speed.Get(a), 4);
  EXPECT_EQ(TreeVariable<int>("Speed").Get(a), nullptr) << "another type";
}

TEST_F(TreeWorld, LoadErrorsNameTheFileAndPathAndLeaveTheTreeIdle) {
  std::string deep = Act("a", "S");
  // One inverter per allowed level puts the leaf at level 65, one past the limit of 64.
  for (int i = 0; i < kMaxTreeDepth; ++i) deep = Node("Inverter", deep);
  std::string wide;
  // 1000 leaves and the Sequence that holds them make 1001 nodes, one too many.
  for (int i = 0; i < kMaxTreeNodes; ++i) wide += (i ? "," : "") + Act("a", "S");
  // Declares "Log" so that the oversized trees break nothing but the size limits.
  const std::string vars = R"("variables": [{"name": "Log", "type": "String"}, {"name": "N", "type": "Int"}])";
  // The error is a part of the message; where it starts with "Bad.json" or "root", the path to the
  // faulty member is checked as well.
  const struct {
    const char* what;
    std::string json;
    std::string error;
  } cases[] = {
      {"unknown type", R"({"root": {"type": "Sequence", "children": [{"type": "Jump"}]}})",
       "Bad.json: root.children[0]: unknown task type 'Jump'"},
      {"unknown field", R"({"root": {"type": "Repeat", "times": 2, "children": [{"type": "Sequence"}]}})",
       "Bad.json: root.times: unknown field of Repeat"},
      {"childless decorator", R"({"root": {"type": "Inverter"}})",
       "root.children: decorator Inverter needs exactly one child, not 0"},
      {"two children", R"({"root": )" + Node("Inverter", Act("a", "S") + "," + Act("b", "S")) + "}",
       "decorator Inverter needs exactly one child, not 2"},
      {"leaf with children", R"({"root": {"type": "Act", "children": [{"type": "Sequence"}]}})",
       "Act takes no children"},
      {"too deep", "{" + vars + R"(, "root": )" + deep + "}", "the tree is deeper than 64 levels"},
      {"too many", "{" + vars + R"(, "root": )" + Node("Sequence", wide) + "}", "the tree has more than 1000 nodes"},
      {"unknown variable", R"({"root": )" + Act("a", "S") + "}", "root.log: no shared variable 'Log'"},
      {"variable of another type", "{" + vars + R"(, "root": {"type": "Act", "log": {"shared": "N"}}})",
       "root.log: shared variable 'N' is Int, the field is String"},
      {"bad variable type", R"({"variables": [{"name": "V", "type": "Quaternion"}], "root": {"type": "Sequence"}})",
       "variables[0].type: 'Quaternion' is not a variable type"},
      {"no root", R"({"variables": []})", "a tree needs a \"root\" task"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // Loads from parsed JSON, so no such file is needed; the path given is the one the messages
      // quote.
      TreeInstance::Load(nlohmann::ordered_json::parse(c.json), "BehaviorTree/Bad.json", service.taskTypes(),
                         world.registry());
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }

  BehaviorTree& idle = Run("Broken", R"({"root": {"type": "Jump"}})");
  // Three ticks and an explicit Load still leave a single error, so a broken tree is reported once
  // and not on each tick.
  world.Tick(3);
  EXPECT_FALSE(idle.Load());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Enemy: tree 'Broken' failed to load"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("BehaviorTree/Broken.json: root: unknown task type 'Jump'"), std::string::npos);
}

TEST(BehaviorTreeOrder, AVelocitySetByATaskActsInTheSameStep) {
  testing_support::TempAssets assets;
  // The velocity is given as a plain value here, which a shared field accepts as well as a
  // reference to a variable.
  assets.Write("BehaviorTree/Run.json", R"({"root": {"type": "SetVelocity", "velocity": [3, -1]}})");
  World world{WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
  world.MakeCurrent();
  // This world is meant to run without a word, so a message of whatever kind fails the test.
  world.log().AddListener([](std::string_view m, LogType, std::string_view) { ADD_FAILURE() << m; });
  // The tree service is added before physics, and the task must still run ahead of the physics
  // step within a tick.
  world.AddService<BehaviorTreeService>(world).RegisterTask<SetVelocity>("SetVelocity").Field("velocity", &SetVelocity::velocity);
  physics::PhysicsService::Of(world);
  GameObject& body = world.CreateObject("Body");
  // Without gravity the task's velocity alone moves the body.
  body.AddComponent<physics::Rigidbody2D>().gravityScale = 0;
  body.AddComponent<BehaviorTree>().tree = "Run";
  world.Tick();
  // One step of 0.02 s at a velocity of (3, -1) moves the body by (0.06, -0.02). Had the task run
  // after the physics step, the body would still be at its start.
  EXPECT_NEAR(body.Position().x, 3 * 0.02f, 1e-5f);
  EXPECT_NEAR(body.Position().y, -1 * 0.02f, 1e-5f);
}

}  // namespace
