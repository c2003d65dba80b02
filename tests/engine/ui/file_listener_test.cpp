/*
 * Checks event listeners that are written in an asset file rather than added in code. Panel builds
 * the JSON of a small panel, Load writes it to a temporary asset folder and instantiates it, and
 * the events then call methods on two Recorder components by their registered names. The recorders
 * append each call to one log shared through the fixture, which the tests take and compare as a
 * list of strings. Covered are call order, argument passing, targets that are gone, cloning, and
 * the errors for listeners that cannot be bound.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/require_child.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/core/temp_assets.h"

namespace engine::ui {
namespace {

// Writes down every call a panel's listeners make on it, named after its own object.
class Recorder : public Component {
 public:
  void Open() { Note("Open"); }
  void SetCount(std::int32_t n) { Note("SetCount " + std::to_string(n)); }
  // std::to_string writes six decimals, so the first four characters turn 0.5 into "0.50" and 0.25
  // into "0.25".
  void SetRatio(float r) { Note("SetRatio " + std::to_string(r).substr(0, 4)); }
  void SetLabel(const std::string& text) { Note("SetLabel " + text); }
  void SetFlag(bool on) { Note(std::string("SetFlag ") + (on ? "on" : "off")); }
  // The handle is resolved at the time of the call, so an object destroyed since loading is
  // written as "null".
  void Point(Handle<GameObject> at) { Note("Point " + (at.Get() ? At(*at.Get()) : "null")); }
  void Link(Handle<Recorder> other) { Note("Link " + (other.Get() ? At(other->gameObject()) : "null")); }

  // Not owned. While it is null calls are dropped silently, so a test must set it before it fires
  // an event.
  std::vector<std::string>* log = nullptr;

 private:
  // Gives the direct parent and the object's own name, such as "Copy/Left", which tells a clone's
  // recorders from those of the original.
  static std::string At(const GameObject& o) { return (o.parent() ? o.parent()->name() + "/" : "") + o.name(); }
  void Note(const std::string& call) {
    if (log) log->push_back(At(gameObject()) + " " + call);
  }
};

// Listeners in a file find their methods through these names. Between them the signatures cover no
// argument, each plain value type, an object handle and a component handle.
void RegisterRecorder(reflect::Registry& registry) {
  registry.Component<Recorder>("Recorder")
      .Method("Open", &Recorder::Open)
      .Method("SetCount", &Recorder::SetCount, {"n"})
      .Method("SetRatio", &Recorder::SetRatio, {"r"})
      .Method("SetLabel", &Recorder::SetLabel, {"text"})
      .Method("SetFlag", &Recorder::SetFlag, {"on"})
      .Method("Point", &Recorder::Point, {"at"})
      .Method("Link", &Recorder::Link, {"other"});
}

// A panel: a button, a slider and a toggle whose events call the recorders "Left" and "Right".
std::string Panel(const std::string& onClick) {
  // The onClick text is pasted in unquoted as the field's value, so it has to be JSON itself. It
  // need not be a valid listener list, which the load error cases rely on. The slider and toggle
  // listeners give no argument.
  return R"({"name": "Panel", "components": [{"type": "RectTransform"}], "children": [
    {"name": "Left", "components": [{"type": "Recorder"}]},
    {"name": "Right", "components": [{"type": "Recorder"}]},
    {"name": "Button", "components": [{"type": "RectTransform"}, {"type": "Button", "fields": {"onClick": )" +
         onClick + R"(}}]},
    {"name": "Slider", "components": [{"type": "RectTransform"}, {"type": "Slider", "fields": {"onValueChanged": [
      {"target": {"ref": "Left", "component": "Recorder"}, "method": "SetRatio"}]}}]},
    {"name": "Toggle", "components": [{"type": "RectTransform"}, {"type": "Toggle", "fields": {"onValueChanged": [
      {"target": {"ref": "Right", "component": "Recorder"}, "method": "SetFlag"}]}}]}
  ]})";
}

// One listener for each kind of argument. The targets switch between Left and Right, so grouping
// the calls by target instead of keeping the file's order would show in the log.
constexpr const char* kClicks = R"([
  {"target": {"ref": "Left", "component": "Recorder"}, "method": "Open"},
  {"target": {"ref": "Right", "component": "Recorder"}, "method": "SetCount", "int": 7},
  {"target": {"ref": "Left", "component": "Recorder"}, "method": "SetLabel", "string": "名字"},
  {"target": {"ref": "Left", "component": "Recorder"}, "method": "SetRatio", "float": 0.5},
  {"target": {"ref": "Right", "component": "Recorder"}, "method": "SetFlag", "bool": true},
  {"target": {"ref": "Left", "component": "Recorder"}, "method": "Point", "object": {"ref": "Button"}},
  {"target": {"ref": "Left", "component": "Recorder"}, "method": "Link",
   "component": {"ref": "Right", "component": "Recorder"}}])";

class FileListeners : public ::testing::Test {
 protected:
  std::unique_ptr<World> MakeWorld() {
    auto w = std::make_unique<World>(WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
    // Both registrations come before any panel is loaded, because the file refers to component
    // types and methods by name.
    RegisterUiTypes(w->registry());
    RegisterRecorder(w->registry());
    return w;
  }
  // Overwrites the same asset on each call and returns an object owned by the world. An AssetError
  // from Instantiate passes through to the caller, before a log is attached to anything.
  GameObject& Load(World& w, const std::string& onClick) {
    assets.Write("UI/Panel.json", Panel(onClick));
    GameObject& panel = w.Instantiate("UI/Panel");
    for (const char* name : {"Left", "Right"}) RequireChild<Recorder>(panel, name).log = &log;
    return panel;
  }
  // Leaves the log empty, so the next comparison sees only calls made after this one.
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  testing_support::TempAssets assets;
  std::vector<std::string> log;
};

using Calls = std::vector<std::string>;

TEST_F(FileListeners, EachEventCallsItsMethodsInFileOrderThenTheCodeListeners) {
  auto world = MakeWorld();
  GameObject& panel = Load(*world, kClicks);
  Button& button = RequireChild<Button>(panel, "Button");
  button.onClick.AddListener([this] { log.push_back("code"); });
  // Fires onClick directly, without pointer input or a canvas.
  button.OnSubmit();
  EXPECT_EQ(Take(), (Calls{"Panel(Clone)/Left Open", "Panel(Clone)/Right SetCount 7", "Panel(Clone)/Left SetLabel 名字",
                           "Panel(Clone)/Left SetRatio 0.50", "Panel(Clone)/Right SetFlag on",
                           "Panel(Clone)/Left Point Panel(Clone)/Button", "Panel(Clone)/Left Link Panel(Clone)/Right",
                           "code"}));
  // Without an argument in the file, a method taking the event's value receives it.
  RequireChild<Slider>(panel, "Slider").SetValue(0.25f, true);
  RequireChild<Toggle>(panel, "Toggle").SetOn(true);
  EXPECT_EQ(Take(), (Calls{"Panel(Clone)/Left SetRatio 0.25", "Panel(Clone)/Right SetFlag on"}));

  // A listener whose target is gone is passed over; a reference argument that is gone is null.
  world->Destroy(RequireChild<Recorder>(panel, "Right").gameObject());
  // Right was the target of SetCount and SetFlag, so those two calls drop out of the next submit.
  // Link is called on Left and still runs, but its argument pointed at Right and arrives as null.
  world->Tick();
  button.OnSubmit();
  EXPECT_EQ(Take(), (Calls{"Panel(Clone)/Left Open", "Panel(Clone)/Left SetLabel 名字", "Panel(Clone)/Left SetRatio 0.50",
                           "Panel(Clone)/Left Point Panel(Clone)/Button", "Panel(Clone)/Left Link null", "code"}));
}

TEST_F(FileListeners, ACopyCallsIntoItselfAndTakesNoCodeListener) {
  auto world = MakeWorld();
  GameObject& panel = Load(*world, kClicks);
  RequireChild<Button>(panel, "Button").onClick.AddListener([this] { log.push_back("code"); });
  // References inside the panel have to be redirected to the copied objects, both for the
  // listeners' targets and for the arguments of Point and Link.
  GameObject& copy = world->Clone(panel);
  copy.SetName("Copy");
  // The copied recorders need the log before the submit, or their calls would go unrecorded.
  for (const char* name : {"Left", "Right"}) RequireChild<Recorder>(copy, name).log = &log;
  RequireChild<Button>(copy, "Button").OnSubmit();
  // The original's recorders still write to the same log, so a listener that called back into the
  // original would add a "Panel(Clone)" entry. A copied code listener would add "code".
  EXPECT_EQ(Take(), (Calls{"Copy/Left Open", "Copy/Right SetCount 7", "Copy/Left SetLabel 名字", "Copy/Left SetRatio 0.50",
                           "Copy/Right SetFlag on", "Copy/Left Point Copy/Button", "Copy/Left Link Copy/Right"}));
}

TEST_F(FileListeners, AListenerThatCannotBeCalledIsALoadErrorNamingTheField) {
  // Completes a one-entry list whose target is valid, so that the part passed in is the only thing
  // wrong.
  const auto one = [](const std::string& rest) {
    return R"([{"target": {"ref": "Left", "component": "Recorder"}, )" + rest + "}]";
  };
  // The field says where the error is reported. A call that does not fit the method is reported at
  // the method, a bad value or key at that key, and an entry without a target at the entry itself.
  // 3000000000 is refused because Int32 ends at 2147483647.
  const struct {
    std::string onClick;
    const char* field;
    const char* message;
  } cases[] = {
      {one(R"("method": "Close")"), "onClick[0].method", "Recorder has no registered method \"Close\""},
      {one(R"("method": "SetCount", "string": "7")"), "onClick[0].method",
       "method \"SetCount\" of Recorder takes (Int32); the listener gives String"},
      {one(R"("method": "SetCount")"), "onClick[0].method",
       "method \"SetCount\" of Recorder takes (Int32); the listener gives no argument"},
      {one(R"("method": "Open", "int": 1)"), "onClick[0].method", "takes (); the listener gives Int32"},
      {one(R"("method": "Link", "component": {"ref": "Button", "component": "Button"})"), "onClick[0].method",
       "the listener gives Button"},
      {one(R"("method": "SetCount", "int": 1, "float": 2)"), "onClick[0].float", "at most one argument"},
      {one(R"("method": "SetCount", "count": 1)"), "onClick[0].count", "unknown listener key"},
      {one(R"("method": "SetCount", "int": 3000000000)"), "onClick[0].int", "within Int32"},
      {one(R"("method": "SetFlag", "bool": 1)"), "onClick[0].bool", "expected true or false"},
      {R"([{"target": {"ref": "Left"}, "method": "Open"}])", "onClick[0].target", "must name its component"},
      {R"([{"target": {"ref": "Left", "component": "Nothing"}, "method": "Open"}])", "onClick[0].target",
       "unknown component type Nothing"},
      {R"([{"target": {"ref": "Nowhere", "component": "Recorder"}, "method": "Open"}])", "onClick[0].target",
       "missing object"},
      {R"([{"method": "Open"}])", "onClick[0]", "needs a \"target\""},
      {R"({"method": "Open"})", "onClick", "expected a list of listeners"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onClick);
    // Every case rewrites the same asset path, and a new world keeps anything loaded for the
    // previous case out of this one.
    auto world = MakeWorld();
    try {
      Load(*world, c.onClick);
      // Reached only if the load did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find("Panel.json"), std::string::npos) << e.what();
      // Field and message are matched as parts of the text, so the error may carry a longer path
      // or more wording around them.
      EXPECT_NE(e.fieldPath().find(c.field), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The error can come after some objects of the panel have been created, and these must not
    // stay behind in the world.
    EXPECT_TRUE(world->RootObjects(0).empty()) << "nothing of a refused panel is left";
  }
}

}  // namespace
}  // namespace engine::ui
