#pragma once
#include <string>

#include "console/log_manager.h"
#include "engine/core/log.h"

namespace console {

/// Feeds the engine log into the console's store while it exists: assertions in "#b13c45" and
/// plain messages in "#fffde3", each with its kind; errors, warnings and exceptions stay out
/// (the console reports its own failures itself). Unsubscribes when destroyed, so it must not
/// outlive the sink or the store.
class EngineLogHook {
 public:
  using Store = LogManager<engine::LogType>;

  EngineLogHook(engine::LogSink& sink, Store& store);
  ~EngineLogHook();
  EngineLogHook(const EngineLogHook&) = delete;
  EngineLogHook& operator=(const EngineLogHook&) = delete;

  /// The colour an engine log kind is shown in; empty for the kinds that are dropped.
  static std::string GetHexColor(engine::LogType type);

 private:
  engine::LogSink& sink_;
  int listenerId_;
};

}  // namespace console
