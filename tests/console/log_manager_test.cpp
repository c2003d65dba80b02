/*
 * Checks a log store that can be bounded, and a hook that copies engine messages into it. Output
 * appends a record and tells the listeners; once the store is full, the oldest record makes room.
 * Queries return records from oldest to newest, which the tests compare as plain lists of
 * messages. The last test ties the bound to the console's settings.
 */
#include "console/log_manager.h"

#include <gtest/gtest.h>

#include "console/console_settings.h"
#include "console/engine_log_hook.h"
#include "engine/core/world.h"

namespace {

enum class Kind { Plain = 0, Loud = 1 };
using Store = console::LogManager<Kind>;

// A template through its auto parameter, so it takes whatever container AllLogs and GetLastLogs
// return.
std::vector<std::string> Messages(const auto& logs) {
  std::vector<std::string> out;
  for (const auto& log : logs) out.push_back(log.message);
  return out;
}

TEST(LogManager, EmptyMessageOrColourIsThePlainForm) {
  Store store(-1);
  store.Output("", Kind::Loud);
  store.Output("", "#ff0000", Kind::Loud);
  store.Output("x", "", Kind::Loud);
  store.Output("y", "#ff0000", Kind::Loud);
  ASSERT_EQ(store.AllLogs().size(), 4u);
  // Without a message the colour is dropped too: both calls give a record equal to Empty().
  EXPECT_EQ(store.AllLogs()[0], Store::Log::Empty());
  EXPECT_EQ(store.AllLogs()[1], Store::Log::Empty());
  EXPECT_EQ(store.AllLogs()[2], Store::Log("x", Kind::Loud));
  EXPECT_FALSE(store.AllLogs()[2].HasColor());
  EXPECT_EQ(store.AllLogs()[3].ToString(), "<color=#ff0000>y</color>");
}

// Mended: a bounded store kept one record fewer than its capacity.
TEST(LogManager, KeepsExactlyItsCapacity) {
  Store store(3);
  std::vector<std::string> announced;
  // The listener hears of "a" as well, although the fourth record later pushes it out of the
  // store.
  store.AddListener([&](const Store::Log& log) { announced.push_back(log.message); });
  for (const char* m : {"a", "b", "c"}) store.Output(m, Kind::Plain);
  EXPECT_EQ(Messages(store.AllLogs()), (std::vector<std::string>{"a", "b", "c"}));
  store.Output("d", Kind::Plain);
  EXPECT_EQ(Messages(store.AllLogs()), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(announced, (std::vector<std::string>{"a", "b", "c", "d"}));

  // Zero and negative capacities both mean no bound.
  for (int capacity : {0, -1}) {
    Store unbounded(capacity);
    for (int i = 0; i < 50; ++i) unbounded.Output("m", Kind::Plain);
    EXPECT_EQ(unbounded.AllLogs().size(), 50u);
  }
}

TEST(LogManager, LastLogs) {
  Store store(-1);
  for (const char* m : {"a", "b", "c"}) store.Output(m, Kind::Plain);
  EXPECT_EQ(Messages(store.GetLastLogs(2)), (std::vector<std::string>{"b", "c"}));
  // Asking for more than is stored gives everything; zero or a negative count gives nothing.
  EXPECT_EQ(Messages(store.GetLastLogs(5)), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(store.GetLastLogs(0).empty());
  EXPECT_TRUE(store.GetLastLogs(-1).empty());
}

// Mended: the kind filter returned matches among the first records instead of the last ones.
TEST(LogManager, LastLogsOfAKindAreTheNewest) {
  Store store(-1);
  store.Output("l1", Kind::Loud);
  store.Output("p1", Kind::Plain);
  store.Output("l2", Kind::Loud);
  store.Output("p2", Kind::Plain);
  store.Output("l3", Kind::Loud);
  // The count applies after the filter. Taking the last two records first would leave just l3.
  EXPECT_EQ(Messages(store.GetLastLogs(2, Kind::Loud)), (std::vector<std::string>{"l2", "l3"}));
  EXPECT_EQ(Messages(store.GetLastLogs(9, Kind::Plain)), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_TRUE(store.GetLastLogs(0, Kind::Loud).empty());
  EXPECT_TRUE(store.GetLastLogs(-3, Kind::Loud).empty());
}

TEST(EngineLogHook, KeepsAssertionsAndPlainMessagesWhileAlive) {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  console::LogManager<engine::LogType> store(-1);
  {
    // The hook works for its own lifetime, so the inner block decides which messages are kept.
    console::EngineLogHook hook(world.log(), store);
    world.log().Write(engine::LogType::Log, "plain");
    world.log().Write(engine::LogType::Assert, "assertion");
    world.log().Write(engine::LogType::Error, "error");
    world.log().Write(engine::LogType::Warning, "warning");
    world.log().Write(engine::LogType::Exception, "exception");
  }
  // Written after the hook is destroyed, so the count below stays at 2.
  world.log().Write(engine::LogType::Log, "after");
  ASSERT_EQ(store.AllLogs().size(), 2u);
  // The hook picks the colour from the message type.
  EXPECT_EQ(store.AllLogs()[0], console::LogManager<engine::LogType>::Log("plain", "#fffde3", engine::LogType::Log));
  EXPECT_EQ(store.AllLogs()[1],
            console::LogManager<engine::LogType>::Log("assertion", "#b13c45", engine::LogType::Assert));
}

}  // namespace

namespace {

// Mended: the console built its store without a bound; its setting gives one.
TEST(LogManager, ConsoleSettingBoundsTheStore) {
  const console::ConsoleSettings settings;
  // Needed for the test to mean anything, since a capacity of zero or less would be unbounded.
  ASSERT_GT(settings.logCapacity, 0);
  console::LogManager<engine::LogType> store(settings.logCapacity);
  for (int i = 0; i < settings.logCapacity + 10; ++i) store.Output(std::to_string(i), engine::LogType::Log);
  EXPECT_EQ(store.AllLogs().size(), static_cast<std::size_t>(settings.logCapacity));
  // Numbers start at 0 and ten more than the capacity are written, so 0 to 9 drop out. With a
  // capacity of 100, 10 to 109 would remain.
  EXPECT_EQ(store.AllLogs().front().message, "10");
}

}  // namespace
