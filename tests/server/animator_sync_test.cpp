// Animator parameters of a networked object, from its owner to the other client, over the
// real server: two client Worlds on two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "engine/anim/animator_controllers.h"
#include "engine/anim/sprite_animator.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/server/net_test_support.h"

namespace roomservice::testing {
namespace {

using engine::World;
using engine::anim::SpriteAnimator;
using engine::net::CallTarget;
using engine::net::NetworkService;
using engine::net::NetworkView;
using engine::net::Value;
using engine::net::ValueArray;
using net::NetworkClient;

// Reads one of the game's own asset files. A file that cannot be opened gives an empty string
// here, not an error.
std::string AuthoredFile(const std::string& relative) {
  std::ifstream in(std::filesystem::path(GAME_ASSETS_DIR) / relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each client runs this for its own World, as each has its own type registry.
void SetUpAnimators(World& world, NetworkService&) { engine::anim::RegisterAnimTypes(world.registry()); }

// Alice owns the objects and Bob holds the copies. Each World is touched only on its client's
// thread, through DoWorld and WaitWorld, and both read their prefabs from the same temporary
// assets folder.
struct AnimatorSync : ::testing::Test {
  testing_support::TempAssets assets;
  ServerThread server;
  std::unique_ptr<ClientThread> alice, bob;
  std::int32_t id = 0;
  std::vector<std::string> aliceLog, bobLog;  // each touched on its own World's thread only

  void SetUp() override {
    // The walker runs on the game's own enemy controller, so the parameter positions used in the
    // tests follow that file: 0 is "Is Move", 1 is "Is Jump", 2 is "Action Speed".
    assets.Write("Animation/Enemy.json", AuthoredFile("Animation/Enemy.json"));
    assets.Write("Test/Walker.json", R"({"name": "Walker", "components": [{"type": "NetworkView"},
      {"type": "SpriteRenderer"},
      {"type": "SpriteAnimator", "fields": {"controller": "Animation/Enemy", "syncParameters": true}}]})");
    // A small controller in which only the "Attack" trigger leads out of Idle, so the state tells
    // whether a trigger arrived. "Step" takes part in no transition and serves as a marker.
    assets.Write("Animation/Hitter.json", R"({"parameters": [{"name": "Attack", "type": "Trigger"},
      {"name": "Step", "type": "Int"}],
      "states": [{"name": "Idle", "frames": [{}]}, {"name": "Attack", "frames": [{}]}], "defaultState": "Idle",
      "transitions": [{"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}]}]})");
    assets.Write("Test/Hitter.json", R"({"name": "Hitter", "components": [{"type": "NetworkView"},
      {"type": "SpriteAnimator", "fields": {"controller": "Animation/Hitter", "syncParameters": true}}]})");
    const engine::WorldOptions options{.assetsRoot = assets.root(), .logToStderr = false};
    alice = std::make_unique<ClientThread>("alice", options, SetUpAnimators);
    bob = std::make_unique<ClientThread>("bob", options, SetUpAnimators);
    Listen(*alice, aliceLog);
    Listen(*bob, bobLog);
    alice->ConnectToLobby(server.port());
    bob->ConnectToLobby(server.port());
    alice->Do([](NetworkClient& c) { c.CreateRoom("r", GameRoom()); });
    // Bob joins only once Alice is in, which makes her actor 1 and him actor 2. The expected
    // "from1" and "from actor 2" texts depend on this order.
    ASSERT_TRUE(alice->WaitFor("joinedRoom:r:actor1:master1"));
    bob->Do([](NetworkClient& c) { c.JoinRoom("r", "", {}); });
    ASSERT_TRUE(bob->WaitFor("joinedRoom:r:actor2:master1"));
    alice->DoWorld([&](World&, NetworkService& n) {
      engine::GameObject* walker = n.Instantiate("Test/Walker", {}, 0);
      ASSERT_NE(walker, nullptr);
      id = walker->Get<NetworkView>().viewId();
    });
    // The tests use Bob's copy without checking that it exists, so the setup does not end before
    // he has it.
    ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(id) != nullptr; }));
  }

  static void Listen(ClientThread& client, std::vector<std::string>& lines) {
    client.DoWorld([&](World& w, NetworkService&) {
      // The listener stays on after this function returns and fills the fixture's vector. It keeps
      // only lines about parameter sync, so that tests can compare the whole log exactly.
      w.log().AddListener([&](std::string_view line, engine::LogType, std::string_view) {
        if (line.find("SyncAnimatorParameters") != std::string_view::npos || line.find("[anim]") != std::string_view::npos)
          lines.emplace_back(line);
      });
    });
  }
  // The view must already exist in that client's World, as the result of FindView is used
  // unchecked.
  SpriteAnimator& Animator(NetworkService& n) const { return n.FindView(id)->gameObject().Get<SpriteAnimator>(); }
  // The number peers give the walker's controller's list: "Is Move", "Is Jump", "Action Speed".
  std::int32_t ListId() {
    std::int32_t list = 0;
    // The controllers belong to a World, so the lookup has to run on that client's thread.
    alice->DoWorld([&](World& w, NetworkService&) {
      list = engine::anim::AnimatorControllers::Of(w).Load("Animation/Enemy")->parameterListId();
    });
    return list;
  }
  // The arguments of each call Bob received, with their sender.
  std::vector<std::string> Received() {
    std::vector<std::string> calls;
    // A line reads "call:<id>:SyncAnimatorParameters:[<list>,[0,true]]:from1"; cutting at the
    // first bracket leaves "[<list>,[0,true]]:from1".
    for (const std::string& line : bob->LinesStartingWith(fmt::format("call:{}:SyncAnimatorParameters:", id)))
      calls.push_back(line.substr(line.find("[")));
    return calls;
  }
};

TEST_F(AnimatorSync, TheCopyShowsTheOwnersChangeWithinAFifthOfASecondOfItsTime) {
  std::atomic<bool> seen = false;
  // Alice sets "Is Move", runs 0.2 s of frames, then stands still until Bob has it: only what
  // she sent in that time can reach him.
  auto owner = std::async(std::launch::async, [&] {
    alice->DoWorld([&](World& w, NetworkService& n) {
      Animator(n).SetBool("Is Move", true);
      w.Tick(10);
      // Sleeping here holds Alice's thread, so her World runs no more frames. The limit ends the
      // wait if Bob never gets the change.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!seen && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  });
  // This must stay an EXPECT: an ASSERT would leave the test before `seen` is set, and the
  // future's destructor would then wait out Alice's ten seconds.
  EXPECT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return Animator(n).IsInState("Move"); }));
  seen = true;
  owner.get();
  bob->DoWorld([&](World&, NetworkService& n) { EXPECT_TRUE(Animator(n).GetBool("Is Move")); });
}

TEST_F(AnimatorSync, TheOwnerSendsChangesTenTimesASecondAtMostAndEverythingEveryFiveSeconds) {
  bool last = false;
  alice->DoWorld([&](World& w, NetworkService& n) {
    for (int frame = 0; frame < 50; ++frame) {  // 1 s of 0.02 s frames, a change in each
      // At ten sends a second there are five frames from one to the next. That number is odd, so
      // the flag differs from the value last sent each time.
      last = frame % 2 == 0;
      Animator(n).SetBool("Is Move", last);
      w.Tick(1);
    }
    // Lets the last change go out alone. Sent together with "Is Jump", it would not match the
    // single-parameter texts counted below.
    w.Tick(10);
    // Sent after everything above: once Bob has it, he has all of it.
    Animator(n).SetBool("Is Jump", true);
    w.Tick(10);
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return Animator(n).GetBool("Is Jump"); }));
  int changes = 0;
  const std::int32_t list = ListId();
  // Only messages that carry "Is Move" and nothing else match; a full send lists all three
  // parameters.
  for (const std::string& call : Received())
    changes += call == fmt::format("[{},[0,true]]:from1", list) || call == fmt::format("[{},[0,false]]:from1", list);
  EXPECT_GE(changes, 10);
  EXPECT_LE(changes, 11) << "ten in the second of changes, and the last one after it";
  bob->DoWorld([&](World&, NetworkService& n) { EXPECT_EQ(Animator(n).GetBool("Is Move"), last); });

  bob->ClearLines();
  // 300 frames of 0.02 s hold one or two sends that are five seconds apart. The wait below proves
  // the first, and the last check allows for the second.
  alice->DoWorld([&](World& w, NetworkService&) { w.Tick(300); });  // 6 s without a change
  const std::string prefix = fmt::format("call:{}:SyncAnimatorParameters:", id);
  ASSERT_TRUE(bob->WaitUntil([&](const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }));
  // Nothing has changed since the lines were cleared, so each message must be a full one, with
  // position and value for every parameter.
  for (const std::string& call : Received())
    EXPECT_EQ(call, fmt::format("[{},[0,{},1,true,2,1f]]:from1", list, last));
  EXPECT_LE(Received().size(), 2u);
}

TEST_F(AnimatorSync, ATriggerReachesTheCopyOnlyWhenTheOwnerSetsIt) {
  std::int32_t hitter = 0;
  alice->DoWorld([&](World&, NetworkService& n) { hitter = n.Instantiate("Test/Hitter", {}, 0)->Get<NetworkView>().viewId(); });
  // Null until the new object has reached this client; the wait in `step` relies on that.
  auto copy = [&](NetworkService& n) -> SpriteAnimator* {
    NetworkView* view = n.FindView(hitter);
    return view != nullptr ? &view->gameObject().Get<SpriteAnimator>() : nullptr;
  };
  // Each step ends by moving "Step" on: once the copy has it, it has had all that came before.
  auto step = [&](int number, const std::function<void(SpriteAnimator&)>& act) {
    // The 0.2 s between the act and the marker let the act's own message leave first. Each number
    // has to be new, since a repeated one would end Bob's wait at once.
    alice->DoWorld([&](World& w, NetworkService& n) {
      act(*copy(n));
      w.Tick(10);
      copy(n)->SetInt("Step", number);
      w.Tick(10);
    });
    EXPECT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return copy(n) && copy(n)->GetInt("Step") == number; }));
  };
  // Sets the controller the animator already has, which must not reach Bob as a trigger.
  step(1, [](SpriteAnimator& a) { a.SetController("Animation/Hitter"); });
  // Set and taken back before a frame runs, so there is nothing left to send.
  step(2, [](SpriteAnimator& a) {
    a.SetTrigger("Attack");
    a.ResetTrigger("Attack");
  });
  bob->DoWorld([&](World&, NetworkService& n) { EXPECT_TRUE(copy(n)->IsInState("Idle")) << "no trigger was sent"; });
  step(3, [](SpriteAnimator& a) { a.SetTrigger("Attack"); });
  // Having "Step" does not yet prove that Bob's animator has changed state, so this waits instead
  // of checking once.
  EXPECT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return copy(n)->IsInState("Attack"); }));
}

TEST_F(AnimatorSync, TheOwnerIgnoresACallFromTheOtherClient) {
  const std::int32_t list = ListId();
  bob->DoWorld([&](World&, NetworkService& n) {
    // The list number and the value are both valid, so the sender is the only ground for refusal.
    n.FindView(id)->RPC("SyncAnimatorParameters", CallTarget::Others, list, ValueArray{0, true});
  });
  // A refused call leaves no trace but its log line, so that line is what to wait for.
  ASSERT_TRUE(alice->WaitWorld([&](World&, NetworkService&) { return !aliceLog.empty(); }));
  alice->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(aliceLog, (std::vector<std::string>{
                            "[anim] parameters of Walker(Clone) from actor 2, who does not own it: dropped"}));
    EXPECT_FALSE(Animator(n).GetBool("Is Move"));
  });
}

TEST_F(AnimatorSync, AMalformedListChangesNothingOnTheCopy) {
  const float nan = std::nanf("");
  const std::int32_t list = ListId();
  // Any number but the right one will do; the mask makes 8191 wrap round to 0.
  const std::int32_t other = (list + 1) & 0x1FFF;
  // Several lists start with a valid "Is Move" entry and go wrong after it. A copy that applied
  // entries as it read them would have set the flag, so the list has to be checked whole before
  // anything changes.
  const std::vector<ValueArray> calls = {
      {list, ValueArray{0, 1}},
      {list, ValueArray{0, true, 7, true}},
      {list, ValueArray{0, true, -1, true}},
      {list, ValueArray{0, true, 2, nan}},
      {list, ValueArray{2, 0.5}},
      {list, ValueArray{0}},
      {list, ValueArray{0, true, 0, true, 0, true, 0, true}},
      {other, ValueArray{0, true}},
      {Value("Is Move"), ValueArray{0, true}},
  };
  alice->DoWorld([&](World&, NetworkService& n) {
    for (const ValueArray& args : calls) n.FindView(id)->Send("SyncAnimatorParameters", CallTarget::Others, args);
    // The one valid call goes last. Calls arrive in order, so once Bob has "Is Jump" he has dealt
    // with all the bad ones.
    n.FindView(id)->RPC("SyncAnimatorParameters", CallTarget::Others, list, ValueArray{1, true});
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return Animator(n).GetBool("Is Jump"); }));
  bob->DoWorld([&](World&, NetworkService& n) {
    EXPECT_FALSE(Animator(n).GetBool("Is Move"));
    EXPECT_EQ(Animator(n).GetFloat("Action Speed"), 1);
    const std::string dropped = "[anim] dropped parameters of Walker(Clone) from actor 1: ";
    // One line for each bad call, in the order sent. The last is tagged [net] because a wrong type
    // for argument 0 is refused before the animator sees the call.
    EXPECT_EQ(bobLog, (std::vector<std::string>{
                          dropped + "\"Is Move\" should be a bool, got int",
                          dropped + "entry 1 names no parameter",
                          dropped + "entry 1 names no parameter",
                          dropped + "\"Action Speed\" is not a finite number",
                          dropped + "\"Action Speed\" should be a float, got double",
                          dropped + "1 values for 3 parameters",
                          dropped + "8 values for 3 parameters",
                          dropped + fmt::format("parameter list {} is not this controller's", other),
                          "[net] dropped remote call SyncAnimatorParameters from actor 1 on Walker(Clone): argument 0 "
                          "should be int, got text",
                      }));
  });
}

// A parameter the controller marks local is set by each client from what it shows: the owner
// never sends it, not even in its full sends, and a copy refuses it from a peer.
TEST_F(AnimatorSync, ALocalParameterStaysWithEachClient) {
  assets.Write("Animation/Strider.json", R"({"parameters": [{"name": "Is Move", "type": "Bool", "local": true},
    {"name": "Is Jump", "type": "Bool"}], "states": [{"name": "Idle", "frames": [{}]}], "defaultState": "Idle"})");
  assets.Write("Test/Strider.json", R"({"name": "Strider", "components": [{"type": "NetworkView"},
    {"type": "SpriteAnimator", "fields": {"controller": "Animation/Strider", "syncParameters": true}}]})");
  std::int32_t strider = 0, list = 0;
  alice->DoWorld([&](World& w, NetworkService& n) {
    engine::GameObject* o = n.Instantiate("Test/Strider", {}, 0);
    ASSERT_NE(o, nullptr);
    strider = o->Get<NetworkView>().viewId();
    list = engine::anim::AnimatorControllers::Of(w).Load("Animation/Strider")->parameterListId();
  });
  const auto copy = [&](NetworkService& n) -> SpriteAnimator& { return n.FindView(strider)->gameObject().Get<SpriteAnimator>(); };
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(strider) != nullptr; }));
  alice->DoWorld([&](World& w, NetworkService& n) {
    copy(n).SetBool("Is Move", true);
    copy(n).SetBool("Is Jump", true);
    // 260 frames are 5.2 s, so one of the sends in between is a full one.
    w.Tick(260);  // past a full send
    // Sent by hand as the true owner, with the right list number and type, so only the local mark
    // can be the reason to refuse it.
    n.FindView(strider)->RPC("SyncAnimatorParameters", CallTarget::Others, list, ValueArray{0, true});
  });
  // The forged call was sent last, so when its refusal is logged, "Is Jump" has already arrived.
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService&) { return !bobLog.empty(); }));
  bob->DoWorld([&](World&, NetworkService& n) {
    EXPECT_TRUE(copy(n).GetBool("Is Jump"));
    EXPECT_FALSE(copy(n).GetBool("Is Move"));
    EXPECT_TRUE(copy(n).IsLocal("Is Move"));
    // Exactly one line: had Alice's own sends named the local parameter, Bob would have logged a
    // refusal for those too.
    EXPECT_EQ(bobLog, (std::vector<std::string>{
                          "[anim] dropped parameters of Strider(Clone) from actor 1: \"Is Move\" is set by each client"}));
  });
}

}  // namespace
}  // namespace roomservice::testing
