/*
 * Drives a World frame by frame and compares the calls its components receive, in order, with the
 * expected list. Recorder components append "<label>.<hook>" to a shared log, and Take empties it,
 * so each comparison covers only what happened since the last one. Other cases cover handles,
 * searches, transforms, sibling order, exceptions in hooks and several Worlds, on one thread or
 * two. Destroyed objects go at the end of a frame, so a case that needs one gone calls Tick first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/world.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/engine/core/test_components.h"

using engine::Component;
using engine::GameObject;
using engine::Handle;
using engine::World;
using testing_support::Recorder;

namespace {

struct LifecycleTest : ::testing::Test {
  std::vector<std::string> log;  // outlives the World, whose teardown still records
  World world{engine::WorldOptions{.logToStderr = false}};

  Recorder& Add(GameObject& o, std::string label) { return o.AddComponent<Recorder>(std::move(label), &log); }
  // The lines are moved out but the vector itself stays where it is, so the pointer each Recorder
  // holds remains valid.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

TEST_F(LifecycleTest, OrderOnCreateStartStepAndFrame) {
  GameObject& o = world.CreateObject("A");
  o.AddComponent<Recorder>("a", &log);
  // Both calls happen inside AddComponent, before any frame runs; Start waits for the first Tick.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  world.Tick();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  world.Tick(2);
  // Two frames of three hooks each; Start does not come again.
  EXPECT_EQ(Take().size(), 6u);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndCascades) {
  GameObject& parent = world.CreateObject("P");
  parent.SetActive(false);
  GameObject& child = world.CreateObject("C", &parent);
  // Neither Recorder wakes here: the parent is off, and the child, though on by its own flag, is
  // inactive through the parent.
  Add(parent, "p");
  Add(child, "c");
  world.Tick();
  EXPECT_TRUE(Take().empty());
  parent.SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
  parent.SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  EXPECT_FALSE(child.activeInHierarchy());
  // The parent's switch leaves the child's own flag alone, which is why turning the parent on
  // again brings the child back.
  EXPECT_TRUE(child.activeSelf());
  parent.SetActive(true);
  // Awake is once; Start waits for the next pass.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
  world.Tick();
  auto frame = Take();
  // Both Starts come before the first per-step call of either object.
  EXPECT_EQ(frame.front(), "p.Start");
  EXPECT_EQ(frame[1], "c.Start");
}

// Runs `act` when enabled, after recording.
class ActsOnEnable : public Recorder {
 public:
  ActsOnEnable(std::string label, std::vector<std::string>* log, std::function<void()> act)
      : Recorder(std::move(label), log), act_(std::move(act)) {}
  void OnEnable() override {
    Recorder::OnEnable();
    act_();
  }

 private:
  std::function<void()> act_;
};

// The cascade walks the tree depth first as it stood when it reached each object: a sibling
// moved away meanwhile is left out, one added meanwhile waits for its own activation.
TEST_F(LifecycleTest, ActivationCascadesDepthFirstOverTheTreeAsItWas) {
  GameObject& root = world.CreateObject("R");
  root.SetActive(false);
  GameObject& a = world.CreateObject("A", &root);
  GameObject& a1 = world.CreateObject("A1", &a);
  GameObject& a2 = world.CreateObject("A2", &a);
  GameObject& b = world.CreateObject("B", &root);
  GameObject& c = world.CreateObject("C", &root);
  GameObject& elsewhere = world.CreateObject("Elsewhere");
  elsewhere.SetActive(false);
  Add(root, "r");
  Add(a, "a");
  // This runs in the middle of the cascade, when r, a and a1 are awake but a2, b and c have not
  // been reached.
  a1.AddComponent<ActsOnEnable>("a1", &log, [&] {
    // The new parent is inactive, so b stays asleep and only its parent change is recorded.
    b.SetParent(&elsewhere);
    // The root is already active by now, so the new Recorder wakes inside AddComponent, between a1
    // and a2.
    world.CreateObject("Late", &root).AddComponent<Recorder>("late", &log);
  });
  Add(a2, "a2");
  Add(b, "b");
  Add(c, "c");
  Take();
  root.SetActive(true);
  // b has left the tree before the walk gets to it, and late is not woken a second time when the
  // walk goes on to c.
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "a.Awake", "a.OnEnable", "a1.Awake",
                                              "a1.OnEnable", "b.OnParentChanged(R)", "late.Awake", "late.OnEnable",
                                              "a2.Awake", "a2.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyInMiddleOfFrameIsDeferredAndRunsOnce) {
  GameObject& a = world.CreateObject("A");
  GameObject& b = world.CreateObject("B");
  Add(a, "a");
  Add(b, "b");
  world.Tick();
  // Drops the first frame, Start calls included, so the lists below hold per-step and teardown
  // calls only.
  Take();

  // a destroys b during its Update: b gets no further per-step calls this frame, then
  // OnDisable and OnDestroy at the end of the frame; its handle reads null afterwards.
  struct Killer : Component {
    // A handle and not a pointer, because Update runs again in the frame after the victim is gone
    // and must then find null.
    Handle<GameObject> victim;
    void Update() override {
      if (GameObject* v = victim.Get()) {
        world().Destroy(*v);
        // The second request for the same object must change nothing: the log below has one
        // OnDisable and one OnDestroy for b.
        world().Destroy(*v);
      }
    }
  };
  // Added after both Recorders, so it updates last in the pass. That is why b.Update is still
  // logged in this frame while b.LateUpdate is not.
  auto& k = a.AddComponent<Killer>();
  k.victim = b.handle();
  Handle<GameObject> hb = b.handle();
  world.Tick();
  // b updated before the killer ran; after that it gets nothing but its end-of-frame calls.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                                              "b.OnDisable", "b.OnDestroy"}));
  EXPECT_FALSE(hb);
  world.Tick();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringPassJoinsNextPass) {
  GameObject& o = world.CreateObject("O");
  struct Spawner : Component {
    std::vector<std::string>* log = nullptr;
    bool done = false;
    void Update() override {
      if (done) return;
      // Limits the spawner to a single Recorder; without it each later frame would add another
      // one.
      done = true;
      gameObject().AddComponent<Recorder>("late", log);
    }
  };
  o.AddComponent<Spawner>().log = &log;
  world.Tick();
  // It wakes at once but is not updated in the pass that made it.
  EXPECT_EQ(Take(), (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
  world.Tick();
  // All of the new component's first steps fall in the second frame, with Start ahead of them.
  EXPECT_EQ(Take(), (std::vector<std::string>{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

// Components that override only some per-step hooks, each noting "<label>.<hook>".
struct Noting : Component {
  std::string label;
  std::vector<std::string>* log = nullptr;
  void Note(const char* what) const {
    // A component made from the template has no log until the test sets one, so a hook that ran
    // before that would record nothing.
    if (log) log->push_back(label + "." + what);
  }
};
struct FixedOnly : Noting {
  void FixedUpdate() override { Note("FixedUpdate"); }
};
// Overrides LateUpdate itself and inherits the other hook, so an override found in a base class
// has to count as the type's own.
struct LateToo : FixedOnly {  // FixedUpdate from its base
  void LateUpdate() override { Note("LateUpdate"); }
};
// Its Update is private, so the choice of passes must also work for a hook that outside code
// cannot name on this type.
class HiddenUpdate : public Noting {
  void Update() override { Note("Update"); }
};
struct UpdateOnly : Noting {
  void Update() override { Note("Update"); }
};

// The World skips the passes a type does not override, and keeps every other call in creation
// order, whether the component came from AddComponent, a template or a copy.
TEST(StepHooksTest, EachTypeTakesTheStepsItOverridesInCreationOrder) {
  testing_support::TempAssets assets;
  assets.Write("Thing.json", R"({"name": "Thing", "components": [{"type": "UpdateOnly"}]})");
  std::vector<std::string> log;
  World world{engine::WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
  // The template refers to the type by this string, so it is registered before Instantiate.
  world.registry().Component<UpdateOnly>("UpdateOnly");
  const auto note = [&](Noting& c, std::string label) {
    c.label = std::move(label);
    c.log = &log;
  };
  world.CreateObject("A").AddComponent<Recorder>("a", &log);
  note(world.CreateObject("F").AddComponent<FixedOnly>(), "f");
  GameObject& made = world.Instantiate("Thing");
  note(made.Get<UpdateOnly>(), "t");
  note(world.CreateObject("L").AddComponent<LateToo>(), "l");
  note(world.CreateObject("H").AddComponent<HiddenUpdate>(), "h");
  // Cloned after h was made, so c follows h in creation order although its source t is older. The
  // new label tells the two apart.
  note(world.Clone(made).Get<UpdateOnly>(), "c");
  world.CreateObject("Z").AddComponent<Recorder>("z", &log);
  // The first frame takes the Start calls out of the way; the log is cleared before the frame that
  // is compared.
  world.Tick();
  log.clear();
  // Turned on for the measured frame only, so the entries with calls show which passes that frame
  // made.
  world.stepTimers().SetEnabled(true);
  world.Tick();
  // Creation order is a, f, t, l, h, c, z. Each pass keeps that order and leaves out the types
  // without the hook, so Update runs a, t, h, c, z.
  EXPECT_EQ(log, (std::vector<std::string>{"a.FixedUpdate", "f.FixedUpdate", "l.FixedUpdate", "z.FixedUpdate",
                                           "a.Update", "t.Update", "h.Update", "c.Update", "z.Update",
                                           "a.LateUpdate", "l.LateUpdate", "z.LateUpdate"}));
  // The passes that visited this file's types ("Update (anonymous namespace)::UpdateOnly"):
  // none that a type leaves to Component.
  std::vector<std::string> visited;
  // The name filter leaves out Recorder, which lives in another namespace and would add entries of
  // its own.
  for (const auto& e : world.stepTimers().entries())
    if (e.calls > 0 && e.name.find("(anonymous namespace)::") != std::string::npos) visited.push_back(e.name);
  // Sorted because only the set of visited passes matters here, not the order of the entries.
  std::sort(visited.begin(), visited.end());
  const std::string here = " (anonymous namespace)::";
  // Entries go by type: t and c are two components but share the single UpdateOnly entry.
  EXPECT_EQ(visited, (std::vector<std::string>{"FixedUpdate" + here + "FixedOnly", "FixedUpdate" + here + "LateToo",
                                               "LateUpdate" + here + "LateToo", "Update" + here + "HiddenUpdate",
                                               "Update" + here + "UpdateOnly"}));
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
  GameObject& o = world.CreateObject("O");
  auto& r = Add(o, "r");
  r.SetEnabled(false);
  // Discards what waking and disabling recorded.
  Take();
  world.Tick();
  EXPECT_TRUE(Take().empty());
  r.SetEnabled(true);
  world.Tick();
  // OnEnable comes from SetEnabled itself and the rest from the next frame. Awake is missing
  // because it already ran when the component was added.
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, HandlesReadNullAfterDestroyAndSlotReuse) {
  GameObject& o = world.CreateObject("O");
  auto& r = Add(o, "r");
  Handle<GameObject> ho = o.handle();
  Handle<Recorder> hr = r.HandleAs<Recorder>();
  EXPECT_EQ(ho.Get(), &o);
  EXPECT_EQ(hr.Get(), &r);
  world.Destroy(o);
  EXPECT_TRUE(ho) << "alive until the end of the frame";
  world.Tick();
  EXPECT_FALSE(ho);
  // The component's handle goes null along with its object, though only the object was destroyed
  // by name.
  EXPECT_FALSE(hr);
  // The freed slots are reused by new objects; old handles stay null.
  GameObject& n = world.CreateObject("N");
  auto& nr = n.AddComponent<Recorder>();
  // The new object has the old one's index, so an index alone could not tell a stale handle from a
  // live one.
  EXPECT_EQ(n.handle().index(), ho.index());
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hr);
  EXPECT_EQ(nr.HandleAs<Recorder>().Get(), &nr);
  EXPECT_FALSE(Handle<GameObject>());
}

TEST_F(LifecycleTest, ExceptionInCallbackStopsOnlyThatCall) {
  std::vector<std::string> lines;
  world.log().AddListener([&](std::string_view m, engine::LogType t, std::string_view) {
    // Other kinds of log line are ignored, so the counts below are exceptions only.
    if (t == engine::LogType::Exception) lines.emplace_back(m);
  });
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  GameObject& parent = world.CreateObject("Root");
  // Placed under a parent so that the logged message can be checked for the full path and not just
  // the name.
  GameObject& o = world.CreateObject("Bad", &parent);
  o.AddComponent<Thrower>();
  // Created after the thrower, so its Update comes later in the same pass and would be lost if the
  // exception ended the pass.
  Add(world.CreateObject("Good"), "good");
  world.Tick(2);
  // One line for each of the two frames: a component that throws is still called in the next
  // frame.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Root/Bad"), std::string::npos);
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
  EXPECT_EQ(std::count(log.begin(), log.end(), "good.Update"), 2);
  // The same with the step timers on, which time each call.
  world.stepTimers().SetEnabled(true);
  world.Tick();
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "good.Update"), 3);
}

TEST_F(LifecycleTest, FindByNamePathTagAndType) {
  GameObject& ui = world.CreateObject("@UI");
  GameObject& canvas = world.CreateObject("FrontSight Canvas", &ui);
  GameObject& sight = world.CreateObject("FrontSight", &canvas);
  GameObject& e1 = world.CreateObject("E1");
  GameObject& e2 = world.CreateObject("E2");
  e1.SetTag("Entity");
  e2.SetTag("Entity");
  // Components are added to e2 before e1 so that their order differs from the objects' order; the
  // tag search below must still list e1 first.
  Add(e2, "x");
  Add(e1, "y");
  EXPECT_EQ(world.Find("@UI/FrontSight Canvas/FrontSight"), &sight);
  EXPECT_EQ(world.Find("E2"), &e2);
  // The path is relative to ui and leaves out ui's own name.
  EXPECT_EQ(ui.FindChild("FrontSight Canvas/FrontSight"), &sight);
  EXPECT_EQ(world.FindGameObjectsWithTag("Entity"), (std::vector<GameObject*>{&e1, &e2}));
  e1.SetActive(false);
  // An object switched off drops out of the tag search, of Find and of the default type search;
  // passing true to FindObjectsOfType brings it back.
  EXPECT_EQ(world.FindGameObjectsWithTag("Entity"), (std::vector<GameObject*>{&e2}));
  EXPECT_EQ(world.Find("E1"), nullptr);
  EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 2u);
  EXPECT_EQ(sight.Path(), "@UI/FrontSight Canvas/FrontSight");
}

// The tag index keeps creation order through retagging, clones and destroys, and the visit
// sees what the list holds.
TEST_F(LifecycleTest, TagSearchKeepsCreationOrderThroughChanges) {
  GameObject& a = world.CreateObject("A");
  GameObject& b = world.CreateObject("B");
  GameObject& c = world.CreateObject("C");
  GameObject& d = world.CreateObject("D");
  // Runs the three tag searches together: the list and the visit must agree, and FindWithTag must
  // give the first of them. With no match, the null result and the empty list both become an empty
  // string.
  const auto names = [&](std::string_view tag) {
    std::string listed, visited;
    for (const GameObject* o : world.FindGameObjectsWithTag(tag)) listed += o->name();
    world.ForEachWithTag(tag, [&](const GameObject& o) { visited += o.name(); });
    EXPECT_EQ(listed, visited) << tag;
    const GameObject* first = world.FindWithTag(tag);
    EXPECT_EQ(first ? first->name() : std::string(), listed.substr(0, 1)) << tag;  // one-letter names
    return listed;
  };
  // Tagged in the order D, B, C, so a list kept in tagging order would read DBC and fail.
  d.SetTag("Entity");
  b.SetTag("Entity");
  c.SetTag("Entity");
  EXPECT_EQ(names("Entity"), "BCD");
  // An object whose tag was never set is found under "Untagged".
  EXPECT_EQ(names("Untagged"), "A");
  b.SetTag("Player");
  EXPECT_EQ(names("Entity"), "CD");
  EXPECT_EQ(names("Player"), "B");
  // Coming back to the tag puts b in its old place ahead of C, not at the end, and setting the
  // same tag twice must not list it twice.
  b.SetTag("Entity");
  b.SetTag("Entity");
  EXPECT_EQ(names("Entity"), "BCD");
  EXPECT_EQ(names("Player"), "");
  // The clone carries the tag over and, being the newest object, comes last.
  world.Clone(b).SetName("E");
  EXPECT_EQ(names("Entity"), "BCDE");
  world.Destroy(c);
  EXPECT_EQ(names("Entity"), "BDE") << "pending destroys are left out at once";
  world.Tick();
  // The last to be tagged but the first created, so it goes to the front.
  a.SetTag("Entity");
  EXPECT_EQ(names("Entity"), "ABDE");
  EXPECT_EQ(names("Nobody"), "");
}

TEST_F(LifecycleTest, WorldTransformsComposeThroughParents) {
  GameObject& p = world.CreateObject("P");
  p.transform().localPosition = {10, 0};
  p.transform().localRotation = 90;
  p.transform().localScale = {2, 2, 1};
  GameObject& c = world.CreateObject("C", &p);
  c.transform().localPosition = {1, 0};
  // The local point (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2) and moved by
  // (10, 0), which gives (10, 2).
  EXPECT_NEAR(c.Position().x, 10, 1e-4);
  EXPECT_NEAR(c.Position().y, 2, 1e-4);
  c.SetPosition({0, 0});
  EXPECT_NEAR(c.Position().x, 0, 1e-4);
  EXPECT_NEAR(c.Position().y, 0, 1e-4);
  c.SetParent(nullptr);
  // Leaving the parent keeps the world position, not the local one.
  EXPECT_NEAR(c.Position().x, 0, 1e-4);
  EXPECT_EQ(p.childCount(), 0u);

  // Deeper down, a position is exactly the parent's own placement of the local point.
  c.SetParent(&p);
  c.transform().localRotation = -30;
  c.transform().localScale = {0.5f, 3, 1};
  GameObject& g = world.CreateObject("G", &c);
  g.transform().localPosition = {0.7f, -1.3f, 2};
  // Compared exactly, unlike the checks above: Position must come to the same floats as
  // TransformPoint, so a change to the arithmetic of just one of them can fail here.
  EXPECT_EQ(g.Position().x, c.TransformPoint(g.transform().localPosition.xy()).x);
  EXPECT_EQ(g.Position().y, c.TransformPoint(g.transform().localPosition.xy()).y);
  // Depth takes no part in the rotation: the parent's z plus the local z of 2 times the parent's z
  // scale.
  EXPECT_EQ(g.Position().z, c.Position().z + 2 * c.LossyScale().z);
  g.SetPosition({3, 4, 5});
  EXPECT_NEAR(g.Position().x, 3, 1e-4);
  EXPECT_NEAR(g.Position().y, 4, 1e-4);
  EXPECT_NEAR(g.Position().z, 5, 1e-4);

  // The same at every depth of a long chain, and Pose gives the three one by one.
  GameObject* at = &g;
  for (int depth = 0; depth < 40; ++depth) {
    GameObject& next = world.CreateObject("D", at);
    next.transform().localPosition = {0.25f * float(depth % 3), -0.5f, 0.125f};
    next.transform().localRotation = float(depth % 5) * 7.5f;
    // Depths 0, 4, 8 and so on mirror x, so the chain also passes through negative scales; the y
    // scale and the rotation vary with other periods to mix the combinations.
    next.transform().localScale = {depth % 4 == 0 ? -1.0f : 1.0f, 1.0f + float(depth % 2) * 0.5f, 1};
    const engine::Vec2 local = next.transform().localPosition.xy();
    // Asserts and does not just expect, because an error at one depth would repeat at each depth
    // below it.
    ASSERT_EQ(next.Position().x, at->TransformPoint(local).x) << depth;
    ASSERT_EQ(next.Position().y, at->TransformPoint(local).y) << depth;
    const engine::WorldPose pose = next.Pose();
    ASSERT_EQ(pose.position.x, next.Position().x) << depth;
    ASSERT_EQ(pose.rotation, next.Rotation()) << depth;
    ASSERT_EQ(pose.scale.y, next.LossyScale().y) << depth;
    at = &next;
  }
}

TEST_F(LifecycleTest, HierarchyChangesReachTheMovedObjectAndForOrderItsParent) {
  GameObject& p = world.CreateObject("P");
  GameObject& q = world.CreateObject("Q");
  GameObject& a = world.CreateObject("A", &p);
  GameObject& b = world.CreateObject("B", &p);
  GameObject& c = world.CreateObject("C", &p);
  Add(p, "p");
  Add(q, "q");
  // a and c get no Recorder, so their own calls never show; moving c logs p's line alone.
  Add(b, "b");
  Take();
  // Reads the children of p only, so b disappears from the string once it has another parent.
  auto order = [&] {
    std::string names;
    for (auto h : p.children()) names += h.Get()->name();
    return names;
  };

  struct Step {
    const char* what;
    std::function<void()> apply;
    std::string order;
    std::vector<std::string> calls;
  };
  // Each step starts from the order the previous one left. From ABC, index 0 for b gives BAC, and
  // index 9 is cut to the last place, giving ACB. SetParent with the present parent moves the
  // child to the end, which changes nothing for b in CAB but turns it into CBA for a. Making p a
  // child of its own child a is refused without a call.
  const Step steps[] = {
      {"to the front", [&] { b.SetSiblingIndex(0); }, "BAC", {"b.OnSiblingOrderChanged", "p.OnSiblingOrderChanged"}},
      {"past the end", [&] { b.SetSiblingIndex(9); }, "ACB", {"b.OnSiblingOrderChanged", "p.OnSiblingOrderChanged"}},
      {"a sibling moves", [&] { c.SetSiblingIndex(0); }, "CAB", {"p.OnSiblingOrderChanged"}},
      {"its own place", [&] { a.SetSiblingIndex(1); }, "CAB", {}},
      {"the same parent again", [&] { b.SetParent(&p); }, "CAB", {}},
      {"to the last place under it", [&] { a.SetParent(&p); }, "CBA", {"p.OnSiblingOrderChanged"}},
      {"another parent", [&] { b.SetParent(&q); }, "CA", {"b.OnParentChanged(P)"}},
      {"to the root", [&] { b.SetParent(nullptr); }, "CA", {"b.OnParentChanged(Q)"}},
      {"a root's order", [&] { b.SetSiblingIndex(0); }, "CA", {}},
      {"its own descendant", [&] { p.SetParent(&a); }, "CA", {}},
  };
  for (const Step& s : steps) {
    s.apply();
    EXPECT_EQ(order(), s.order) << s.what;
    EXPECT_EQ(Take(), s.calls) << s.what;
  }
  EXPECT_EQ(c.SiblingIndex(), 0u);
  EXPECT_EQ(a.SiblingIndex(), 1u);
}

TEST(TwoWorlds, HandlesResolveInTheWorldCurrentOnTheThread) {
  World outer(engine::WorldOptions{.logToStderr = false});
  GameObject& kept = outer.CreateObject("Outer");
  const Handle<GameObject> h = kept.handle();
  {
    World inner(engine::WorldOptions{.logToStderr = false});
    // Constructing a World makes it the current one on this thread.
    ASSERT_EQ(World::Current(), &inner);
    EXPECT_NE(h.Get(), &kept) << "the outer World's handle resolves in the outer World only";
    outer.MakeCurrent();
    // Its tables grow while current: the handle still reaches the object.
    for (int i = 0; i < 2000; ++i) outer.CreateObject("More").AddComponent<Recorder>();
    EXPECT_EQ(h.Get(), &kept);
    // inner is current again when its scope ends, so the check below sees what its destructor
    // restores.
    inner.MakeCurrent();
    inner.CreateObject("Inner");
  }
  EXPECT_EQ(World::Current(), &outer) << "the World current before the inner one was made";
  EXPECT_EQ(h.Get(), &kept);
}

TEST(TwoWorlds, EachThreadSeesOnlyItsOwnObjects) {
  auto run = [](const char* name, Handle<GameObject>* out, int* seen) {
    World w(engine::WorldOptions{.logToStderr = false});
    GameObject& o = w.CreateObject(name);
    *out = o.handle();
    for (int i = 0; i < 50; ++i) w.Tick();
    *seen = int(w.RootObjects(World::kPersistentScene).size());
    EXPECT_EQ(w.Find(name), &o);
    // Each thread looks for the name the other one uses; finding it would mean the Worlds share
    // objects.
    EXPECT_EQ(w.Find(std::string(name) == "A" ? "B" : "A"), nullptr);
  };
  Handle<GameObject> ha, hb;
  int sa = 0, sb = 0;
  std::thread ta(run, "A", &ha, &sa), tb(run, "B", &hb, &sb);
  // The joins come before sa and sb are read, since the threads write them as plain ints.
  ta.join();
  tb.join();
  EXPECT_EQ(sa, 1);
  EXPECT_EQ(sb, 1);
  EXPECT_EQ(World::Current(), nullptr) << "this thread never made a World";
}

}  // namespace
