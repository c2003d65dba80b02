/*
 * Checks how a command line becomes server settings and how a refused one is reported.
 * ParseCommandLine returns a variant that holds either the parsed settings or an error text, so a
 * test settles which one it got before reading it. The last test goes past parsing and gives a
 * RoomServer an address that only fails at Start.
 */
#include "server/server_settings.h"

#include "server/room_server.h"

#include <gtest/gtest.h>

namespace roomservice {
namespace {

TEST(ServerSettings, CommandLineSetsEveryOption) {
  auto parsed = ParseCommandLine({"--port", "0", "--bind", "0.0.0.0", "--app-id", "a", "--app-id", "b",
                                  "--max-users", "3", "--rate", "10", "--log-level", "debug", "--shards", "2",
                                  "--max-per-address", "5", "--capacity", "0.5", "--pass-interval", "0",
                                  "--fill", "0"});
  // The streamed std::get runs only when the assertion fails; on success the variant holds no
  // string and it would throw.
  ASSERT_TRUE(std::holds_alternative<ParsedCommandLine>(parsed)) << std::get<std::string>(parsed);
  const ServerSettings& s = std::get<ParsedCommandLine>(parsed).settings;
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(s.bindAddress, "0.0.0.0");
  EXPECT_EQ(s.appIds, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s.maxUsers, 3);
  EXPECT_EQ(s.messagesPerSecond, 10);
  EXPECT_EQ(s.logLevel, LogLevel::Debug);
  EXPECT_EQ(s.shards, 2);
  EXPECT_EQ(s.maxPerAddress, 5);
  EXPECT_DOUBLE_EQ(s.shardCapacity, 0.5);
  EXPECT_EQ(s.passIntervalUs, 0);
  EXPECT_DOUBLE_EQ(s.shardFillShare, 0.0);

  // This has to be a copy: the variant is a temporary, and a reference into it would dangle after
  // this statement.
  const ServerSettings defaults = std::get<ParsedCommandLine>(ParseCommandLine({})).settings;
  EXPECT_EQ(defaults.bindAddress, "127.0.0.1");
  EXPECT_EQ(defaults.maxUsers, 20);
  EXPECT_TRUE(std::get<ParsedCommandLine>(ParseCommandLine({"--help"})).showHelp);
}

TEST(ServerSettings, BadCommandLinesNameTheirFault) {
  // 65536 is one above the port limit, "12ab" shows that a leading number is not enough, and -1 is
  // read as the value of its option, not as another option.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--port", "65536"}, "--port needs a number from 0 to 65535"},
      {{"--port", "12ab"}, "--port needs a number from 0 to 65535"},
      {{"--max-users", "0"}, "--max-users needs a number from 1 to 4000"},
      {{"--log-level", "loud"}, "--log-level needs error, warn, info or debug"},
      {{"--shards", "9"}, "--shards needs a number from 1 to 8"},
      {{"--capacity", "0"}, "--capacity needs a number from 0.01 to 1"},
      {{"--fill", "1.5"}, "--fill needs a number from 0 to 1"},
      {{"--pass-interval", "-1"}, "--pass-interval needs a number of microseconds from 0 to 5000"},
      {{"--app-id", ""}, "--app-id needs a non-empty id"},
      {{"--bind"}, "missing value after --bind"},
      {{"--verbose"}, "unknown option --verbose"},
  };
  for (const auto& [args, error] : cases) {
    auto parsed = ParseCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << error;
    EXPECT_EQ(std::get<std::string>(parsed), error);
  }
}

TEST(ServerSettings, ABadBindAddressStopsTheStart) {
  ServerSettings s;
  s.port = 0;
  s.bindAddress = "localhost:80";
  RoomServer server(s);
  EXPECT_THROW(server.Start(), std::runtime_error);
}

}  // namespace
}  // namespace roomservice
