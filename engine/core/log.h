#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <fmt/format.h>

namespace engine {

/// The kinds of log line, in the order the developer console's filters use.
enum class LogType { Error, Assert, Warning, Log, Exception };

/// The name of a log type as shown in dumps ("Error", "Assert", ...).
std::string_view LogTypeName(LogType type);

/// Receives every line written to a World's log: message, kind and a stack-trace text.
using LogListener = std::function<void(std::string_view message, LogType type, std::string_view stackTrace)>;

/// The engine log of one World. Lines also go to stderr unless muted.
class LogSink {
 public:
  /// Adds a listener; returns an id for RemoveListener.
  int AddListener(LogListener listener);
  void RemoveListener(int id);
  void Write(LogType type, std::string_view message, std::string_view stackTrace = {});
  /// Whether lines are also printed to stderr.
  void SetStderrEnabled(bool enabled) { stderr_ = enabled; }

 private:
  struct Entry { int id; LogListener fn; };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
  bool stderr_ = true;
  int depth_ = 0;
};

/// The calling thread's stack as text, one frame a line, without the innermost `skip` frames.
std::string CaptureStackTrace(int skip = 0);

/// Writes to the current World's log, or to stderr alone when no World is current.
void WriteLog(LogType type, std::string_view message, std::string_view stackTrace = {});

template <class... A> void LogInfo(fmt::format_string<A...> f, A&&... a) { WriteLog(LogType::Log, fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void LogWarning(fmt::format_string<A...> f, A&&... a) { WriteLog(LogType::Warning, fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void LogError(fmt::format_string<A...> f, A&&... a) { WriteLog(LogType::Error, fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void LogAssert(fmt::format_string<A...> f, A&&... a) { WriteLog(LogType::Assert, fmt::format(f, std::forward<A>(a)...)); }

}  // namespace engine
