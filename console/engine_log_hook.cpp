/*
 * Subscribes to the engine log and forwards a message to the store when GetHexColor gives its kind
 * a colour; an empty colour is the signal to drop it.
 */
#include "console/engine_log_hook.h"

namespace console {

EngineLogHook::EngineLogHook(engine::LogSink& sink, Store& store)
    : sink_(sink), listenerId_(sink.AddListener([&store](std::string_view message, engine::LogType type,
                                                          std::string_view) {
        const std::string color = GetHexColor(type);
        if (!color.empty()) store.Output(std::string(message), color, type);
      })) {}

EngineLogHook::~EngineLogHook() { sink_.RemoveListener(listenerId_); }

std::string EngineLogHook::GetHexColor(engine::LogType type) {
  switch (type) {
    case engine::LogType::Assert: return "#b13c45";
    case engine::LogType::Log: return "#fffde3";
    case engine::LogType::Error:
    case engine::LogType::Warning:
    case engine::LogType::Exception: return {};
  }
  // Reached only by a value outside the enumerators above; such a message is dropped too.
  return {};
}

}  // namespace console
