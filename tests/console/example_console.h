#pragma once
#include <memory>
#include <string>
#include <vector>

#include "console/cli_utils.h"
#include "console/command_catalog.h"
#include "console/command_system.h"
#include "console/examples/example_module.h"
#include "console/unicode.h"
#include "engine/core/world.h"

namespace console_test {

/// A World with the example module registered, a command system built with the console's own
/// values, and the plain lines the engine log received.
class ExampleConsole {
 public:
  explicit ExampleConsole(std::vector<console::CommandModule> modules = {&console::examples::RegisterExampleCommands}) {
    world.MakeCurrent();
    world.log().AddListener([this](std::string_view message, engine::LogType, std::string_view) {
      logged.emplace_back(message);
    });
    catalog = console::CommandCatalog::Build(world.registry(), modules);
    system = std::make_unique<console::CommandSystem>(world.registry(), catalog, 0.3f, 0.1f, 0.1f, 20, 20, 20, true,
                                                      true, true);
  }

  /// The line's value as "Type:text" ("null" for none), or "!message" for a failure.
  std::string Run(std::u16string_view line) {
    std::any result;
    if (auto failure = system->Execute(line, result)) return "!" + failure->message;
    return result.has_value() ? world.registry().ShortName(result.type()) + ":" + world.registry().TextOf(result)
                              : "null";
  }

  std::vector<std::string> Primaries(const std::vector<console::Suggestion>& suggestions) const {
    std::vector<std::string> out;
    for (const auto& s : suggestions) out.push_back(s.primary);
    return out;
  }

  /// Suggestions for a text typed one character at a time from an empty line.
  std::vector<console::Suggestion> Type(std::u16string_view text, int count = 8) {
    std::vector<console::Suggestion> last = system->GetCurrentSuggestions(u"", count, console::CLIUtils::FindSimilarity);
    for (std::size_t i = 1; i <= text.size(); ++i)
      last = system->GetCurrentSuggestions(text.substr(0, i), count, console::CLIUtils::FindSimilarity);
    return last;
  }

  engine::World world{engine::WorldOptions{.logToStderr = false}};
  console::CommandCatalog catalog;
  std::unique_ptr<console::CommandSystem> system;
  std::vector<std::string> logged;
};

}  // namespace console_test
