// The relays that reach managers through a player's character are registered by a started
// game, including those sent through a hook rather than by name at the call.
#include <gtest/gtest.h>

#include "game/core/network_service_access.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace {

TEST(GameStart, TheCharacterRelaysAreReceived) {
  testing_support::TempAssets data;
  auto world = game_testing::MakeGameWorld(data.root());
  for (const char* name : {"SyncRandomSeed", "SyncPlayTransition", "SyncClearPool", "SyncRandomRoomGenRoom",
                           "SyncRandomRoomLoadComplete", "SyncRequestSpawnEntity", "SyncRequestEnemyDirector", "SyncOpenStatue",
                           "SyncOpenBossDoor", "SyncOpenTeleporter"})
    EXPECT_TRUE(game::NetworkServiceOf(*world).Receives(name)) << name;
}

}  // namespace
