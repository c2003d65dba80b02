#pragma once
#include <string>

#include "engine/core/log.h"

namespace console::examples {

/// The plain object behind the example variable `myObj`.
struct MyClass {
  int health = 100;
  std::string name = "hello world";

  void Do() { engine::LogInfo("do something"); }
};

}  // namespace console::examples
