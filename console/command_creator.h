#pragma once
#include <memory>
#include <vector>

#include "console/command.h"
#include "console/command_catalog.h"
#include "console/stack_property.h"

namespace console {

/// Turns the catalog's findings into the evaluator's objects, type by type in the order the types
/// first appear, members in registration order (a type's properties before its fields).
class CommandCreator {
 public:
  static std::vector<std::shared_ptr<Command>> CollectCommands(const engine::reflect::Registry& registry,
                                                               const CommandCatalog& catalog);
  /// A property with neither accessor yields nothing and is skipped.
  static std::vector<std::shared_ptr<StackProperty>> CollectProperties(const engine::reflect::Registry& registry,
                                                                       const CommandCatalog& catalog);
  static const std::vector<CommandCatalog::ParserEntry>& CollectValueParsers(const CommandCatalog& catalog) {
    return catalog.parsers;
  }
};

}  // namespace console
