#pragma once
#include <filesystem>

namespace testing_support {

/// The assets the test fixtures keep for themselves (tests/assets/, same relative paths as
/// assets/): the stand-in hero, enemies, shots, stages and skills the suite is written against.
/// Test Worlds mount it as their asset overlay; the game never does.
inline std::filesystem::path FixtureAssetsRoot() {
  return std::filesystem::path(GAME_ASSETS_DIR).parent_path() / "tests" / "assets";
}

}  // namespace testing_support
