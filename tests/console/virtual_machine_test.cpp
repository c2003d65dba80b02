/*
 * Runs lines through the whole console and compares the outcome as text: a type and value, null,
 * or a failure message. A table case gets its own fixture and runs its lines in order on it, so
 * that later lines see the variables set by earlier ones and the last outcome is compared. The
 * tests after the tables look at what a text cannot show: how often commands ran, what reached the
 * game's own data, the state after an exception, and the registries of properties, callables and
 * value parsers.
 */
#include "console/virtual_machine.h"

#include <gtest/gtest.h>

#include "console_fixture.h"

namespace console_test {
namespace {

struct EvalCase {
  // Run in order on one machine; the lines before the last usually prepare variables.
  std::vector<std::u16string> lines;
  std::string expected;  // "Type:text", "null" or "!message"
  bool lenient = true;   // IgnoreInvalidSetBehaviour, ReceiveValueFromNonStringType, TreatVoidAsNull
};

// Joins the lines with semicolons, so a failing case shows its whole session.
void PrintTo(const EvalCase& c, std::ostream* os) {
  for (const auto& l : c.lines) *os << console::ToUtf8(l) << "; ";
}

class Evaluator : public testing::TestWithParam<EvalCase> {};

TEST_P(Evaluator, GivesValueOrMessage) {
  // A new fixture for each case, so stored values such as a changed counter do not reach the next
  // one.
  ConsoleFixture fixture(GetParam().lenient);
  EXPECT_EQ(fixture.Run(GetParam().lines), GetParam().expected);
}

using L = std::vector<std::u16string>;

// Only as many arguments are evaluated as the command has parameters, and none for an unknown
// command, so @never.x does not fail there. Text is parsed to the parameter's type: add '4' 2
// gives 6. A missing argument takes its default: inc 5 adds the step 1. The run command returns
// text, so run('add 2 3') gives "5", :int makes it 5, and adding 1 gives 6. Mode accepts a name or
// a value that belongs to a member: 5 is Hard, 3 is refused. A command without a result counts as
// null only in lenient mode.
INSTANTIATE_TEST_SUITE_P(
    Commands, Evaluator,
    testing::Values(
        EvalCase{{u"add 1 2"}, "Int32:3"}, EvalCase{{u"add(1, 2)"}, "Int32:3"},
        EvalCase{{u"add 1"}, "!parameter \"b\" of method \"add\" is not provided"},
        EvalCase{{u"add 1 2 @never.x"}, "Int32:3"},  // extra arguments are not evaluated
        EvalCase{{u"inc 5"}, "Int32:6"}, EvalCase{{u"inc 5 3"}, "Int32:8"},
        EvalCase{{u"nosuch @never.x"}, "!don't know how to handle input \"nosuch\" near \"?nosuch(never.@x)\""},
        EvalCase{{u"takeFloat 5"}, "Single:5"}, EvalCase{{u"printType 5"}, "String:System.Int32"},
        EvalCase{{u"printType abc"}, "String:System.String"}, EvalCase{{u"takeLong 5"}, "Int64:5"},
        EvalCase{{u"add x 2"}, "!cannot parse \"x\" to type \"System.Int32\" near \"?x\""},
        EvalCase{{u"add '4' 2"}, "Int32:6"}, EvalCase{{u"add @s 2"}, "!invalid parameter value \"null\" for \"a\" (System.Int32) near \"?add(s, 2)\""},
        EvalCase{{u"@s = 'q'", u"add @s 2"}, "!invalid parameter type \"System.String\" for \"a\" (System.Int32) near \"?add(s, 2)\""},
        EvalCase{{u"@s = '3'", u"add @s 2"}, "Int32:5"},
        EvalCase{{u"add seven() 1"}, "Int32:8"},
        EvalCase{{u"add 1 (run('add 2 3'):int)"}, "Int32:6"},  // a command may run a line of its own
        EvalCase{{u"@r = run('seven')"}, "null"}, EvalCase{{u"@r = run('seven')", u"@r"}, "String:7"},
        EvalCase{{u"add 1 (run('@zz = 4'):int)"}, "!invalid parameter type \"System.String\" for \"b\" (System.Int32) near \"?add(1, ?run(@zz = 4):?int)\""}, EvalCase{{u"add 1 seven"}, "!cannot parse \"seven\" to type \"System.Int32\" near \"?seven\""},
        EvalCase{{u"hello"}, "null"}, EvalCase{{u"hello"}, "null", false}, EvalCase{{u"@h = hello"}, "null"},
        EvalCase{{u"@h = hello", u"@h"}, "!fatal stack error", false},
        // Enums read a member name, then a member's value (mended: enums had no parser).
        EvalCase{{u"mode Hard"}, "Mode:Hard"}, EvalCase{{u"mode 5"}, "Mode:Hard"}, EvalCase{{u"mode '0'"}, "Mode:Easy"},
        EvalCase{{u"mode 3"}, "!cannot convert \"3\" to type \"game.Mode\" near \"3\""},
        EvalCase{{u"mode hard"}, "!cannot parse \"hard\" to type \"game.Mode\" near \"?hard\""},
        EvalCase{{u"'Easy':Mode"}, "Mode:Easy"},
        // Number literals that do not read fail with the console's own message (mended).
        EvalCase{{u"add 99999999999 1"}, "!cannot read \"99999999999\" as a number of type \"System.Int32\" near \"99999999999\""},
        EvalCase{{u"@v = -"}, "!cannot read \"-\" as a number of type \"System.Int32\" near \"-\""},
        EvalCase{{u"@v = 1.5e"}, "!cannot read \"1.5e\" as a number of type \"System.Single\" near \"1.5ef\""},
        EvalCase{{u"@v = 1.0e99"}, "!cannot read \"1.0e99\" as a number of type \"System.Single\" near \"1.0e99f\""}));

// An assignment gives null at the root but its stored value when nested, so add 3 (@x = 2) is 5. A
// bare word on the right is run as a command, while quoted text stays text unless it names a
// command, as 'getStats' does. Registered variables keep their type: the literal '12' becomes 12
// for counter, but a variable holding 2.5 is refused. Lenient mode turns the 5 in @i into text for
// label; strict mode refuses it. A conversion that does not apply returns its input: 'abc':int
// stays text and true:int stays a Boolean.
INSTANTIATE_TEST_SUITE_P(
    Variables, Evaluator,
    testing::Values(
        EvalCase{{u"@v = 'abc'"}, "null"}, EvalCase{{u"@v = 'abc'", u"@v"}, "String:abc"}, EvalCase{{u"@w"}, "null"},
        EvalCase{{u"@v = abc"}, "!don't know how to handle input \"abc\" near \"?abc()\""},
        EvalCase{{u"@x = 'getStats'", u"@x.hp"}, "Int32:10"},
        EvalCase{{u"print 'getStats'"}, "null"},
        // Mended: a nested assignment yields the value it stored.
        EvalCase{{u"@a = @b = 1", u"@b"}, "Int32:1"}, EvalCase{{u"@a = @b = 1", u"@a"}, "Int32:1"},
        EvalCase{{u"add 3 (@x = 2)"}, "Int32:5"}, EvalCase{{u"@c = (@counter = 4)", u"@c"}, "Int32:4"},
        EvalCase{{u"5 = 3"}, "Int32:3"}, EvalCase{{u"5 = 3"}, "!cannot assign value to <ValueGetter> near \"5 = 3\"", false},
        EvalCase{{u"@i = 5", u"@label = @i", u"@label"}, "String:5"},
        EvalCase{{u"@i = 5", u"@label = @i"}, "!cannot assign \"5(System.Int32)\" to \"label (string)\" near \"label = i\"", false},
        EvalCase{{u"@counter = null"}, "!cannot convert \"null\" to type \"System.Int32\" near \"null\""},
        EvalCase{{u"@counter = @n"}, "!cannot assign \"null\" to \"counter\" near \"counter = n\""},
        // Text is a reference type: null stored as text is the empty text, never the word "null".
        EvalCase{{u"@label = 'x'", u"@label = null", u"@label"}, "String:"},
        EvalCase{{u"@label = 'x'", u"@label = @n", u"@label"}, "String:"},
        EvalCase{{u"@stats.name = null", u"@stats.name"}, "String:"},
        EvalCase{{u"null:string"}, "null"}, EvalCase{{u"@n:string"}, "null"},
        EvalCase{{u"@counter = '12'", u"@counter"}, "Int32:12"},
        EvalCase{{u"@counter = 'abc'"}, "!cannot parse \"abc\" to type \"System.Int32\" near \"abc\""},
        EvalCase{{u"@f = 2.5", u"@counter = @f"}, "!cannot assign \"2.5 (System.Single)\" to counter (System.Int32) near \"counter = f\""},
        EvalCase{{u"@counter = seven", u"@counter"}, "Int32:7"},
        EvalCase{{u"@counter = add"}, "!parameter \"a\" of method \"add\" is not provided"},
        EvalCase{{u"@counter = @stats.Heal"}, "!cannot assign <Callable> to \"counter\" near \"counter = stats.@Heal\""},
        EvalCase{{u"@readOnly = 1"}, "!property \"readOnly (System.Int32)\" has no setter"},
        EvalCase{{u"@writeOnly"}, "!property \"writeOnly (System.Int32)\" has no getter"},
        EvalCase{{u"@writeOnly = 4", u"@readOnly"}, "Int32:4"},
        EvalCase{{u"@fieldCount = 3", u"@fieldCount"}, "Int32:3"},
        EvalCase{{u"5:float"}, "Single:5"}, EvalCase{{u"'12':int"}, "Int32:12"}, EvalCase{{u"'abc':int"}, "String:abc"},
        EvalCase{{u"null:int"}, "!cannot convert \"null\" to \"System.Int32\" near \"null:?int\""},
        EvalCase{{u"1:nosuchalias"}, "Int32:1"}, EvalCase{{u"2.5:string"}, "String:2.5"},
        EvalCase{{u"true:int"}, "Boolean:true"}, EvalCase{{u"'7':long"}, "Int64:7"}, EvalCase{{u"'7':decimal"}, "Decimal:7"}));

// The vector pos is read as a copy, so a store into pos.x changes the copy and then writes it back
// to stats: (1, 2, 3) becomes (5, 2, 3). @m = @stats.pos makes a separate copy, so @m.x = 9 leaves
// stats at 1. The result of getStats() has no variable to write back to, and a store into it is
// refused rather than lost. For an unknown member, a read names the type and a store names the
// variable. Length counts UTF-16 units: one for the first character and two for the second give 3.
INSTANTIATE_TEST_SUITE_P(
    Members, Evaluator,
    testing::Values(
        EvalCase{{u"@stats.hp"}, "Int32:10"}, EvalCase{{u"@stats.pos"}, "Vector3:(1, 2, 3)"},
        EvalCase{{u"@stats.x = 1"}, "!\"stats\" has no member named \"x\" near \"stats.@x = 1\""},
        EvalCase{{u"@stats.x"}, "!\"game.Stats\" has no member named \"x\" near \"stats.@x\""},
        EvalCase{{u"@stats.Heal = 1"}, "!cannot write value to \"stats.Heal\" near \"stats.@Heal = 1\""},
        EvalCase{{u"@q.x"}, "!cannot get member from null near \"q.@x\""},
        EvalCase{{u"@q.x = 1"}, "!cannot write value to \"null.x\" near \"q.@x = 1\""},
        EvalCase{{u"@stats.hp = seven", u"@stats.hp"}, "Int32:7"},
        EvalCase{{u"@stats.hp = 4", u"@stats.hp"}, "Int32:4"},
        EvalCase{{u"@stats.speed = 3", u"@stats.speed"}, "Single:3"},
        EvalCase{{u"@stats.name = hi", u"@stats.name"}, "String:hi"},
        EvalCase{{u"@stats.mode = Easy", u"@stats.mode"}, "Mode:Easy"},
        EvalCase{{u"@stats.big = 5", u"@stats.big"}, "Int64:5"},
        EvalCase{{u"@stats.Level = 4", u"@stats.Level"}, "Int32:4"},
        EvalCase{{u"@stats.Heal"}, "MethodInfo:Int32 Heal(Int32 amount)"},
        EvalCase{{u"@stats.Heal(5)"}, "Int32:15"},
        EvalCase{{u"@stats.Heal.Name"}, "String:Heal"},
        EvalCase{{u"printType(abc.Length)"}, "String:System.Int32"},
        EvalCase{{u"@t = '\u4F60\U0001F600'", u"@t.Length"}, "Int32:3"},
        EvalCase{{u"@stats.hp(5)"}, "!<ValueProperty> is not callable near \"stats.@hp(5)\""},
        // Mended: stores into members of copies are written back along the chain of variables.
        EvalCase{{u"@stats.pos.x = 5", u"@stats.pos.x"}, "Single:5"},
        EvalCase{{u"@stats.pos.x = 5", u"@stats.pos"}, "Vector3:(5, 2, 3)"},
        EvalCase{{u"@m = @stats.pos", u"@m.x = 9", u"@m.x"}, "Single:9"},
        EvalCase{{u"@m = @stats.pos", u"@m.x = 9", u"@stats.pos.x"}, "Single:1"},
        EvalCase{{u"getStats().hp = 5"}, "!cannot write value to \"hp\" of a copy of \"game.Stats\": no variable holds it"},
        EvalCase{{u"@stats.ints[0].x = 5"}, "!\"\" has no member named \"x\" near \"stats.@ints[0].@x = 5\""}));

// A Boolean index counts as 0 or 1, so ints[true] is the second element. List indexes outside the
// range fail, negative ones too. A missing dictionary key reads as null, while a store adds it; an
// int is not converted into a text key. Grid chooses its indexer by the type of the index. A
// literal is converted to the element type, so '8' is stored as 8, but 1.5 does not fit an int,
// whether given directly or through a variable. Elements of a returned copy can be read but not
// stored.
INSTANTIATE_TEST_SUITE_P(
    Elements, Evaluator,
    testing::Values(
        EvalCase{{u"@stats.ints[1]"}, "Int32:2"}, EvalCase{{u"@stats.ints[true]"}, "Int32:2"},
        EvalCase{{u"@stats.ints[false]"}, "Int32:1"},
        EvalCase{{u"@stats.ints[1] = 5", u"@stats.ints[1]"}, "Int32:5"},
        EvalCase{{u"@i = 2", u"@stats.ints[@i]"}, "Int32:3"},
        EvalCase{{u"@stats.ints[3]"}, "!index out of range: 3"}, EvalCase{{u"@stats.ints[-1] = 0"}, "!index out of range: -1"},
        EvalCase{{u"@stats.scores['k'] = 2", u"@stats.scores['k']"}, "Int32:2"},
        EvalCase{{u"@stats.scores['new'] = 3", u"@stats.scores['new']"}, "Int32:3"},
        EvalCase{{u"@stats.scores['zz']"}, "null"},
        EvalCase{{u"@stats.scores[1]"}, "!cannot index object of type System.Collections.Generic.Dictionary"},
        EvalCase{{u"@stats.scores[1] = 1"}, "!cannot set element of <ValueProperty> near \"stats.@scores[1] = 1\""},
        EvalCase{{u"@stats.slots[2] = 4", u"@stats.slots[2]"}, "Int32:4"},
        EvalCase{{u"@grid[2] = 7", u"@grid[2]"}, "Int32:7"}, EvalCase{{u"@grid['first']"}, "Int32:11"},
        EvalCase{{u"@grid['b'] = 2", u"@grid['b']"}, "Int32:2"},
        EvalCase{{u"@stats.hp[0]"}, "!cannot index object of type System.Int32"},
        EvalCase{{u"@stats.hp[0] = 1"}, "!cannot set element of <ValueProperty> near \"stats.@hp[0] = 1\""},
        EvalCase{{u"@stats.ints[@n]"}, "!cannot index object by null"},
        EvalCase{{u"@stats.ints[@n] = 1"}, "!null cannot be index \"stats.@ints[n] = 1\""},
        EvalCase{{u"@q[0]"}, "!cannot get element from \"null\" near \"q[0]\""},
        EvalCase{{u"@q[0] = 1"}, "!cannot set element of null near \"q[0] = 1\""},
        // Mended: element stores convert the value as member stores do; a float into an int still fails.
        EvalCase{{u"@stats.floats[0] = 1", u"@stats.floats[0]"}, "Single:1"},
        EvalCase{{u"@stats.ints[0] = '8'", u"@stats.ints[0]"}, "Int32:8"},
        EvalCase{{u"@stats.ints[0] = 1.5"}, "!cannot convert \"1.5\" to type \"System.Int32\" near \"1.5f\""},
        EvalCase{{u"@f = 1.5", u"@stats.ints[0] = @f"},
                 "!cannot set \"System.Single\" to element of \"System.Collections.Generic.List\" object"},
        EvalCase{{u"getStats().ints[0] = 1"},
                 "!cannot write value to \"ints\" of a copy of \"game.Stats\": no variable holds it"},
        EvalCase{{u"getInts()[0] = 1"},
                 "!cannot set element of a copy of \"System.Collections.Generic.List\" near \"?getInts()[0] = 1\": no variable holds it"},
        EvalCase{{u"getInts()[1]"}, "Int32:2"},
        EvalCase{{u"@l = @stats.ints", u"@l[0] = 9", u"@l[0]"}, "Int32:9"}));

TEST(EvaluatorEffects, CommandsRunOnceWithConvertedArguments) {
  ConsoleFixture fixture;
  EXPECT_EQ(fixture.Run(u"print 5"), "null");
  EXPECT_EQ(fixture.Run(u"print 'getStats'"), "null");
  EXPECT_EQ(fixture.Run(u"@x = hello"), "null");
  EXPECT_EQ(fixture.Run(u"print null"), "null");
  // Comparing the whole list shows that each command ran exactly once. The entry "hello" comes
  // from the command on the right of the assignment, and null reaches print as empty text.
  EXPECT_EQ(fixture.printed, (std::vector<std::string>{"5", "getStats", "hello", ""}));
}

TEST(EvaluatorEffects, StoresReachTheGameState) {
  ConsoleFixture fixture;
  // The first store goes through a copy of pos, so it arrives only if the changed vector is
  // written back.
  fixture.Run({u"@stats.pos.y = 7", u"@stats.ints[2] = 30", u"@stats.scores['x'] = 4", u"@counter = 3"});
  // Reads the game's own fields directly, because a console read could not tell a real store from
  // one kept inside the machine.
  EXPECT_EQ(fixture.stats.pos.y, 7.0f);
  EXPECT_EQ(fixture.stats.ints[2], 30);
  EXPECT_EQ(fixture.stats.scores.at("x"), 4);
  EXPECT_EQ(fixture.counter, 3);
}

TEST(EvaluatorEffects, MethodFailuresPassThroughAndTheStackIsLeftEmpty) {
  ConsoleFixture fixture;
  console::Lexer lexer;
  console::SyntaxAnalyzer parser;
  // Calls the machine directly so that the exception itself arrives here. It is thrown while add
  // is still collecting its arguments.
  EXPECT_THROW(fixture.vm.ExecuteRoot(*parser.Analyze(lexer.Parse(u"add fail() 1"))), std::runtime_error);
  // The same machine must work on; operands left behind by the abandoned add could spoil this
  // result.
  EXPECT_EQ(fixture.Run(u"seven"), "Int32:7");
}

TEST(EvaluatorRegistries, KeepOrderAndOverwriteOnlyWhenAsked) {
  ConsoleFixture fixture;
  auto& vm = fixture.vm;
  const auto& cheats = *fixture.registry.Get<Cheats>();
  auto first = vm.AllCallables();
  // Guards the access to the first entry below.
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first[0]->Name(), "add");
  // The name is already registered, so without permission to overwrite the call returns false.
  EXPECT_FALSE(vm.RegisterCallable(console::CSharpUtils::CreateStackCallable(fixture.registry, cheats.methods[1]), false));
  // With overwriting allowed, the new property takes the place of the old one and keeps its
  // position in the list.
  EXPECT_TRUE(vm.RegisterProperty(std::make_shared<console::StackPropertyCustom>("counter", 1), true));
  EXPECT_EQ(vm.AllProperties()[1]->Name(), "counter");  // replaced in place
  vm.SetLocalVariable("loc", std::string("v"));
  EXPECT_EQ(std::any_cast<std::string>(vm.GetLocalVariable("loc")), "v");
  EXPECT_FALSE(vm.GetLocalVariable("none").has_value());
  // A local variable is listed with the registered properties; a new one goes to the end.
  EXPECT_EQ(vm.AllProperties().back()->Name(), "loc");
  EXPECT_EQ(*vm.GetPropertyType("loc"), typeid(std::string));
  EXPECT_EQ(*vm.GetPropertyType("stats"), typeid(Stats));
  EXPECT_FALSE(vm.GetPropertyType("none").has_value());
  // The type of a callable is that of the method reference, not of the value the command returns.
  EXPECT_EQ(*vm.GetCallableType("add"), typeid(engine::reflect::MethodRef));
  EXPECT_FALSE(vm.GetCallableType("none").has_value());
}

TEST(EvaluatorRegistries, CustomParsersComeFirstAndAThrowingOneFailsSoftly) {
  ConsoleFixture fixture;
  // The parser has three outcomes. For "ten" it sets the output and returns true, so add ten 1
  // gives 11. Returning false declines the text and leaves it to the built-in parser, which is how
  // '5' is still read as 5. An exception counts as a failed parse and does not leave the console.
  fixture.vm.RegisterValueParser(typeid(int), [](const std::string& t, std::any& out) {
    if (t == "boom") throw std::runtime_error("parser");
    if (t != "ten") return false;
    out = 10;
    return true;
  });
  EXPECT_EQ(fixture.Run(u"add ten 1"), "Int32:11");
  EXPECT_EQ(fixture.Run(u"add 2 1"), "Int32:3");
  // The thrown text "parser" does not appear; the user sees the usual message for unreadable
  // input.
  EXPECT_EQ(fixture.Run(u"add boom 1"), "!cannot parse \"boom\" to type \"System.Int32\" near \"?boom\"");
  EXPECT_EQ(fixture.Run(u"'5':Int32"), "Int32:5");  // a parser without alias is reached by the short name
}

}  // namespace
}  // namespace console_test
