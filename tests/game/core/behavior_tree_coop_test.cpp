// A networked object's behaviour tree runs on its owner only, over the real room server.
#include <gtest/gtest.h>

#include "engine/bt/behavior_tree.h"
#include "engine/bt/behavior_tree_service.h"
#include "engine/net/network_view.h"
#include "tests/game/core/core_world.h"
#include "tests/server/net_test_support.h"

using namespace engine;
using namespace game;
using game_testing::WorldThread;

namespace {

// Returning Running on each update keeps the task from finishing, so the tree comes back to it and
// the count goes on rising. The count sits in a shared variable, which lets the test read it
// through the tree from outside.
struct CountTicks : bt::ActionTask {
  bt::Shared<int> ticks;
  bt::TaskStatus OnUpdate() override {
    ticks.Set(ticks.Get() + 1);
    return bt::TaskStatus::Running;
  }
};

// The JSON names both the task type and its "ticks" field, so both are registered under those
// exact strings before a Counter is instantiated.
void AddTrees(World& world) {
  world.AddService<bt::BehaviorTreeService>(world).RegisterTask<CountTicks>("CountTicks").Field("ticks", &CountTicks::ticks);
}

// Null until the object exists in the current world. Ticks() dereferences the result unchecked, so
// a test waits for Counter() before reading the count.
GameObject* Counter() { return World::Current()->Find("Counter(Clone)"); }
int Ticks() { return *Counter()->Get<bt::BehaviorTree>().FindVariable<int>("Ticks"); }

TEST(BehaviorTreeCoop, ANetworkedObjectsTreeTicksOnItsOwnerOnly) {
  testing_support::TempAssets assets;
  game_testing::WriteCoreTemplates(assets);
  assets.Write("Entity/Enemy/Counter.json",
               R"({"name": "Counter", "components": [{"type": "BehaviorTree", "fields": {"tree": "Counter"}}]})");
  assets.Write("BehaviorTree/Counter.json", R"({"variables": [{"name": "Ticks", "type": "Int"}],
    "root": {"type": "CountTicks", "ticks": {"shared": "Ticks"}}})");
  // Declared before the two worlds, so it is destroyed after them and the server outlives its
  // clients.
  roomservice::testing::ServerThread server;
  WorldThread host(assets.root()), guest(assets.root());
  const std::uint16_t port = server.port();
  for (WorldThread* w : {&host, &guest}) {
    w->Do([port](World& world) {
      AddTrees(world);
      NetworkManager::StartOfflineMode();
      auto* m = NetworkManager::instance();
      // Host and port are set before ConnectToChina() so that the connection goes to the local
      // test server.
      m->settings.chinaHost = "127.0.0.1";
      m->settings.port = port;
      NetworkManager::ConnectToChina();
    });
    w->TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == NetworkStatus::Lobby; }, "lobby");
  }
  host.Do([](World&) { NetworkManager::JoinRoom("trees", "", true); });
  host.TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == NetworkStatus::Room; }, "host in room");
  // The guest joins by name, so it first waits until the host's room shows in its own list.
  guest.TickUntil([](World&) { return NetworkManager::GetRooms()->count("trees") == 1; }, "room listed");
  guest.Do([](World&) { NetworkManager::JoinRoom("trees", "", false); });
  guest.TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == NetworkStatus::Room; }, "guest in room");

  // An ASSERT inside a lambda returns from the lambda only; the test body would run on after a
  // failure here.
  host.Do([](World& w) { ASSERT_NE(NetworkServiceOf(w).Instantiate("Entity/Enemy/Counter", {}, 0), nullptr); });
  ASSERT_TRUE(guest.TickUntil([](World&) { return Counter() != nullptr; }, "counter on the guest"));
  guest.TickFor(200);
  host.TickFor(200);
  EXPECT_GT(host.Get<int>([](World&) { return Ticks(); }), 5);
  // The component is checked to be enabled, so a count of 0 cannot be put down to a switched-off
  // tree.
  guest.Do([](World&) {
    EXPECT_TRUE(Counter()->Get<bt::BehaviorTree>().isActiveAndEnabled());
    EXPECT_EQ(Ticks(), 0) << "the guest's copy of the host's object never ticks";
  });

  // Handed to the guest: the guest's copy runs from then on and the host's stops.
  const std::int32_t guestActor = guest.Get<std::int32_t>([](World& w) { return NetworkServiceOf(w).client().localActor(); });
  host.Do([guestActor](World& w) {
    const auto viewId = Counter()->Get<net::NetworkView>().viewId();
    ASSERT_TRUE(NetworkServiceOf(w).client().TransferOwnership(viewId, guestActor));
  });
  EXPECT_TRUE(guest.TickUntil([](World&) { return Ticks() > 5; }, "the guest runs the tree"));
  // The host ticks a little first, so that the handover can settle before the baseline is read.
  // The longer run after it must then add nothing.
  host.TickFor(50);
  const int hostTicks = host.Get<int>([](World&) { return Ticks(); });
  host.TickFor(200);
  EXPECT_EQ(host.Get<int>([](World&) { return Ticks(); }), hostTicks);
}

}  // namespace
