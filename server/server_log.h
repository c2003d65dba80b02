#pragma once
#include <fmt/core.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace roomservice {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

/// "error", "warn", "info" or "debug"; nothing for another text.
std::optional<LogLevel> ParseLogLevel(std::string_view text);

/// UTC wall-clock time with milliseconds, "2026-12-27T00:05:09.123Z".
std::string LogTimestamp();

/// The server's log: one line per entry on stderr, below the configured level only, each
/// with its time and the part of the server that wrote it ("master", "shard 2").
/// Property values and passwords are never passed to it.
class ServerLog {
 public:
  ServerLog(LogLevel level, std::string node = "master") : level_(level), node_(std::move(node)) {}

  template <class... Args>
  void Write(LogLevel level, fmt::format_string<Args...> format, Args&&... args) const {
    if (level > level_) return;
    static constexpr const char* kTags[] = {"error", "warn", "info", "debug"};
    // One formatted line, one write: lines of several threads do not interleave.
    const std::string line = fmt::format("{} [roomserver {}] {}: {}\n", LogTimestamp(), node_,
                                         kTags[static_cast<int>(level)],
                                         fmt::format(format, std::forward<Args>(args)...));
    std::fputs(line.c_str(), stderr);
  }

 private:
  LogLevel level_;
  std::string node_;
};

}  // namespace roomservice
