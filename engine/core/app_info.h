#pragma once
#include <string_view>

namespace engine {

/// The application version text, set once by the build.
constexpr std::string_view kAppVersion = GAME_VERSION;

/// The application's folder name under the per-user data home.
constexpr std::string_view kAppFolder = "wrenfield";

}  // namespace engine
