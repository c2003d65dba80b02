#pragma once
#include <optional>
#include <string>

#include "console/stack_callable.h"

namespace console {

/// A registered command: a static method under its console name, with a description and a tag.
class Command : public StackMethod {
 public:
  Command(std::string name, std::string description, std::optional<std::string> tag,
          const engine::reflect::Registry& registry, const engine::reflect::Method& method)
      : StackMethod(registry, MemberTarget{}, method),
        name(std::move(name)),
        description(std::move(description)),
        tag(std::move(tag)) {}
  Command(std::string name, std::string description, std::optional<std::string> tag,
          const engine::reflect::Registry& registry, MemberTarget instance, const engine::reflect::Method& method)
      : StackMethod(registry, std::move(instance), method),
        name(std::move(name)),
        description(std::move(description)),
        tag(std::move(tag)) {}

  /// The registered name, not the method's own.
  std::string Name() const override { return name; }
  /// name + " : " + description.
  std::string ToString() const { return name + " : " + description; }
  /// True for an absent or empty tag, otherwise whether it equals the command's tag.
  bool CompareTag(const std::optional<std::string>& query) const {
    return !query || query->empty() || query == tag;
  }

  const std::string name;
  const std::string description;
  const std::optional<std::string> tag;
};

}  // namespace console
