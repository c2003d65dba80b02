#include "console/char_automaton.h"

#include <gtest/gtest.h>

#include "example_console.h"

namespace console_test {
namespace {

class Automaton : public testing::Test {
 protected:
  console::CharAutomaton Make() {
    const auto& vm = console.system->virtualMachine();
    return console::CharAutomaton(
        console.world.registry(), [&vm](const std::string& n) { return vm.GetPropertyType(n); },
        [&vm](const std::string& n) { return vm.GetCallableType(n); });
  }
  // Types `text` one character at a time, then deletes `deletions` characters.
  std::string Typed(std::u16string_view text, int deletions = 0) {
    console::CharAutomaton automaton = Make();
    console::SuggestionQuery query;
    for (std::size_t i = 1; i <= text.size(); ++i) query = automaton.Input(text.substr(0, i));
    for (int d = 1; d <= deletions; ++d) query = automaton.Input(text.substr(0, text.size() - d));
    return query.ToString(console.world.registry());
  }

  ExampleConsole console;
};

TEST_F(Automaton, TypedSequences) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"add", "Command -> \"add\""},
      {u"add 1", "No Suggestions"},
      {u"add x", "Command -> \"x\""},
      {u"@pl", "Variable -> \"pl\""},
      {u"@1", "No Suggestions"},
      {u"@player.po", "Member -> \"ExampleCmd.po\""},
      {u"@player.pos.x", "Member -> \"Vector3.x\""},
      {u"@myObj.na", "Member -> \"MyClass.na\""},
      {u"@nothing.", "No Suggestions"},
      {u"print 'a b", "No Suggestions"},
      {u"print 'a b' p", "Command -> \"p\""},
      {u"print \"it's\" p", "Command -> \"p\""},
      {u"_a", "Command -> \"_a\""},
      {u"add.", "Member -> \"MethodInfo.\""},
      {u"zzz.", "No Suggestions"},
      {u"@v = ad", "No Suggestions"},
      // Mended: white space or a bracket after a member name waits for a new word instead of
      // starting a command word that holds the separator.
      {u"@player.pos ", "No Suggestions"},
      {u"@player.pos(", "No Suggestions"},
      {u"@player.pos pri", "Command -> \"pri\""},
      {u"@myObj.health = ad", "Command -> \"ad\""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Typed(text), expected) << console::ToUtf8(text);
}

TEST_F(Automaton, DeletionsStepBack) {
  EXPECT_EQ(Typed(u"add x", 1), "Command -> \"\"");
  EXPECT_EQ(Typed(u"add x", 2), "No Suggestions");  // the wait state of the space
  EXPECT_EQ(Typed(u"@player.po", 2), "Member -> \"ExampleCmd.\"");
  EXPECT_EQ(Typed(u"@player.po", 3), "Variable -> \"player\"");
  EXPECT_EQ(Typed(u"'ab", 2), "No Suggestions");
  EXPECT_EQ(Typed(u"'ab", 3), "No Suggestions");

  // After "add x" and three deletions the text is "ad" with a ready state current (the collapse
  // dropped the command state); typing d again starts a fresh word.
  console::CharAutomaton automaton = Make();
  for (std::u16string_view t : {u"a", u"ad", u"add", u"add ", u"add x", u"add ", u"add", u"ad"}) automaton.Input(t);
  EXPECT_EQ(automaton.CurrentStatus(), "<Ready>");
  EXPECT_EQ(automaton.Input(u"add").ToString(console.world.registry()), "Command -> \"d\"");
}

TEST_F(Automaton, DeletingPastCollapsedWordsNeverFails) {
  console::CharAutomaton automaton = Make();
  const std::u16string text = u" a b c @x.y 'q' 1 ";
  for (std::size_t i = 1; i <= text.size(); ++i) automaton.Input(text.substr(0, i));
  for (std::size_t i = text.size(); i-- > 1;) automaton.Input(text.substr(0, i));
  EXPECT_EQ(automaton.Input(u"").ToString(console.world.registry()), "No Suggestions");
  EXPECT_EQ(automaton.CurrentStatus(), "<Ready>");
}

TEST_F(Automaton, WordsAfterSpacesKeepOneStackEntryEach) {
  console::CharAutomaton automaton = Make();
  const std::u16string text = u"aa bb cc dd ee";
  for (std::size_t i = 1; i <= text.size(); ++i) automaton.Input(text.substr(0, i));
  EXPECT_EQ(automaton.stateMachine().StackDepth(), 5u);  // ready, then one wait per later word
  EXPECT_EQ(automaton.CurrentStatus(), "<Command: ee>");
}

TEST_F(Automaton, ReplayEqualsTyping) {
  const std::u16string texts[] = {u"add x", u"@player.pos.x", u"print 'a b' p", u"@myObj.na", u"a b c", u"@player.pos pri"};
  for (const auto& text : texts) {
    console::CharAutomaton automaton = Make();
    automaton.Input(u"something else entirely");
    const auto replayed = automaton.Input(text);
    EXPECT_EQ(replayed.ToString(console.world.registry()), Typed(text)) << console::ToUtf8(text);
    // An edit in the middle replays too.
    std::u16string edited = text;
    edited[0] = edited[0] == u'@' ? u'@' : u'z';
    console::CharAutomaton fresh = Make();
    EXPECT_EQ(automaton.Input(edited), fresh.Input(edited)) << console::ToUtf8(edited);
  }
}

}  // namespace
}  // namespace console_test
