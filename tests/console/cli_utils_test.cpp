/*
 * Checks console helpers that need no console or world, driving the history and the selector
 * through series of calls in which each expected value depends on the position the calls before it
 * left.
 */
#include "console/cli_utils.h"

#include <gtest/gtest.h>

#include "console/input_history.h"
#include "console/linear_selector.h"

namespace {

using console::CLIUtils;

// Similarity is 1 minus the edit distance over the longer length: print to printType takes 4
// insertions over 9 units, so 5/9. Two empty strings count as equal, and case matters.
TEST(CLIUtils, SimilarityFromEditDistance) {
  EXPECT_FLOAT_EQ(CLIUtils::FindSimilarity(u"abc", u"abd"), 2.0f / 3);
  EXPECT_FLOAT_EQ(CLIUtils::FindSimilarity(u"", u""), 1.0f);
  EXPECT_FLOAT_EQ(CLIUtils::FindSimilarity(u"", u"abc"), 0.0f);
  EXPECT_FLOAT_EQ(CLIUtils::FindSimilarity(u"A", u"a"), 0.0f);
  EXPECT_FLOAT_EQ(CLIUtils::FindSimilarity(u"print", u"printType"), 5.0f / 9);
  EXPECT_EQ(CLIUtils::GetEditDistance(u"kitten", u"sitting"), 3);
  EXPECT_EQ(CLIUtils::GetEditDistance(u"sitting", u"kitten"), 3);
  const std::u16string longName(100, u'a');
  // Replacing the first and the last unit is enough; the 98 shared letters stay in place.
  EXPECT_EQ(CLIUtils::GetEditDistance(longName, u"b" + longName.substr(2) + u"b"), 2);
  EXPECT_EQ(CLIUtils::GetEditDistance(u"", longName), 100);
}

TEST(CLIUtils, TimePrefixPadsEachNumber) {
  EXPECT_EQ(CLIUtils::TimeInfo(9, 5, 30), "[09:05:30] ");
  EXPECT_EQ(CLIUtils::TimeInfo(23, 59, 9), "[23:59:09] ");
  EXPECT_EQ(CLIUtils::TimeInfo(0, 0, 0), "[00:00:00] ");
  EXPECT_EQ(CLIUtils::TimeInfo().size(), 11u);
}

TEST(InputHistory, RecallWrapsAtBothEnds) {
  console::InputHistory history(5);
  for (const char* line : {"a", "b", "c"}) history.Record(line);
  // (read, expected entry, cursor after)
  const std::tuple<char, const char*, int> steps[] = {{'L', "c", 1}, {'L', "b", 0}, {'N', "a", 1}, {'N', "b", 2},
                                                      {'N', "c", 3}, {'N', "a", 1}, {'L', "b", 0}, {'L', "a", -1},
                                                      {'L', "c", 1}};
  // A read returns the entry at the cursor, then moves it: Last down, Next up. The cursor may rest
  // at -1 or 3, just outside the entries, and the next read wraps it before looking up.
  for (const auto& [read, expected, cursor] : steps) {
    EXPECT_EQ(read == 'L' ? history.Last() : history.Next(), expected);
    EXPECT_EQ(history.lastIndex(), cursor);
  }
}

TEST(InputHistory, NextAfterRecordLeavesThenWraps) {
  console::InputHistory history(5);
  history.Record("a");
  history.Record("b");
  EXPECT_EQ(history.Next(), "b");
  EXPECT_EQ(history.Next(), "a");
}

TEST(InputHistory, EmptyAndFull) {
  console::InputHistory empty(2);
  EXPECT_EQ(empty.Last(), "");
  EXPECT_EQ(empty.Next(), "");
  EXPECT_EQ(empty.lastIndex(), 0);

  console::InputHistory history(2);
  for (const char* line : {"a", "b", "c", "c"}) history.Record(line);
  EXPECT_EQ(history.history(), (std::deque<std::string>{"c", "c"}));
  console::InputHistory one(0);  // raised to 1
  one.Record("x");
  one.Record("y");
  EXPECT_EQ(one.history(), (std::deque<std::string>{"y"}));
}

TEST(LinearSelector, MovesWrapAndRaiseEvents) {
  console::LinearSelector selector;
  std::vector<int> events;
  selector.AddSelectionListener([&](int index) { events.push_back(index); });
  selector.LoadOptions({"a", "b", "c"});
  selector.MoveLast();
  selector.MoveNext();
  selector.MoveLast();
  selector.MoveLast();
  // Loading selects index 0 without an event; from there the moves go to 2, 0, 2 and 1.
  EXPECT_EQ(events, (std::vector<int>{2, 0, 2, 1}));
  std::string selection;
  EXPECT_TRUE(selector.GetCurrentSelection(selection));
  EXPECT_EQ(selection, "b");

  selector.LoadOptions({});
  selector.MoveNext();
  selector.MoveLast();
  // Moves over no options raise nothing, so the count stays at 4; the failed read below also
  // clears the "b" left in the string.
  EXPECT_EQ(events.size(), 4u);
  EXPECT_FALSE(selector.GetCurrentSelection(selection));
  EXPECT_EQ(selection, "");
  EXPECT_EQ(selector.SelectionIndex(), -1);
}

}  // namespace
