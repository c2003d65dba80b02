/*
 * Runs the modules in the given order through one registrar, which fills the catalog that is then
 * returned.
 */
#include "console/command_catalog.h"

#include "console/command_registrar.h"

namespace console {

CommandCatalog CommandCatalog::Build(engine::reflect::Registry& registry, std::span<const CommandModule> modules) {
  CommandCatalog catalog;
  CommandRegistrar registrar(registry, catalog);
  for (CommandModule module : modules) module(registrar);
  return catalog;
}

}  // namespace console
