/*
 * Turns the command line into settings that start from their defaults, reading the arguments from
 * left to right. An option with a value consumes the next argument, numbers pass through
 * range-checked parsers, and the first fault ends the parse with a text in place of the settings.
 * A repeated option overwrites its earlier value, except for application ids, which add up.
 */
#include "server/server_settings.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <thread>

namespace roomservice {

namespace {

// True only when from_chars consumes the whole text and the number lies within both bounds,
// themselves included: "12x", "+5", " 5" and "" all fail, and a number too large for long gives an
// error code instead of wrapping. `out` may already be written when the range test fails, so use
// it only after true.
bool ParseInt(const std::string& text, long min, long max, long& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && out >= min && out <= max;
}

// Works like ParseInt. from_chars also reads "nan", which fails both comparisons, and "inf", which
// lies above a finite maximum.
bool ParseDouble(const std::string& text, double min, double max, double& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && out >= min && out <= max;
}

}  // namespace

int DefaultShardCount() {
  // hardware_concurrency returns 0 when it cannot tell; the lower bound makes that one shard.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

std::string UsageText() {
  return "usage: roomserver [options]\n"
         "  --port N            UDP port to listen on (default 7350; 0 picks a free one)\n"
         "  --bind ADDRESS      IPv4 address to bind (default 127.0.0.1)\n"
         "  --app-id ID         accepted application id; repeat for several (default wrenfield)\n"
         "  --max-users N       concurrent-user limit (default 20)\n"
         "  --rate N            remote calls plus events per second per peer (default 10000)\n"
         "  --shards N          game-server shards, each on its own thread and port (default: cores, at most 8)\n"
         "  --max-per-address N connections from one address at most (default 8)\n"
         "  --capacity F        a shard's service time per second, 0.01 to 1, past which it takes no new rooms (default 0.8)\n"
         "  --fill F            a shard's service time per second, 0 to 1, up to which new rooms fill it before the\n"
         "                      next shard is used (default 0.4; 0 spreads rooms over every shard)\n"
         "  --pass-interval US  while traffic flows, at most one service pass per US microseconds, 0 to 5000 (default 250)\n"
         "  --log-level LEVEL   error, warn, info or debug (default info)\n"
         "  --help              this text\n";
}

std::variant<ParsedCommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  ServerSettings& s = parsed.settings;
  bool appIdsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help" || option == "-h") {
      parsed.showHelp = true;
      // Parsing goes on, so a bad option after --help still gives an error.
      continue;
    }
    static const std::string kValueOptions[] = {"--port", "--bind", "--app-id", "--max-users", "--rate",
                                                "--log-level", "--shards", "--max-per-address", "--capacity",
                                                "--pass-interval", "--fill"};
    // The name is tested before the value is looked for, so an unknown last argument is not
    // reported as lacking a value. A new option needs an entry here and a branch of its own, since
    // the final else treats whatever is left as --log-level.
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), option) == std::end(kValueOptions)) {
      return "unknown option " + option;
    }
    if (i + 1 >= args.size()) return "missing value after " + option;
    // The next argument is taken whatever it looks like: "--app-id --help" makes "--help" an id.
    const std::string& value = args[++i];
    long n = 0;
    if (option == "--port") {
      if (!ParseInt(value, 0, 65535, n)) return "--port needs a number from 0 to 65535";
      s.port = static_cast<std::uint16_t>(n);
    } else if (option == "--bind") {
      if (value.empty()) return "--bind needs an address";
      s.bindAddress = value;
    } else if (option == "--app-id") {
      if (value.empty()) return "--app-id needs a non-empty id";
      // The first id given replaces the default list; the flag keeps later ones from clearing
      // those before them.
      if (!appIdsGiven) s.appIds.clear();
      appIdsGiven = true;
      s.appIds.push_back(value);
    } else if (option == "--max-users") {
      // ENet serves at most 4095 peers, and the server keeps spare slots to refuse the overflow.
      if (!ParseInt(value, 1, 4000, n)) return "--max-users needs a number from 1 to 4000";
      s.maxUsers = static_cast<int>(n);
    } else if (option == "--rate") {
      if (!ParseInt(value, 1, 1000000, n)) return "--rate needs a number from 1 to 1000000";
      s.messagesPerSecond = static_cast<int>(n);
      // The burst follows the rate: --rate 300 allows 600 at once, and the highest rate gives
      // 2000000, which fits an int.
      s.messageBurst = static_cast<int>(n * 2);
    } else if (option == "--shards") {
      if (!ParseInt(value, 1, 8, n)) return "--shards needs a number from 1 to 8";
      s.shards = static_cast<int>(n);
    } else if (option == "--max-per-address") {
      if (!ParseInt(value, 1, 4000, n)) return "--max-per-address needs a number from 1 to 4000";
      s.maxPerAddress = static_cast<int>(n);
    } else if (option == "--capacity") {
      double f = 0;
      if (!ParseDouble(value, 0.01, 1.0, f)) return "--capacity needs a number from 0.01 to 1";
      s.shardCapacity = f;
    } else if (option == "--fill") {
      double f = 0;
      if (!ParseDouble(value, 0.0, 1.0, f)) return "--fill needs a number from 0 to 1";
      s.shardFillShare = f;
    } else if (option == "--pass-interval") {
      if (!ParseInt(value, 0, 5000, n)) return "--pass-interval needs a number of microseconds from 0 to 5000";
      s.passIntervalUs = static_cast<int>(n);
    } else {
      const auto level = ParseLogLevel(value);
      if (!level) return "--log-level needs error, warn, info or debug";
      s.logLevel = *level;
    }
  }
  return parsed;
}

}  // namespace roomservice
