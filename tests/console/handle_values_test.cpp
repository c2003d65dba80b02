/*
 * Runs console lines against variables and commands that carry handles to a component in a live
 * world. The fixture makes the world current, describes the component and a record of static
 * members to the registry, and registers those members with a virtual machine. A line then passes
 * through lexer, parser and machine, and the tests compare the returned value, the component
 * itself or the failure text. The tests on dead handles call Destroy and then Tick before they
 * expect null.
 */
#include <gtest/gtest.h>

#include "console/command_system_exception.h"
#include "console/csharp_utils.h"
#include "console/lexer.h"
#include "console/syntax_analyzer.h"
#include "console/virtual_machine.h"
#include "engine/core/world.h"

namespace {

// A component reached through a handle: writes go to the live object, a destroyed one is null.
class Walker : public engine::Component {
 public:
  int hp = 3;
  std::vector<int> marks{0, 0};
};

// Has no data: its registered members are static and work through lambdas on the fixture.
struct Scene {};

class HandleValues : public testing::Test {
 protected:
  // The property lambdas capture this and read the fields when called, so "walker" can be
  // registered before the handle is assigned at the end.
  HandleValues() {
    world.MakeCurrent();
    auto& registry = world.registry();
    registry.Component<Walker>("Walker", "game.Walker").Field("hp", &Walker::hp).Field("marks", &Walker::marks);
    registry.Record<Scene>("Scene", "game.Scene")
        .StaticProperty<engine::Handle<Walker>>("walker", [this] { return walker; })
        .StaticMethod<int, engine::Handle<Walker>>(
            "hpOf", [](engine::Handle<Walker> w) { return w ? w->hp : -1; }, {"who"})
        .StaticMethod<int, int>("twice", [](int v) { return 2 * v; }, {"v"})
        .StaticProperty<int>("count", [this] { return count; }, [this](int v) { count = v; })
        .StaticProperty<engine::Handle<Walker>>(
            "target", [this] { return target; }, [this](engine::Handle<Walker> w) { target = w; });
    const auto& scene = *registry.Get<Scene>();
    for (const auto& p : scene.properties)
      vm.RegisterProperty(console::CSharpUtils::CreateStackProperty(registry, p, p.name), true);
    for (const auto& m : scene.methods) vm.RegisterCallable(console::CSharpUtils::CreateStackCallable(registry, m), true);
    engine::GameObject& object = world.CreateObject("W");
    walker = object.AddComponent<Walker>().HandleAs<Walker>();
  }

  // An empty std::any stands for null; a failure leaves as an exception.
  std::any Run(std::u16string_view line) { return vm.ExecuteRoot(*parser.Analyze(lexer.Parse(line))); }
  // Catches console failures only, so another exception type fails the test. A line that succeeds
  // gives "no failure", which matches no expected message.
  std::string Message(std::u16string_view line) {
    try {
      Run(line);
    } catch (const console::CommandSystemException& e) {
      return e.what();
    }
    return "no failure";
  }

  // Must be declared before vm, which is built from this world's registry and has to be destroyed
  // first.
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  console::VirtualMachine vm{world.registry(), true, true, true};
  console::Lexer lexer;
  console::SyntaxAnalyzer parser;
  engine::Handle<Walker> walker;
  engine::Handle<Walker> target;
  int count = 0;
};

TEST_F(HandleValues, StoresReachTheLiveComponent) {
  Run(u"@walker.hp = 9");
  Run(u"@walker.marks[1] = 4");
  EXPECT_EQ(walker->hp, 9);
  EXPECT_EQ(walker->marks[1], 4);
  EXPECT_EQ(std::any_cast<int>(Run(u"hpOf @walker")), 9);
  EXPECT_EQ(std::any_cast<int>(Run(u"@walker.hp")), 9);
}

TEST_F(HandleValues, ADestroyedComponentReadsAsNull) {
  Run(u"@w = @walker");
  world.Destroy(*walker.Get());
  world.Tick();
  ASSERT_FALSE(walker);
  EXPECT_FALSE(Run(u"@w").has_value());
  // A member store fails as a write to "null.hp", but the element store must first read marks from
  // null and so fails as a member read.
  EXPECT_EQ(Message(u"@w.hp"), "cannot get member from null near \"w.@hp\"");
  EXPECT_EQ(Message(u"@w.hp = 1"), "cannot write value to \"null.hp\" near \"w.@hp = 1\"");
  EXPECT_EQ(Message(u"@w.marks[0] = 1"), "cannot get member from null near \"w.@marks\"");
  // The command does run: it receives a null handle and its lambda returns -1, as for the literal
  // null.
  EXPECT_EQ(std::any_cast<int>(Run(u"hpOf @w")), -1);
  EXPECT_EQ(std::any_cast<int>(Run(u"hpOf null")), -1);
}

// A destroyed handle is null where values are bound, stored or converted, as it is on access.
TEST_F(HandleValues, ADestroyedComponentIsNullForValueTypes) {
  Run(u"@w = @walker");
  // Fills target with the live handle, so that the later store of the dead one has something to
  // replace.
  Run(u"@target = @walker");
  world.Destroy(*walker.Get());
  world.Tick();
  EXPECT_EQ(Message(u"twice @w"), "invalid parameter value \"null\" for \"v\" (System.Int32) near \"?twice(w)\"");
  EXPECT_EQ(Message(u"@count = @w"), "cannot assign \"null\" to \"count\" near \"count = w\"");
  EXPECT_EQ(Message(u"@w:int"), "cannot convert \"null\" to \"System.Int32\" near \"w:?int\"");
  // Text may be null, so this conversion gives null where the one to int fails.
  EXPECT_FALSE(Run(u"@w:string").has_value());
  Run(u"@target = @w");
  EXPECT_EQ(target, engine::Handle<Walker>());
}

TEST_F(HandleValues, MessagesNameTheHandlesTargetType) {
  EXPECT_EQ(Message(u"hpOf 5"), "cannot convert \"5\" to type \"game.Walker\" near \"5\"");
  EXPECT_EQ(Message(u"@count = @walker"),
            "cannot assign \"Walker (game.Walker)\" to count (System.Int32) near \"count = walker\"");
}

}  // namespace
