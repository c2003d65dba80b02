#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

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
  auto copy = listeners_;
  for (auto& e : copy) {
    try {
      e.fn(message, type, stackTrace);
    } catch (...) {
      std::fprintf(stderr, "[Exception] a log listener threw\n");
    }
  }
  --depth_;
}

void WriteLog(LogType type, std::string_view message, std::string_view stackTrace) {
  if (World* w = World::Current()) {
    w->log().Write(type, message, stackTrace);
  } else {
    std::fprintf(stderr, "[%.*s] %.*s\n", int(LogTypeName(type).size()), LogTypeName(type).data(),
                 int(message.size()), message.data());
  }
}

}  // namespace engine
