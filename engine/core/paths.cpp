/*
 * Picks the per-user data folder from the first usable source without creating it.
 */
#include "engine/core/paths.h"

#include <cstdlib>

#include "engine/core/app_info.h"

namespace engine {

std::filesystem::path UserDataFolder(const std::filesystem::path& override) {
  if (!override.empty()) return override;
  // A relative value is passed over, since it would tie the folder to the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / kAppFolder;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / kAppFolder;
  return std::filesystem::temp_directory_path() / kAppFolder;
}

}  // namespace engine
