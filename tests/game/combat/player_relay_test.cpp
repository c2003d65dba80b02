// The master's decisions that travel on the player's own character, between two started games
// on two threads against the real room server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/random_manager.h"
#include "game/core/uuid.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_world.h"
#include "tests/game/combat/two_games.h"
#include "tests/server/net_test_support.h"

using namespace engine;
using game::NetworkManager;
using game_testing::WorldThread;

namespace {

struct PlayerRelay : combat_test::TwoGames {
  void SetUp() override {
    MeetIn("relay");
    if (HasFatalFailure()) return;
    for (WorldThread* w : {host.get(), guest.get()})
      ASSERT_TRUE(w->TickUntil(
          [](World& w) { return OthersCharacter(w) && !game::SceneLoadManager::instance()->isLoading(); },
          "the other's character, in the hub"));
  }
  // The copy of the other client's character, once its identity has come.
  static const game::Entity* OthersCharacter(World& w) {
    for (const game::Entity* e : w.FindObjectsOfType<game::Entity>(true))
      if (!e->IsMine() && e->gameObject().name().starts_with("TestHero") && !e->gameObject().Get<game::UUID>().ID().empty()) return e;
    return nullptr;
  }
  static int ArrowStarts() { return game::UIManager::GetTransitionMenu()->arrowStarts; }
  static std::string MineId() { return NetworkManager::GetMinePlayer()->Get<game::UUID>().ID(); }
  static std::vector<float> Draws() {
    std::vector<float> values;
    for (int i = 0; i < 1000; ++i) values.push_back(game::RandomManager::instance()->Dequeue());
    return values;
  }
};

TEST_F(PlayerRelay, OnlyTheMastersSeedTransitionAndPoolClearingAreCarriedOut) {
  int seed = 0;
  host->Do([&](World&) {
    game::RandomManager::instance()->UpdateRandomQueue(0, true);
    seed = game::RandomManager::instance()->seed;
  });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return game::RandomManager::instance()->seed == seed; }, "the seed"));
  const auto hostDraws = host->Get<std::vector<float>>([](World&) { return Draws(); });
  EXPECT_EQ(guest->Get<std::vector<float>>([](World&) { return Draws(); }), hostDraws);

  // The guest is no master: its seed, transition and clearing are refused by the host.
  Handle<GameObject> hostDummy, guestDummy;
  std::int32_t hostDummyView = 0;
  host->Do([&](World&) {
    GameObject* dummy = NetworkManager::GetNetworkObject("Entity/Enemy/TestDummy");
    ASSERT_NE(dummy, nullptr);
    hostDummy = dummy->handle();
    hostDummyView = dummy->Get<net::NetworkView>().viewId();
  });
  const int hostArrows = host->Get<int>([](World&) { return ArrowStarts(); });
  guest->Do([&](World&) {
    guestDummy = NetworkManager::GetNetworkObject("Entity/Enemy/TestDummy")->handle();
    net::NetworkView* mine = NetworkManager::GetMineView();
    mine->RPC("SyncRandomSeed", net::CallTarget::Others, MineId(), 12345678);
    mine->RPC("SyncPlayTransition", net::CallTarget::Others, std::string());
    mine->RPC("SyncClearPool", net::CallTarget::Others);
  });
  ASSERT_TRUE(host->TickUntil([&](World&) { return host->log().CountContaining("not the master: dropped") == 3; },
                              "the guest's three calls refused"));
  host->Do([&](World&) {
    EXPECT_EQ(game::RandomManager::instance()->seed, seed);
    EXPECT_EQ(ArrowStarts(), hostArrows);
    EXPECT_FALSE(hostDummy.IsNull());
  });

  // The master's clearing (Others here, so that what goes on the guest is the guest's own doing)
  // empties the guest's pools and leaves the copy of the host's object alone.
  ASSERT_TRUE(guest->TickUntil([&](World&) { return game::NetworkServiceOf(*World::Current()).FindView(hostDummyView) != nullptr; },
                               "the host's object on the guest"));
  host->Do([](World&) { NetworkManager::GetMineView()->RPC("SyncClearPool", net::CallTarget::Others); });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return guestDummy.IsNull(); }, "the guest's own object cleared"));
  guest->TickFor(50);
  guest->Do([&](World&) { EXPECT_NE(game::NetworkServiceOf(*World::Current()).FindView(hostDummyView), nullptr); });
  host->Do([&](World&) { EXPECT_FALSE(hostDummy.IsNull()); });

  // The master's return to the hub plays the wipe-in on the guest.
  const int guestArrows = guest->Get<int>([](World&) { return ArrowStarts(); });
  host->Do([](World&) { NetworkManager::instance()->StartRoutine(NetworkManager::BackLobby()); });
  EXPECT_TRUE(guest->TickUntil([&](World&) { return ArrowStarts() == guestArrows + 1; }, "the wipe-in on the guest"));
}

}  // namespace
