#pragma once

namespace console {
class CommandRegistrar;
}

namespace game {

/// The console module of the target queries and the combat cheats: `EntityCommand`,
/// `PlayerCommand` and `SceneCommand`, one `Command` call per console command. Pass it to
/// `console::CommandCatalog::Build` with the game's other modules when the console starts.
void RegisterCombatCommands(console::CommandRegistrar& registrar);

}  // namespace game
