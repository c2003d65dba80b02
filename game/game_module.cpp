// The game's subsystems live in this library.
