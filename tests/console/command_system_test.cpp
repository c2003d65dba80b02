/*
 * Drives the command system from input text to outcome: running lines, suggesting completions,
 * putting a chosen one back into the line, and ranking and caching candidates. Typing remembers
 * the part of the text being completed, and taking a suggestion relies on it, so the two calls
 * must come in that order. Queries receive their scoring function as an argument, which lets tests
 * swap in a constant or counting one to study order, thresholds and caching apart from similarity.
 * Each test builds its own console.
 */
#include "console/command_system.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "console/command.h"
#include "console/command_registrar.h"
#include "console/csharp_utils.h"
#include "console/examples/command_example.h"
#include "console/examples/example_cmd.h"
#include "example_console.h"

namespace console_test {
namespace {

struct Failing {
  static int Boom() { throw std::runtime_error("boom"); }
  static int Nested() {
    try {
      throw std::invalid_argument("inner cause");
    } catch (...) {
      // Must run inside the catch block, where the current exception is captured as the nested
      // one. The reported message is then "inner cause", not "wrapper".
      std::throw_with_nested(std::runtime_error("wrapper"));
    }
  }
};

void FailingModule(console::CommandRegistrar& r) {
  r.Commands(r.registry().Record<Failing>("Failing", "test.Failing"))
      .Command<&Failing::Boom>("Boom", console::CommandAttribute("boom"), {})
      .Command<&Failing::Nested>("Nested", console::CommandAttribute("nested"), {});
}

TEST(CommandSystem, ExecuteGivesValueOrFailure) {
  ExampleConsole console({&console::examples::RegisterExampleCommands, &FailingModule});
  std::any result = 5;
  // An empty return means success; a failure comes back as an object with a message and the
  // exception.
  EXPECT_FALSE(console.system->Execute(u"add 1 2", result));
  EXPECT_EQ(std::any_cast<int>(result), 3);

  const std::pair<std::u16string, std::string> failures[] = {
      {u"", "Input string is empty"},
      {u"'abc", "String not terminated near <abc>"},
      {u"add(1", "Unexpected token TK_EOF near \"..add(1\""},
      {u"add x 2", "cannot parse \"x\" to type \"System.Int32\" near \"?x\""},
      {u"boom", "boom"},           // the command's own failure
      {u"nested", "inner cause"},  // the innermost cause of a nested failure
  };
  for (const auto& [line, message] : failures) {
    // Filled before each run, so the last check in the loop shows that a failure clears the old
    // value.
    result = 1;
    auto failure = console.system->Execute(line, result);
    ASSERT_TRUE(failure) << console::ToUtf8(line);
    EXPECT_EQ(failure->message, message);
    EXPECT_TRUE(failure->exception);
    EXPECT_FALSE(result.has_value());
  }
}

TEST(CommandSystem, SuggestionsAndTaking) {
  ExampleConsole console;
  auto& system = *console.system;
  EXPECT_TRUE(console.Type(u"").empty());
  EXPECT_EQ(system.lastQueryStr(), u"");

  EXPECT_EQ(console.Primaries(console.Type(u"@pl")), (std::vector<std::string>{"player"}));
  // Cuts the remembered query from the end of the text and appends the choice: "@pl" loses "pl"
  // and gains "player".
  EXPECT_EQ(system.TakeSuggestion(u"@pl", "player"), u"@player");
  EXPECT_EQ(console.Primaries(console.Type(u"@player.po")), (std::vector<std::string>{"pos"}));
  EXPECT_EQ(system.TakeSuggestion(u"@player.po", "pos"), u"@player.pos");
  EXPECT_EQ(console.Type(u"@player.po")[0].ToString(), "pos :Vector3");

  console.Type(u"add ");
  // After a space the query is empty, so nothing is cut and the word is simply appended.
  EXPECT_EQ(system.lastQueryStr(), u"");
  EXPECT_EQ(system.TakeSuggestion(u"add ", "print"), u"add print");

  // Mended: completing a word after a member name keeps the space.
  EXPECT_EQ(console.Primaries(console.Type(u"@player.pos pri")), (std::vector<std::string>{"print", "printType"}));
  EXPECT_EQ(system.TakeSuggestion(u"@player.pos pri", "print"), u"@player.pos print");

  // The caret moved left after the request: the text no longer ends with the query, nothing is cut.
  console.Type(u"@player.po");
  EXPECT_EQ(system.TakeSuggestion(u"@p", "pos"), u"@ppos");
}

std::vector<std::string> Commands(ExampleConsole& console, std::u16string_view query, int count = 8) {
  return console.Primaries(console.system->QueryCommands(query, count, console::CLIUtils::FindSimilarity));
}
std::vector<std::string> Variables(ExampleConsole& console, std::u16string_view query, int count = 8) {
  return console.Primaries(console.system->QueryVariable(query, count, console::CLIUtils::FindSimilarity));
}

TEST(CommandSystem, RankingByScoreAndThreshold) {
  ExampleConsole console;
  using V = std::vector<std::string>;
  EXPECT_EQ(Commands(console, u"print"), (V{"print", "printType"}));
  // pr scores 2/5 against print but 2/9 against printType, which falls below the command threshold
  // of 0.3.
  EXPECT_EQ(Commands(console, u"pr"), (V{"print"}));
  EXPECT_EQ(Commands(console, u"ad"), (V{"add"}));
  EXPECT_EQ(Commands(console, u"x"), V{});
  EXPECT_EQ(Commands(console, u""), V{});
  // Variables have a lower threshold, 0.1: my scores 2/5 against myObj and 1/6 against player, so
  // both stay.
  EXPECT_EQ(Variables(console, u"my"), (V{"myObj", "player"}));
  EXPECT_EQ(Variables(console, u"p"), (V{"player"}));
  EXPECT_EQ(Variables(console, u""), V{});
  EXPECT_TRUE(console.system->QueryType(u"", typeid(console::examples::MyClass), 8, console::CLIUtils::FindSimilarity).empty());
  // Counts below 1 still give the best match; printType would pass the threshold too, but only one
  // entry is returned.
  EXPECT_EQ(Commands(console, u"print", 0), (V{"print"}));
  EXPECT_EQ(Commands(console, u"print", -3), (V{"print"}));

  const auto suggestions = console.system->QueryCommands(u"ad", 8, console::CLIUtils::FindSimilarity);
  EXPECT_EQ(suggestions[0].ToString(), "add :command has no description");
  EXPECT_EQ(console.system->QueryVariable(u"myO", 8, console::CLIUtils::FindSimilarity)[0].ToString(),
            "myObj :property has no description");

  // A score equal to the threshold is out; equal scores keep registration order.
  auto exactly = [](float score) { return [score](std::u16string_view, std::u16string_view) { return score; }; };
  EXPECT_TRUE(console.system->QueryCommands(u"a", 8, exactly(0.3f)).empty());
  EXPECT_TRUE(console.system->QueryVariable(u"a", 8, exactly(0.1f)).empty());
  EXPECT_EQ(console.Primaries(console.system->QueryCommands(u"b", 8, exactly(0.5f))), (V{"print", "add", "printType"}));
  EXPECT_EQ(console.Primaries(console.system->QueryVariable(u"b", 8, exactly(0.5f))), (V{"myObj", "player"}));
}

TEST(CommandSystem, CacheServesRepeatsAndEvictsTheOldest) {
  ExampleConsole console;
  int scored = 0;
  // Counts the scorer's calls: a cached answer makes none, a fresh one does.
  auto counting = [&](std::u16string_view q, std::u16string_view n) {
    ++scored;
    return console::CLIUtils::FindSimilarity(q, n);
  };
  console.system->QueryCommands(u"pr", 8, counting);
  const int first = scored;
  EXPECT_GT(first, 0);
  console.system->QueryCommands(u"pr", 8, counting);
  EXPECT_EQ(scored, first);
  // Twenty other queries push pr out, so asking again has to score as many times as at first.
  for (int i = 0; i < 20; ++i) console.system->QueryCommands(u"q" + console::ToUtf16(std::to_string(i)), 8, counting);
  scored = 0;
  console.system->QueryCommands(u"pr", 8, counting);
  EXPECT_EQ(scored, first);
}

// Mended: answers were keyed by the query alone, so a request for 8 after one for 2 got 2.
TEST(CommandSystem, CacheKeysHoldTheCount) {
  ExampleConsole console;
  auto even = [](std::u16string_view, std::u16string_view) { return 0.5f; };
  // Every candidate scores the same, so only the count limits the answer: there are three commands
  // and two variables.
  EXPECT_EQ(console.system->QueryCommands(u"b", 2, even).size(), 2u);
  EXPECT_EQ(console.system->QueryCommands(u"b", 8, even).size(), 3u);
  EXPECT_EQ(console.system->QueryVariable(u"b", 1, even).size(), 1u);
  EXPECT_EQ(console.system->QueryVariable(u"b", 8, even).size(), 2u);
}

// Mended: the caches were never invalidated.
TEST(CommandSystem, CachesForgetWhenCandidatesChange) {
  ExampleConsole console;
  using V = std::vector<std::string>;
  // This first query fills the cache, and the same text is asked again after each change. Scores
  // order the answers: myVar 1, myVas 4/5, myObj 2/5.
  EXPECT_EQ(Variables(console, u"myVar"), (V{"myObj", "player"}));
  // Assigning to an unknown name creates a local variable, which becomes a candidate.
  EXPECT_EQ(console.Run(u"@myVar = 1"), "null");
  EXPECT_EQ(Variables(console, u"myVar"), (V{"myVar", "myObj", "player"}));
  console.system->SetLocalVariable("myVas", 2);
  EXPECT_EQ(Variables(console, u"myVar"), (V{"myVar", "myVas", "myObj", "player"}));

  // Cached too, so the registration below has to discard it; adder then scores 1 and add 3/5.
  EXPECT_EQ(Commands(console, u"adder"), (V{"add"}));
  const auto& add = *console.world.registry().Get<console::examples::CommandExample>();
  console.system->RegisterCommand(
      std::make_shared<console::Command>("adder", "adds", std::nullopt, console.world.registry(), add.methods[1]));
  EXPECT_EQ(Commands(console, u"adder"), (V{"adder", "add"}));
}

TEST(CommandSystem, NamesOutsideAsciiRankByUtf16Units) {
  ExampleConsole console;
  const auto& example = *console.world.registry().Get<console::examples::CommandExample>();
  console.system->RegisterCommand(
      std::make_shared<console::Command>("生成敌人", "spawns", std::nullopt, console.world.registry(), example.methods[1]));
  // Two of the name's four UTF-16 units match, giving 0.5, and none of the Latin names shares a
  // unit with the query.
  const auto suggestions = console.system->QueryCommands(u"生成", 8, console::CLIUtils::FindSimilarity);
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0].ToString(), "生成敌人 :spawns");
  EXPECT_EQ(console.Run(u"生成敌人 2 3"), "Int32:5");
}

// Registered under the same short name as ThingB but another full name; the differing fields would
// reveal a shared answer.
struct ThingA {
  int alpha = 0;
};
struct ThingB {
  int beta = 0;
};

// Mended: member answers were keyed by the short type name, so two types named alike shared them.
TEST(CommandSystem, MemberAnswersAreKeyedByType) {
  ExampleConsole console;
  auto& registry = console.world.registry();
  registry.Record<ThingA>("Thing", "a.Thing").Field("alpha", &ThingA::alpha);
  registry.Record<ThingB>("Thing", "b.Thing").Field("beta", &ThingB::beta);
  auto members = [&](std::type_index type) {
    return console.Primaries(console.system->QueryType(u"alpha", type, 8, console::CLIUtils::FindSimilarity));
  };
  EXPECT_EQ(members(typeid(ThingA)), (std::vector<std::string>{"alpha"}));
  // beta shares one letter with alpha and scores 1/5, which is enough for a member to be listed.
  EXPECT_EQ(members(typeid(ThingB)), (std::vector<std::string>{"beta"}));
}

TEST(CommandSystem, MemberCandidatesArePublicAndInstanceOrOwnStatic) {
  ExampleConsole console;
  const auto members = console.Primaries(console.system->QueryType(
      u"Instance", typeid(console::examples::ExampleCmd), 8, console::CLIUtils::FindSimilarity));
  // An exact name would score 1, so its absence comes from the access filter and not from the
  // threshold.
  EXPECT_EQ(std::count(members.begin(), members.end(), "Instance"), 0);  // private static
  const auto methods = console.system->QueryType(u"Do", typeid(console::examples::MyClass), 8,
                                                 console::CLIUtils::FindSimilarity);
  ASSERT_FALSE(methods.empty());
  // A method's text hides its parameters behind (..) and ends with the return type.
  EXPECT_EQ(methods[0].ToString(), "Do :(..) -> Void");
}

}  // namespace
}  // namespace console_test
