/*
 * Drives the object pool through NetworkManager's static calls: GetObject takes a local copy,
 * GetNetworkObject a networked one, PushObject hands either back, GrowPool and GrowLocalPools
 * stock up ahead of need, and ClearPool empties it. Takes name a template path, while queues and
 * counts are looked up by its last part, so "Entity/Bullet/Ball" is "Ball". The tests that take
 * networked objects start offline mode and run a frame first. Both kinds hang under one root
 * object.
 */
#include <gtest/gtest.h>

#include "engine/core/guid.h"
#include "engine/net/network_view.h"
#include "game/core/pooled_object.h"
#include "game/core/uuid.h"
#include "tests/game/core/core_world.h"

using namespace engine;
using namespace game;

namespace {

struct PoolTest : game_testing::CoreWorldTest {
  ObjectPool& pool() { return NetworkManager::instance()->objectPool; }
};

TEST_F(PoolTest, LocalTakesMakeOnlyWhatIsInUseAndReuseWhatCameBack) {
  GameObject* a = NetworkManager::GetObject("Effect/Spark");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->name(), "Spark(Clone)");
  GameObject* b = NetworkManager::GetObject("Effect/Spark");
  EXPECT_NE(a, b) << "the first is still in use";
  NetworkManager::PushObject(*a);
  EXPECT_FALSE(a->activeSelf());
  // The object is already inactive and queued, so this return is only logged. Were it queued
  // again, both takes below would hand out the same object to two users.
  NetworkManager::PushObject(*a);
  EXPECT_EQ(log->CountContaining("already parked"), 1);
  EXPECT_EQ(pool().QueuedCount("Spark"), 1u) << "a second return does not queue it twice";
  EXPECT_EQ(NetworkManager::GetObject("Effect/Spark"), a);
  EXPECT_NE(NetworkManager::GetObject("Effect/Spark"), a);
  ASSERT_NE(pool().root(), nullptr);
  EXPECT_EQ(pool().root()->name(), "ObjectPool");
  // Each kind has its own parent, named after the kind, and that parent sits under the root.
  EXPECT_EQ(a->parent()->name(), "SparkObjectPool");
  EXPECT_EQ(a->parent()->parent(), pool().root());
  EXPECT_EQ(NetworkManager::GetObject("Effect/Missing"), nullptr);
}

TEST_F(PoolTest, NetworkTakesAreOwnedKeepTheirIdentityAndAreNeverHandedOutTwice) {
  NetworkManager::StartOfflineMode();
  world->Tick();
  GameObject* a = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_TRUE(a->Get<engine::net::NetworkView>().isMine());
  EXPECT_EQ(a->parent()->name(), "BallNetworkPool");
  // The identity is read before the return, to show that reuse hands back the same object with the
  // same ID and does not make a new one.
  const std::string id = a->Get<UUID>().ID();
  EXPECT_TRUE(IsGuid(id));
  GameObject* b = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
  EXPECT_NE(a, b) << "the newly made object must not stay queued while in use";
  NetworkManager::PushObject(*a);
  GameObject* again = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->Get<UUID>().ID(), id);
  // The path ends in Misnamed but the object is named Other. The take gives null and one log line
  // instead of an object filed under a name its path does not lead to.
  EXPECT_EQ(NetworkManager::GetNetworkObject("Entity/Bullet/Misnamed"), nullptr);
  EXPECT_EQ(log->CountContaining("is named Other"), 1);
}

TEST_F(PoolTest, ClearPoolReachesEveryObjectThePoolMade) {
  NetworkManager::StartOfflineMode();
  world->Tick();
  GameObject* parkedNet = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
  GameObject* movedNet = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
  GameObject* parkedLocal = NetworkManager::GetObject("Effect/Spark");
  GameObject* usedLocal = NetworkManager::GetObject("Effect/Spark");
  NetworkManager::PushObject(*parkedNet);
  NetworkManager::PushObject(*parkedLocal);
  movedNet->SetParent(nullptr);  // taken out from under the pool root
  // Handles are used because the clear destroys objects: a handle then reads as null, where a raw
  // pointer would dangle.
  const Handle<GameObject> h[] = {parkedNet->handle(), movedNet->handle(), parkedLocal->handle(), usedLocal->handle()};
  NetworkManager::ClearPool();
  world->Tick();
  EXPECT_TRUE(h[0].IsNull());
  // This one was neither parked nor under the root any more, so the clear must find networked
  // objects by what the pool made and not by walking its queues or children.
  EXPECT_TRUE(h[1].IsNull());
  EXPECT_TRUE(h[2].IsNull());
  ASSERT_FALSE(h[3].IsNull()) << "a copy in use stays";
  EXPECT_TRUE(pool().empty());
  NetworkManager::PushObject(*h[3].Get());
  EXPECT_EQ(NetworkManager::GetObject("Effect/Spark"), h[3].Get()) << "and rejoins a fresh queue";
  NetworkManager::ClearPool();
  NetworkManager::ClearPool();
}

// The first take names the shared root, here after the networked kind. The later local take joins
// that root instead of making an "ObjectPool" beside it.
TEST_F(PoolTest, ANetworkObjectFirstNamesTheRoot) {
  NetworkManager::StartOfflineMode();
  world->Tick();
  NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
  NetworkManager::GetObject("Effect/Spark");
  EXPECT_EQ(pool().root()->name(), "NetworkObjectPool");
  EXPECT_EQ(world->Find("NetworkObjectPool/SparkObjectPool")->parent(), pool().root());
}

TEST_F(PoolTest, GrownPoolsHandOutParkedObjectsBeforeMakingMore) {
  EXPECT_EQ(NetworkManager::GrowPool("Entity/Bullet/Ball", 1.0f), 0u) << "outside a room nothing networked is made";
  NetworkManager::StartOfflineMode();
  world->Tick();
  GameObject* inUse[] = {NetworkManager::GetNetworkObject("Entity/Bullet/Ball"),
                         NetworkManager::GetNetworkObject("Entity/Bullet/Ball"),
                         NetworkManager::GetNetworkObject("Entity/Bullet/Ball")};
  NetworkManager::PushObject(*inUse[0]);
  EXPECT_EQ(NetworkManager::GrowPool("Entity/Bullet/Ball", 0.0f), 0u);
  // The share counts objects made, not parked: 3 × 0.5 = 1.5 gives 2 new ones. That makes five in
  // all, with the one returned above and the two new ones queued.
  EXPECT_EQ(NetworkManager::GrowPool("Entity/Bullet/Ball", 0.5f), 2u) << "half of three, rounded up";
  // The last argument is a least total of objects made. Five exist, so nothing is added.
  EXPECT_EQ(NetworkManager::GrowPool("Entity/Bullet/Ball", 0.0f, 5), 0u) << "five made already";
  EXPECT_EQ(pool().MadeCount("Ball"), 5u);
  EXPECT_EQ(pool().QueuedCount("Ball"), 3u);
  for (int i = 0; i < 3; ++i) {
    GameObject* taken = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->activeSelf());
    EXPECT_NE(taken, inUse[1]);
    EXPECT_NE(taken, inUse[2]);
  }
  EXPECT_EQ(pool().MadeCount("Ball"), 5u) << "the grown pool served the takes";
  NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
  EXPECT_EQ(pool().MadeCount("Ball"), 6u);
  // Half of none is 0, so the least total of 2 decides.
  EXPECT_EQ(NetworkManager::GrowPool("Entity/Enemy/Entity_BOSS1", 0.5f, 2), 2u) << "a kind not taken yet";
  EXPECT_EQ(pool().QueuedCount("Entity_BOSS1"), 2u);
  EXPECT_EQ(NetworkManager::GrowPool("Entity/Bullet/Misnamed", 0.5f, 2), 0u);

  GameObject* spark = NetworkManager::GetObject("Effect/Spark");
  NetworkManager::GetObject("Effect/Spark");
  NetworkManager::PushObject(*spark);
  // Two Sparks were made and one is parked: growing by 1.0 adds two, which leaves 1 + 2 = 3
  // queued.
  EXPECT_EQ(NetworkManager::GrowLocalPools(1.0f), 2u) << "as many copies again; the networked pool is not local";
  EXPECT_EQ(pool().QueuedCount("Spark"), 3u);
  EXPECT_EQ(pool().MadeCount("Ball"), 6u);
  NetworkManager::ClearPool();
  EXPECT_EQ(NetworkManager::GrowLocalPools(1.0f), 0u) << "a clear forgets what was made";
}

}  // namespace
