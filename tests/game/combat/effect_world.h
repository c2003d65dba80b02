/*
 * Prepares the World that the effect tests share: asset files first, then component types, the
 * manager and offline mode, and one frame to let it all start.
 */
#pragma once
// A core World, offline, with the effect manager and the effect template of the assets.
#include <fstream>
#include <sstream>
#include <string>

#include "game/combat/effect_manager.h"
#include "game/core/network_manager.h"
#include "tests/game/core/core_world.h"

namespace combat_test {

// Defined inline because several test sources include this header. An unreadable file gives an
// empty string.
inline std::string ReadAsset(const std::string& relative) {
  std::ifstream in(std::string(GAME_ASSETS_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct EffectWorld : game_testing::CoreWorldTest {
  void SetUp() override {
    CoreWorldTest::SetUp();
    assets.Write("Effect/EffectObject.json", ReadAsset("Effect/EffectObject.json"));
    // The tests' frame counts depend on this duration.
    assets.Write("Effect/ShockWave.json", R"({"name": "ShockWave", "components": [
        {"type": "SpriteRenderer"}, {"type": "EffectShockWaveHandler", "fields": {"size": 2, "duration": 0.2}}]})");
    game::RegisterEffectTypes(world->registry());
    world->CreateObject("EffectManager").AddComponent<game::EffectManager>();
    game::NetworkManager::StartOfflineMode();
    world->Tick();
  }
};

}  // namespace combat_test
