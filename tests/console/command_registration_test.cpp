/*
 * Registers static functions, properties and parsers as console commands and checks them by
 * running input lines. Module functions record their types in the order given to the console, so a
 * later one can replace an earlier name. Wrong signatures are refused while compiling, which the
 * static assertions check; names, defaults and error texts are checked at run time. A result reads
 * as its type name and value, such as Int32:2, and a failure as an exclamation mark and its
 * message.
 */
#include "console/command_registrar.h"

#include <gtest/gtest.h>

#include "console/command.h"
#include "console/command_creator.h"
#include "example_console.h"

namespace console_test {
namespace {

// Inc and Greet have C++ defaults, which a function pointer does not carry, so the module has to
// state them again.
struct First {
  static int Dup() { return 1; }
  static int Other() { return 0; }
  static int Inc(int value, int step = 1) { return value + step; }
  static std::string Greet(std::string who = "you", int times = 2) {
    std::string out;
    for (int i = 0; i < times; ++i) out += "hi " + who + ";";
    return out;
  }
  int Instance() const { return 0; }
};
// Kept as a service of the world instead of a static, so the value belongs to the world that is
// current.
struct SecretState : engine::Service {
  int value = 0;
};

struct Second {
  static int Dup() { return 2; }
  static int ReadOnly() { return secret(); }
  static void WriteOnly(int v) { secret() = v; }
  // Finds the state in the current world or adds it on first use, starting at 0. A world must be
  // current, since the pointer is dereferenced at once; the reference serves both reading and
  // assigning.
  static int& secret() {
    engine::World& world = *engine::World::Current();
    if (auto* state = world.FindService<SecretState>()) return state->value;
    return world.AddService<SecretState>().value;
  }
  // The result depends on the text's length alone, so 'abc' becoming (3, 0) shows that this parser
  // ran.
  static bool ParseGrid(const std::string& text, std::any& out) {
    out = engine::Vec2{static_cast<float>(text.size()), 0};
    return true;
  }
  static bool WrongParser(const std::string&, std::any) { return true; }
  static int WrongParserResult(const std::string&, std::any&) { return 1; }
};

// The values after the names are defaults for the last parameters: Inc's 1 belongs to step and
// leaves value required, while Greet's two cover both.
void FirstModule(console::CommandRegistrar& r) {
  r.Commands(r.registry().Record<First>("First", "test.First"))
      .Command<&First::Dup>("Dup", console::CommandAttribute("dup"), {})
      .Command<&First::Other>("Other", console::CommandAttribute("other"), {})
      .Command<&First::Inc>("Inc", console::CommandAttribute("inc"), {"value", "step"}, 1)
      .Command<&First::Greet>("Greet", console::CommandAttribute("greet"), {"who", "times"}, "you", 2);
}

// Registers dup a second time. A property without a name in its attribute goes by its member name,
// ReadOnly, while WriteOnly answers to wo.
void SecondModule(console::CommandRegistrar& r) {
  r.Commands(r.registry().Record<Second>("Second", "test.Second"))
      .Command<&Second::Dup>("Dup", console::CommandAttribute("dup"), {})
      .ReadOnlyProperty<&Second::ReadOnly>("ReadOnly", console::CommandPropertyAttribute())
      .WriteOnlyProperty<&Second::WriteOnly>("WriteOnly", console::CommandPropertyAttribute("wo"))
      .Parser<&Second::ParseGrid>(console::CommandValueParserAttribute(typeid(engine::Vec2)));
}

// The checks the registration makes while compiling.
static_assert(console::StaticFunction<&First::Dup>);
static_assert(!console::StaticFunction<&First::Instance>, "an instance method is no command");
static_assert(console::ValueParserFunction<&Second::ParseGrid>);
static_assert(!console::ValueParserFunction<&Second::WrongParser>, "the data slot must be by reference");
static_assert(!console::ValueParserFunction<&Second::WrongParserResult>, "the result must be bool");
static_assert(!console::ValueParserFunction<&First::Dup>);
static_assert(console::StaticGetter<&Second::ReadOnly> && !console::StaticGetter<&Second::WriteOnly>);
static_assert(console::StaticSetter<&Second::WriteOnly> && !console::StaticSetter<&Second::ReadOnly>);
static_assert(std::is_constructible_v<console::ParameterNames<0>>);
static_assert(!std::is_constructible_v<console::ParameterNames<1>>, "one name per parameter");
static_assert(!std::is_constructible_v<console::ParameterNames<2>, const char*>, "one name per parameter");
static_assert(!std::is_constructible_v<console::ParameterNames<1>, const char*, const char*>);

// Instance members cannot be registered: a member pointer is neither a command nor a static field.
template <class B, auto F>
concept CanRegisterCommand = requires(B b) {
  b.template Command<F>(std::string(), console::CommandAttribute(), console::ParameterNames<0>());
};
template <class B, class M>
concept CanRegisterField = requires(B b, M m) { b.Variable(std::string(), console::CommandPropertyAttribute(), m); };
// The accepted cases matter as much as the refused ones: they show that the concept's expression
// is valid, so a refusal comes from the member pointer.
static_assert(CanRegisterCommand<console::CommandTypeBuilder<First>, &First::Dup>);
static_assert(!CanRegisterCommand<console::CommandTypeBuilder<First>, &First::Instance>);
static_assert(CanRegisterField<console::CommandTypeBuilder<First>, int*>);
static_assert(!CanRegisterField<console::CommandTypeBuilder<First>, int First::*>);

TEST(CommandRegistration, LaterModuleWinsAtTheEarlierPlace) {
  ExampleConsole console({&FirstModule, &SecondModule});
  EXPECT_EQ(console.Run(u"dup"), "Int32:2");
  // Equal scores leave the registration order visible: dup stays first although Second's function
  // replaced the one behind it.
  auto constant = [](std::u16string_view, std::u16string_view) { return 0.5f; };
  EXPECT_EQ(console.Primaries(console.system->QueryCommands(u"d", 8, constant)),
            (std::vector<std::string>{"dup", "other", "inc", "greet"}));
}

// Each default restated at registration equals the C++ default of the function.
TEST(CommandRegistration, RestatedDefaultsEqualTheCppDefaults) {
  ExampleConsole console({&FirstModule});
  // The line runs with the registered default and the direct call with the declared one; both must
  // give 6.
  EXPECT_EQ(console.Run(u"inc 5"), "Int32:" + std::to_string(First::Inc(5)));
  EXPECT_EQ(console.Run(u"inc 5 3"), "Int32:8");
  EXPECT_EQ(console.Run(u"greet"), "String:" + First::Greet());
  EXPECT_EQ(console.Run(u"greet me"), "String:" + First::Greet("me"));
}

TEST(CommandRegistration, ReadOnlyWriteOnlyAndParserWithoutAlias) {
  ExampleConsole console({&FirstModule, &SecondModule});
  // Writes to the same world service that the console's getter reads, so the console must exist
  // first.
  Second::secret() = 4;
  EXPECT_EQ(console.Run(u"@ReadOnly"), "Int32:4");
  EXPECT_EQ(console.Run(u"@ReadOnly = 1"), "!property \"ReadOnly (System.Int32)\" has no setter");
  EXPECT_EQ(console.Run(u"@wo = 9"), "null");
  EXPECT_EQ(Second::secret(), 9);
  // The error names the member, WriteOnly, not the wo that was typed.
  EXPECT_EQ(console.Run(u"@wo"), "!property \"WriteOnly (System.Int32)\" has no getter");
  EXPECT_EQ(console.Run(u"'abc':Vector2"), "Vector2:(3, 0)");
  EXPECT_EQ(console.Run(u"@First"), "null");  // a type is no variable
}

TEST(CommandRegistration, ExampleNamesAndTexts) {
  ExampleConsole console;
  std::vector<std::string> commands;
  for (const auto& c : console::CommandCreator::CollectCommands(console.world.registry(), console.catalog))
    commands.push_back(c->ToString());
  EXPECT_EQ(commands, (std::vector<std::string>{"print : command has no description", "add : command has no description",
                                                "printType : command has no description"}));
  std::vector<std::string> variables;
  for (const auto& v : console::CommandCreator::CollectProperties(console.world.registry(), console.catalog))
    variables.push_back(v->name + "|" + v->description + "|" + (v->tag ? *v->tag : "none"));
  EXPECT_EQ(variables, (std::vector<std::string>{"myObj|property has no description|none",
                                                 "player|property has no description|none"}));
  // Stops here on a wrong count, before index 1 is read.
  ASSERT_EQ(console.catalog.parsers.size(), 2u);
  EXPECT_EQ(*console.catalog.parsers[1].alias, "v3");
}

// A missing or empty filter accepts the command; otherwise the tag must match. The command is
// built directly on a registry of its own, so no console is involved.
TEST(CommandRegistration, CommandTagFilter) {
  engine::reflect::Registry registry;
  registry.Record<First>("First", "test.First").StaticMethod<int>("Dup", [] { return 1; });
  console::Command command("dup", "d", std::string("cheat"), registry, registry.Get<First>()->methods[0]);
  EXPECT_TRUE(command.CompareTag(std::nullopt));
  EXPECT_TRUE(command.CompareTag(std::string()));
  EXPECT_TRUE(command.CompareTag(std::string("cheat")));
  EXPECT_FALSE(command.CompareTag(std::string("debug")));
  EXPECT_EQ(command.Name(), "dup");
  EXPECT_EQ(command.methodInfo.name, "Dup");
}

}  // namespace
}  // namespace console_test
