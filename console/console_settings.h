#pragma once

namespace console {

/// The developer console's settings, with the defaults that hold where the console's scene object
/// sets nothing else. The window component hands them to the controller it builds.
struct ConsoleSettings {
  /// Output records the store keeps; the oldest go first. Bounded, so a long session does not
  /// grow without end (the screen itself shows far fewer lines).
  int logCapacity = 1000;
  /// "the capacity of input history, at least 1"
  int inputHistoryCapacity = 20;
  /// "the capacity of command query cache, at least 1"
  int commandQueryCacheCapacity = 20;
  /// "alternative command options count, at least 1"
  int alternativeCommandCount = 8;
  /// "should output with time information of [HH:mm:ss]"
  bool shouldOutputWithTime = true;
  /// "should record failed command input"
  bool shouldRecordFailedCommand = true;
  /// Receive the engine's log messages.
  bool shouldReceiveEngineMessage = true;
  /// "[debug] output virtual machine exception call stack"
  bool shouldOutputVMExceptionStack = false;
};

}  // namespace console
