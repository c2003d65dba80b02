#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/core/core_types.h"
#include "game/core/network_manager.h"
#include "game/ui/ui_damage_info.h"

using namespace engine;

// The templates the core takes by name exist in assets/ and build with the core's types.
TEST(CoreAssets, TheDamageNumberTemplateBuilds) {
  World world(WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  game::RegisterCoreTypes(world.registry());
  game::NetworkManager manager;
  GameObject& number = world.Instantiate(manager.uiDamageInfoTemplate);
  EXPECT_NE(number.TryGet<game::UIDamageInfo>(), nullptr);
}
