#pragma once
#include <filesystem>
#include <string>

namespace engine {

/// The per-user data folder: `override` when given (--data-dir), else $XDG_DATA_HOME/<game>,
/// else ~/.local/share/<game>. Created on first use by whoever writes there.
std::filesystem::path UserDataFolder(const std::filesystem::path& override = {});

}  // namespace engine
