#pragma once
#include <fmt/core.h>

#include <cstdio>
#include <optional>
#include <string_view>

namespace roomservice {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

/// "error", "warn", "info" or "debug"; nothing for another text.
std::optional<LogLevel> ParseLogLevel(std::string_view text);

/// The server's log: one line per entry on stderr, below the configured level only.
/// Property values and passwords are never passed to it.
class ServerLog {
 public:
  explicit ServerLog(LogLevel level) : level_(level) {}

  template <class... Args>
  void Write(LogLevel level, fmt::format_string<Args...> format, Args&&... args) const {
    if (level > level_) return;
    static constexpr const char* kTags[] = {"error", "warn", "info", "debug"};
    fmt::print(stderr, "[roomserver] {}: {}\n", kTags[static_cast<int>(level)],
               fmt::format(format, std::forward<Args>(args)...));
  }

 private:
  LogLevel level_;
};

}  // namespace roomservice
