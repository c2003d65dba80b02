// Network views in two client Worlds on two threads, against the real server.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/server/net_test_support.h"

namespace roomservice::testing {
namespace {

using engine::GameObject;
using engine::World;
using engine::net::CallTarget;
using engine::net::NetworkService;
using engine::net::NetworkView;
using engine::net::RemoteCallInfo;
using engine::net::RemoteCallTable;
using net::NetworkClient;

// A component with remote-callable methods, declared once.
class Probe : public engine::Component {
 public:
  // The strings registered here are the names callers pass to RPC, so the two must match exactly;
  // a name that isn't listed, such as SyncNobodyHas below, is dropped by the receiver and logged.
  static void RemoteCalls(RemoteCallTable<Probe>& calls) {
    calls.Add("SyncHit", &Probe::SyncHit)
        .Add("SyncTag", &Probe::SyncTag)
        .Add("SyncThrow", &Probe::SyncThrow)
        .Add("SyncWho", &Probe::SyncWho);
  }
  // The sender passes just the amount and the name; info is filled in on the receiving side and
  // doesn't count as an argument, which is why the short call below is logged as "expects 2
  // arguments, got 1". Floats print in fmt's shortest form, so 2.5f gives "hit 2.5" and 1.0f gives
  // "hit 1".
  void SyncHit(const RemoteCallInfo& info, float amount, std::string who) {
    got.push_back(fmt::format("hit {} {} from {}", amount, who, info.sender));
  }
  // Takes no RemoteCallInfo, showing that the info parameter is optional. The line holds the
  // number of tags, so {"a", "b"} gives "tags 2".
  void SyncTag(std::vector<std::string> tags) { got.push_back(fmt::format("tags {}", tags.size())); }
  void SyncThrow() { throw std::runtime_error("receiver failed"); }
  // Records what the receiver is told about the sender's rights, so a test can compare the lines
  // on both sides.
  void SyncWho(const RemoteCallInfo& info) {
    got.push_back(fmt::format("from {} controls {} master {}", info.sender, info.senderControlsView, info.senderIsMaster));
  }

  // One line per call that ran here, in running order. It belongs to the World's thread, so the
  // two-client tests read it inside DoWorld or WaitWorld.
  std::vector<std::string> got;
};

// Wakes knowing its view, and on its owner sends its identity to the others, buffered, as a
// network identity component does.
class Identity : public engine::Component {
 public:
  static void RemoteCalls(RemoteCallTable<Identity>& calls) { calls.Add("SyncInitializeUUID", &Identity::SyncInitializeUUID); }
  // Runs during instantiation, so the view must already have its id and owner by then: without
  // them wokeWith would record false, and the owner would have no view to send through.
  void Awake() override {
    NetworkView& view = gameObject().Get<NetworkView>();
    wokeWith = fmt::format("view {} mine {}", view.viewId() != 0, view.isMine());
    if (view.isMine()) {
      // Set by hand because OthersBuffered doesn't run the method on the sender. On the other
      // client id stays empty until the call arrives, and the wake-up test waits for that.
      id = fmt::format("id-of-{}", view.viewId());
      view.RPC("SyncInitializeUUID", CallTarget::OthersBuffered, id);
    }
  }
  void SyncInitializeUUID(std::string uuid) { id = std::move(uuid); }

  // A snapshot taken in Awake, so a view that got its id or owner later would still show up as a
  // failure.
  std::string wokeWith;
  std::string id;
};

const char* kProbeTemplate = R"({"name": "Probe", "components": [{"type": "NetworkView"}, {"type": "Probe"}]})";

// Both registrations are needed before a template is instantiated: the registry lets the JSON name
// the component types, and the service learns which methods remote calls may reach. The client
// threads receive this function as their setup step, and the offline test calls it directly.
void SetUpProbe(World& world, NetworkService& service) {
  world.registry().Component<Probe>("Probe");
  world.registry().Component<Identity>("Identity");
  service.RegisterRemoteCalls<Probe>();
  service.RegisterRemoteCalls<Identity>();
}

// Returns a copy of the lines. A missing view gives the single line "no view" rather than an empty
// list, so a failed comparison says what went wrong; bear in mind that this counts as size 1 in a
// wait.
std::vector<std::string> ProbeLines(NetworkService& service, std::int32_t viewId) {
  NetworkView* view = service.FindView(viewId);
  return view != nullptr ? view->gameObject().Get<Probe>().got : std::vector<std::string>{"no view"};
}

// Members are destroyed in reverse order, so both clients go before the server they talk to and
// before the asset folder they load from.
struct TwoWorlds : ::testing::Test {
  testing_support::TempAssets assets;
  ServerThread server;
  std::unique_ptr<ClientThread> alice, bob;

  // Join order fixes the numbers the tests rely on: Alice creates the room and is actor 1 and
  // master, Bob joins second as actor 2. Templates are written before the clients start, and both
  // Worlds share one assets root, so the same template path resolves on either side.
  void SetUp() override {
    assets.Write("Test/Probe.json", kProbeTemplate);
    assets.Write("Test/Identity.json", R"({"name": "Thing", "components": [{"type": "NetworkView"}, {"type": "Identity"}]})");
    const engine::WorldOptions options{.assetsRoot = assets.root(), .logToStderr = false};
    alice = std::make_unique<ClientThread>("alice", options, SetUpProbe);
    bob = std::make_unique<ClientThread>("bob", options, SetUpProbe);
    alice->ConnectToLobby(server.port());
    bob->ConnectToLobby(server.port());
    alice->Do([](NetworkClient& c) { c.CreateRoom("r", GameRoom()); });
    // Bob may join only once the room exists, so Alice's join has to be confirmed first.
    ASSERT_TRUE(alice->WaitFor("joinedRoom:r:actor1:master1"));
    bob->Do([](NetworkClient& c) { c.JoinRoom("r", "", {}); });
    ASSERT_TRUE(bob->WaitFor("joinedRoom:r:actor2:master1"));
  }

  // Alice makes a probe; returns its view id once Bob has it too.
  std::int32_t AliceMakesProbe() {
    // Written on Alice's thread through the reference capture and read here straight afterwards,
    // which relies on DoWorld returning only when its function has run.
    std::int32_t id = 0;
    alice->DoWorld([&](World&, NetworkService& n) {
      GameObject* probe = n.Instantiate("Test/Probe", {1, 2, 0}, 0);
      EXPECT_NE(probe, nullptr);
      if (probe != nullptr) id = probe->Get<NetworkView>().viewId();
    });
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(id) != nullptr; }));
    return id;
  }
};

TEST_F(TwoWorlds, InstantiatedObjectsCarryTheirViewAndOwner) {
  const std::int32_t id = AliceMakesProbe();
  alice->DoWorld([&](World&, NetworkService& n) {
    NetworkView* view = n.FindView(id);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isMine());
    EXPECT_EQ(view->ownerActor(), 1);
  });
  bob->DoWorld([&](World&, NetworkService& n) {
    NetworkView* view = n.FindView(id);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isMine());
    EXPECT_EQ(view->ownerActor(), 1);
    EXPECT_EQ(view->gameObject().name(), "Probe(Clone)");
    EXPECT_EQ(view->gameObject().Position().x, 1);
  });
}

// Each answer is asked first, so that a kept answer would be the stale one afterwards.
TEST_F(TwoWorlds, OwnershipAnswersFollowTransfersAndTheMastersLeaving) {
  const std::int32_t owned = AliceMakesProbe();
  std::int32_t room = 0;
  alice->DoWorld([&](World&, NetworkService& n) {
    // The last argument makes this a room object: it counts as the master's, so it is Alice's now
    // and Bob's once he becomes master.
    GameObject* o = n.Instantiate("Test/Probe", {}, 0, {}, true);
    ASSERT_NE(o, nullptr);
    room = o->Get<NetworkView>().viewId();
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(room) != nullptr; }));
  // Dereferences the lookup unchecked, so use it only where the view is known to exist in that
  // World.
  const auto mine = [](NetworkService& n, std::int32_t id) { return n.FindView(id)->isMine(); };
  alice->DoWorld([&](World&, NetworkService& n) {
    EXPECT_TRUE(mine(n, owned));
    EXPECT_TRUE(mine(n, room));
    EXPECT_TRUE(n.client().TransferOwnership(owned, 2));
    // Asked in the same visit as the transfer: Alice's own answer has to change at once, without
    // waiting for the server.
    EXPECT_FALSE(mine(n, owned));
  });
  bob->DoWorld([&](World&, NetworkService& n) {
    // Bob isn't asked about the other object here, since the transfer may or may not have reached
    // him yet; the wait below settles that.
    EXPECT_FALSE(mine(n, room));
  });
  EXPECT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return mine(n, owned); }));
  alice->Do([](NetworkClient& c) { c.Disconnect(); });
  EXPECT_TRUE(bob->WaitFor("master:2"));
  bob->DoWorld([&](World&, NetworkService& n) {
    EXPECT_TRUE(mine(n, room)) << "the room's objects go to the new master";
    // Alice made this object, but it survives her leaving because Bob owned it by then. Current
    // ownership decides what goes with a leaver, not who instantiated it.
    EXPECT_TRUE(mine(n, owned));
  });
}

TEST_F(TwoWorlds, ObjectsWakeKnowingTheirViewSoWakeTimeCallsGoOut) {
  std::int32_t id = 0;
  alice->DoWorld([&](World&, NetworkService& n) {
    GameObject* thing = n.Instantiate("Test/Identity", {}, 0);
    ASSERT_NE(thing, nullptr);
    id = thing->Get<NetworkView>().viewId();
    EXPECT_EQ(thing->Get<Identity>().wokeWith, "view true mine true");
    EXPECT_EQ(thing->sceneId(), 0);
  });
  // The object and its buffered call needn't take effect together, so finding the view isn't
  // enough; the wait also needs the id that the call brings.
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    NetworkView* view = n.FindView(id);
    return view != nullptr && !view->gameObject().Get<Identity>().id.empty();
  }));
  bob->DoWorld([&](World&, NetworkService& n) {
    const Identity& identity = n.FindView(id)->gameObject().Get<Identity>();
    EXPECT_EQ(identity.wokeWith, "view true mine false");
    EXPECT_EQ(identity.id, fmt::format("id-of-{}", id));
    EXPECT_EQ(n.FindView(id)->gameObject().parent(), nullptr);
  });
}

TEST_F(TwoWorlds, AllRunsAtOnceInsideTheCallAndOnceOnTheOther) {
  const std::int32_t id = AliceMakesProbe();
  alice->DoWorld([&](World&, NetworkService& n) {
    n.FindView(id)->RPC("SyncHit", CallTarget::All, 2.5f, std::string("alice"));
    // Checked directly after the RPC in the same visit, so the local run must have finished before
    // RPC returned.
    EXPECT_EQ(ProbeLines(n, id), (std::vector<std::string>{"hit 2.5 alice from 1"}));
    n.FindView(id)->RPC("SyncTag", CallTarget::Others, std::vector<std::string>{"a", "b"});
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return ProbeLines(n, id).size() == 2; }));
  bob->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(ProbeLines(n, id), (std::vector<std::string>{"hit 2.5 alice from 1", "tags 2"}));
  });
  // Still one line: the All call didn't come back to run a second time, and the Others call
  // skipped its sender.
  alice->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(ProbeLines(n, id), (std::vector<std::string>{"hit 2.5 alice from 1"}));
  });
}

TEST_F(TwoWorlds, ReceiversLearnWhatTheSenderMayDecide) {
  const std::int32_t id = AliceMakesProbe();
  // All also runs on Bob himself, which puts his own line first and makes two lines the number to
  // wait for later.
  bob->DoWorld([&](World&, NetworkService& n) { n.FindView(id)->RPC("SyncWho", CallTarget::All); });
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService& n) { return !ProbeLines(n, id).empty(); }));
  alice->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(ProbeLines(n, id), (std::vector<std::string>{"from 2 controls false master false"}));
    n.FindView(id)->RPC("SyncWho", CallTarget::Others);
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return ProbeLines(n, id).size() == 2; }));
  bob->DoWorld([&](World&, NetworkService& n) {
    // The same method gives different rights by sender: Bob, actor 2, neither owns the probe nor
    // is master, while Alice, actor 1, is both.
    EXPECT_EQ(ProbeLines(n, id), (std::vector<std::string>{"from 2 controls false master false",
                                                           "from 1 controls true master true"}));
  });
}

TEST_F(TwoWorlds, BadCallsAreDroppedAndLaterOnesStillArrive) {
  const std::int32_t id = AliceMakesProbe();
  std::vector<std::string> log;  // touched on Bob's thread only
  int listener = 0;
  bob->DoWorld([&](World& w, NetworkService&) {
    listener = w.log().AddListener([&](std::string_view line, engine::LogType, std::string_view) {
      if (line.find("[net]") != std::string_view::npos) log.emplace_back(line);
    });
  });
  alice->DoWorld([&](World&, NetworkService& n) {
    NetworkView& view = *n.FindView(id);
    // Argument types must match exactly: 3 is an int and isn't converted to float, so the receiver
    // drops the call.
    view.RPC("SyncHit", CallTarget::Others, 3, std::string("an int where a float goes"));
    view.RPC("SyncHit", CallTarget::Others, 1.0f);
    view.RPC("SyncNobodyHas", CallTarget::Others);
    view.RPC("SyncThrow", CallTarget::Others);
    // Goes through the client because there is no view with this id to call RPC on.
    n.client().Call(id + 1000, "SyncHit", CallTarget::Others, {});
    // The marker for the wait below: calls are handled in sending order, so once this one has run,
    // the five before it have been dealt with and the log is complete.
    view.RPC("SyncHit", CallTarget::Others, 1.0f, std::string("last"));
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return !ProbeLines(n, id).empty(); }));
  bob->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(ProbeLines(n, id), (std::vector<std::string>{"hit 1 last from 1"}));
    EXPECT_EQ(log, (std::vector<std::string>{
                       fmt::format("[net] dropped remote call SyncHit from actor 1 on Probe(Clone): argument 0 "
                                   "should be float, got int"),
                       "[net] dropped remote call SyncHit from actor 1 on Probe(Clone): expects 2 arguments, got 1",
                       "[net] dropped remote call SyncNobodyHas from actor 1: nothing on Probe(Clone) receives it",
                       "[net] remote call SyncThrow on Probe(Clone) threw: receiver failed",
                       fmt::format("[net] dropped remote call SyncHit from actor 1: no view {} here", id + 1000),
                   }));
  });
  // The listener refers to a local vector, while Bob's World belongs to the fixture and outlives
  // this body, so it has to be removed before returning.
  bob->DoWorld([&](World& w, NetworkService&) { w.log().RemoveListener(listener); });
}

TEST_F(TwoWorlds, DestroyedAndLeaversObjectsLeaveTheOtherWorld) {
  const std::int32_t first = AliceMakesProbe();
  const std::int32_t second = AliceMakesProbe();
  alice->DoWorld([&](World&, NetworkService& n) { EXPECT_TRUE(n.Destroy(n.FindView(first)->gameObject())); });
  // Waits for both the view lookup and the component count, which drops from 2 to 1, so the object
  // itself must be gone and not just its registration.
  ASSERT_TRUE(bob->WaitWorld([&](World& w, NetworkService& n) {
    return n.FindView(first) == nullptr && w.FindObjectsOfType<Probe>().size() == 1;
  }));
  // Bob may not destroy what Alice owns.
  bob->DoWorld([&](World&, NetworkService& n) { EXPECT_FALSE(n.Destroy(n.FindView(second)->gameObject())); });

  alice->Do([](NetworkClient& c) { c.Disconnect(); });
  ASSERT_TRUE(bob->WaitWorld(
      [&](World& w, NetworkService& n) { return n.FindView(second) == nullptr && w.FindObjectsOfType<Probe>().empty(); }));
  EXPECT_TRUE(bob->WaitFor("master:2"));
}

TEST_F(TwoWorlds, ADestroyTakesTheObjectNotTheParentItWasPutUnder) {
  const std::int32_t id = AliceMakesProbe();
  // Bob parks his copy under a pool holder, as the game's pools do.
  engine::Handle<GameObject> pool;
  bob->DoWorld([&](World& w, NetworkService& n) {
    GameObject& holder = w.CreateObject("Pool");
    // A handle can be asked later whether its object still exists, which a plain reference
    // couldn't answer after a destroy.
    pool = holder.handle();
    n.FindView(id)->gameObject().SetParent(&holder);
  });
  alice->DoWorld([&](World&, NetworkService& n) { EXPECT_TRUE(n.Destroy(n.FindView(id)->gameObject())); });
  ASSERT_TRUE(bob->WaitWorld([&](World& w, NetworkService& n) {
    return n.FindView(id) == nullptr && w.FindObjectsOfType<Probe>(true).empty();
  }));
  bob->DoWorld([&](World&, NetworkService&) { EXPECT_TRUE(pool) << "the holder survives its child's destroy"; });
}

TEST(NetworkViewOffline, InstantiateAndCallsWorkAsOnline) {
  testing_support::TempAssets assets;
  assets.Write("Test/Probe.json", kProbeTemplate);
  assets.Write("Test/SceneLamp.json", R"({"name": "Lamp", "components": [
      {"type": "NetworkView", "fields": {"viewId": 7}}, {"type": "Probe"}]})");
  std::vector<std::string> errors;  // outlives the World whose log fills it
  World world(engine::WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
  auto& service = world.AddService<NetworkService>(world);
  SetUpProbe(world, service);
  world.log().AddListener([&](std::string_view line, engine::LogType type, std::string_view) {
    if (type == engine::LogType::Error) errors.emplace_back(line);
  });
  // A game callback that throws is logged and stops nothing else.
  service.callbacks().onJoinedRoom = [] { throw std::runtime_error("menu not ready"); };
  // Offline mode has to be on before joining. From here everything runs on this thread without a
  // server, so results are checked directly instead of waited for.
  service.client().SetOfflineMode(true);
  service.client().JoinRoom(NetworkClient::kOfflineRoomName);
  EXPECT_TRUE(service.client().InRoom());
  // The room was joined although the callback threw, and the exception became exactly one error
  // line.
  EXPECT_EQ(errors, (std::vector<std::string>{"[net] the onJoinedRoom callback threw: menu not ready"}));
  GameObject* probe = service.Instantiate("Test/Probe", {}, 0);
  ASSERT_NE(probe, nullptr);
  NetworkView& view = probe->Get<NetworkView>();
  EXPECT_TRUE(view.isMine());
  view.RPC("SyncHit", CallTarget::All, 1.0f, std::string("me"));
  view.RPC("SyncHit", CallTarget::Others, 2.0f, std::string("nobody"));
  // All ran locally with sender 1, and Others reached nobody, so one line remains of the two
  // calls.
  EXPECT_EQ(probe->Get<Probe>().got, (std::vector<std::string>{"hit 1 me from 1"}));
  EXPECT_EQ(service.Instantiate("Test/NoSuchTemplate", {}, 0), nullptr);
  // A scene object's view carries its authored id and answers calls like any other.
  GameObject& lamp = world.Instantiate("Test/SceneLamp");
  // The lamp is made through the World rather than the service, yet the service finds its view
  // under the authored id 7.
  ASSERT_EQ(service.FindView(7), &lamp.Get<NetworkView>());
  EXPECT_TRUE(lamp.Get<NetworkView>().isMine());
  lamp.Get<NetworkView>().RPC("SyncTag", CallTarget::All, std::vector<std::string>{"on"});
  EXPECT_EQ(lamp.Get<Probe>().got, (std::vector<std::string>{"tags 1"}));
  // Leaving the offline room takes its objects along; the scene's own stay.
  service.client().LeaveRoom();
  world.Tick(1);
  const auto left = world.FindObjectsOfType<Probe>();
  // Two Probes existed, one from the service and the lamp's. ASSERT guards the index below against
  // an empty result.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->gameObject().name(), "Lamp(Clone)");
}

}  // namespace
}  // namespace roomservice::testing
