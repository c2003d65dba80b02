/*
 * Routes log lines to stderr and to the listeners of the current World. WriteLog picks the World's
 * sink, adding a stack trace for the more serious kinds, and falls back to stderr when there is no
 * World.
 */
#include "engine/core/log.h"

#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/world.h"

namespace engine {

std::string_view LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

int LogSink::AddListener(LogListener listener) {
  listeners_.push_back({nextId_, std::move(listener)});
  return nextId_++;
}

void LogSink::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void LogSink::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  if (stderr_) std::fprintf(stderr, "[%.*s] %.*s\n", int(LogTypeName(type).size()), LogTypeName(type).data(),
                            int(message.size()), message.data());
  // A listener that logs would recurse without end; its lines reach stderr only.
  if (depth_ > 0) return;
  ++depth_;
  // Iterating a copy lets a listener add or remove listeners during the call; the change counts
  // from the next line on.
  auto copy = listeners_;
  for (auto& e : copy) {
    try {
      e.fn(message, type, stackTrace);
    } catch (...) {
      std::fprintf(stderr, "[Exception] a log listener threw\n");
    }
  }
  // Reached even when a listener throws, since the catch swallows it; otherwise the sink would
  // stop calling listeners for good.
  --depth_;
}

std::string CaptureStackTrace(int skip) {
  void* frames[32];
  int n = backtrace(frames, 32);
  // The symbols are one allocated block, so a single free suffices; if it is null, the loop is
  // skipped and the text is empty.
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
  std::string out;
  // The extra one drops this function's own frame: WriteLog passes 1, so output starts at frame 2.
  for (int i = skip + 1; symbols && i < n; ++i) {
    out += symbols.get()[i];
    out += '\n';
  }
  return out;
}

void WriteLog(LogType type, std::string_view message, std::string_view stackTrace) {
  if (World* w = World::Current()) {
    // Problems carry where they were raised; plain lines stay cheap.
    std::string trace;
    if (stackTrace.empty() && type != LogType::Log && type != LogType::Warning) {
      trace = CaptureStackTrace(1);
      // The view points into trace, which is therefore declared outside this block to last through
      // Write.
      stackTrace = trace;
    }
    w->log().Write(type, message, stackTrace);
  } else {
    std::fprintf(stderr, "[%.*s] %.*s\n", int(LogTypeName(type).size()), LogTypeName(type).data(),
                 int(message.size()), message.data());
  }
}

}  // namespace engine
