#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "console/command_attribute.h"
#include "console/command_property_attribute.h"
#include "console/value_parser.h"
#include "engine/reflect/member_info.h"

namespace engine::reflect {
class Registry;
}

namespace console {

class CommandRegistrar;

/// One registration function per module of the game. The modules run in a fixed order, and that
/// order decides which of two equal names wins (the later) and how tied suggestions are listed.
using CommandModule = void (*)(CommandRegistrar&);

/// What the modules marked, in registration order: commands, variables and value parsers, each
/// pointing at a member of a reflected type. Built once per registry; every command system made
/// over that registry reads it.
class CommandCatalog {
 public:
  struct CommandEntry {
    std::type_index owner;
    std::size_t method;  ///< index in the owner's methods
    CommandAttribute attribute;
  };
  struct VariableEntry {
    std::type_index owner;
    engine::reflect::MemberKind kind;  ///< Field or Property
    std::size_t index;                 ///< index in the owner's fields or properties
    CommandPropertyAttribute attribute;
  };
  struct ParserEntry {
    ValueParser parser;
    std::type_index type;
    std::optional<std::string> alias;
  };

  /// Runs each module once, in order, against the registry. The types the modules register must
  /// not be registered already.
  static CommandCatalog Build(engine::reflect::Registry& registry, std::span<const CommandModule> modules);

  void AddCommand(CommandEntry entry) { commands.push_back(std::move(entry)); }
  void AddVariable(VariableEntry entry) { variables.push_back(std::move(entry)); }
  void AddParser(ParserEntry entry) { parsers.push_back(std::move(entry)); }

  std::vector<CommandEntry> commands;
  std::vector<VariableEntry> variables;
  std::vector<ParserEntry> parsers;
};

}  // namespace console
