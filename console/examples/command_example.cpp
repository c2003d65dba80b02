/*
 * Implements the example commands and value parsers of the console. Both vector parsers share
 * ParseFloats, which leaves number syntax to ParseFloatingText, and they empty their output first
 * so that a failed parse leaves no value. The logging commands take readable text from the current
 * World's registry and fall back to the language's own type name without a World.
 */
#include "console/examples/command_example.h"

#include <cstdint>
#include <vector>

#include "console/default_type_parser_defination.h"
#include "console/examples/example_state.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace console::examples {

namespace {

// The text between any run of brackets at either end, split at every comma (empty parts count),
// each part a float; exactly `count` parts.
bool ParseFloats(std::string_view text, std::size_t count, std::vector<float>& out) {
  while (!text.empty() && (text.front() == '(' || text.front() == ')')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '(' || text.back() == ')')) text.remove_suffix(1);
  out.clear();
  for (;;) {
    const auto comma = text.find(',');
    float value = 0;
    // Splitting comes first, so a comma is never a group separator here: "1,000,2" gives 1, 0 and
    // 2. With no comma left substr takes the rest, and an empty part, such as the end of "1,2,",
    // fails.
    if (!ParseFloatingText(text.substr(0, comma), value)) return false;
    out.push_back(value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out.size() == count;
}

}  // namespace

void CommandExample::Print(std::any value) {
  engine::World* world = engine::World::Current();
  engine::LogInfo("{}", world ? world->registry().TextOf(value) : value.has_value() ? value.type().name() : "null");
}

int CommandExample::Add(int a, int b) {
  // Unsigned addition wraps by definition; converting back is modular since C++20.
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void CommandExample::printType(std::any value) {
  engine::World* world = engine::World::Current();
  if (world == nullptr) {
    engine::LogInfo("{}", value.has_value() ? value.type().name() : "void");
    return;
  }
  const auto& registry = world->registry();
  const engine::reflect::Type* type = registry.TypeOf(value);
  // A type the registry has no entry for is named through FullName instead; an empty value counts
  // as void.
  engine::LogInfo("{}", type ? type->fullName : registry.FullName(value.has_value() ? value.type() : typeid(void)));
}

bool CommandExample::TryParseVector2(const std::string& input, std::any& data) {
  data.reset();
  std::vector<float> parts;
  if (!ParseFloats(input, 2, parts)) return false;
  data = engine::Vec2{parts[0], parts[1]};
  return true;
}

bool CommandExample::TryParseVector3(const std::string& input, std::any& data) {
  data.reset();
  static constexpr std::pair<std::string_view, engine::Vec3> kWords[] = {
      {"up", {0, 1, 0}},   {"down", {0, -1, 0}},   {"left", {-1, 0, 0}},
      {"right", {1, 0, 0}}, {"forward", {0, 0, 1}}, {"back", {0, 0, -1}}};
  // Words must match exactly; "Up" or " up" goes on to the float parser and fails there.
  for (const auto& [word, vector] : kWords) {
    if (input == word) {
      data = vector;
      return true;
    }
  }
  std::vector<float> parts;
  if (!ParseFloats(input, 3, parts)) return false;
  data = engine::Vec3{parts[0], parts[1], parts[2]};
  return true;
}

MyClass* CommandExample::myObject() { return &ExampleState::Current().myObject; }

}  // namespace console::examples
