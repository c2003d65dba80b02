/*
 * Loads one template for each kind of UUID component, all with the same stored ID, and checks
 * which of them replace it on loading and on ReSetUUID.
 */
#include <gtest/gtest.h>

#include "engine/core/guid.h"
#include "game/core/uuid.h"
#include "tests/game/core/core_world.h"

using namespace engine;
using namespace game;

namespace {

TEST(UUID, EachTypeMakesOrKeepsItsIdentity) {
  testing_support::TempAssets assets;
  // No uuidType is given here, so this template tests the default kind.
  assets.Write("Thing/ReadWrite.json", R"({"name": "A", "components": [{"type": "UUID", "fields": {"ID": "stored"}}]})");
  assets.Write("Thing/DoNotPerst.json",
               R"({"name": "B", "components": [{"type": "UUID", "fields": {"uuidType": "DoNotPerst", "ID": "stored"}}]})");
  assets.Write("Thing/None.json",
               R"({"name": "C", "components": [{"type": "UUID", "fields": {"uuidType": "None", "ID": "stored"}}]})");
  auto world = game_testing::MakeCoreWorld(assets.root());
  UUID& rw = world->Instantiate("Thing/ReadWrite").Get<UUID>();
  UUID& keep = world->Instantiate("Thing/DoNotPerst").Get<UUID>();
  UUID& none = world->Instantiate("Thing/None").Get<UUID>();
  // The stored text is not a GUID, so this shows that it was replaced on loading.
  EXPECT_TRUE(IsGuid(rw.ID()));
  const std::string first = rw.ID();
  rw.ReSetUUID();
  EXPECT_NE(rw.ID(), first);
  keep.ReSetUUID();
  none.ReSetUUID();
  EXPECT_EQ(keep.ID(), "stored");
  EXPECT_EQ(none.ID(), "stored");
}

}  // namespace
