// A stat modifier in co-op: only its target's owner adds it, so the call travels only to a
// target that another client owns.
#include <gtest/gtest.h>

#include "game/combat/entity_stats_manager.h"
#include "game/combat/modified_stats_data.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "tests/game/combat/two_games.h"

using namespace engine;
using game::NetworkManager;

namespace {

// Both games look this modifier up by id in their own data, so it has to be an authored one.
constexpr const char* kModifier = "受击无敌帧";

struct ModifierCoop : combat_test::TwoGames {
  void SetUp() override {
    // Waits until the other character is the single entry in GetPlayers, which is why front() is
    // safe to call below.
    MeetAndSettle("modifiers", [](World&) { return NetworkManager::GetPlayers().size() == 1; }, "the other's character, in the hub");
  }
  // A missing object counts as not having the modifier, so this can be polled before a character
  // exists.
  static bool Has(const GameObject* o) {
    return o && const_cast<GameObject*>(o)->Get<game::ModifiedStatsHandler>().FindModifiedStats(kModifier) != nullptr;
  }
};

TEST_F(ModifierCoop, TheOwnerAddsItsOwnTargetsModifierAtOnceAndCallsOnlyForTheOthers) {
  host->Do([&](World& w) {
    auto data = game::EntityStatsManager::GetModifiedStatsData(kModifier);
    ASSERT_NE(data, nullptr);
    GameObject* mine = NetworkManager::GetMinePlayer();
    GameObject* theirs = NetworkManager::GetPlayers().front();
    ASSERT_TRUE(mine && theirs);
    auto& client = game::NetworkServiceOf(w).client();
    // Clears the counts left from joining. They add up from here: 0 calls after the host's own
    // target, 1 after the guest's.
    client.ResetTraffic();
    data->Apply({mine->handle()}, nullptr, nullptr);
    EXPECT_TRUE(Has(mine));
    EXPECT_EQ(client.sentTraffic().Call("SyncAddModifiedStats").messages, 0u);
    data->Apply({theirs->handle()}, nullptr, nullptr);
    // The host keeps no copy on the guest's character; the guest adds it when the call arrives,
    // hence the polling below.
    EXPECT_FALSE(Has(theirs));
    EXPECT_EQ(client.sentTraffic().Call("SyncAddModifiedStats").messages, 1u);
  });
  ASSERT_TRUE(guest->TickUntil([](World&) { return Has(NetworkManager::GetMinePlayer()); }, "the modifier on the guest's own"));
}

}  // namespace
