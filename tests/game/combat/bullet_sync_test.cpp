/*
 * Runs two networked clients against a local room server and checks what remote calls on one
 * client's bullet do to the other's copy of it. Alice owns the object and sends; bob receives, and
 * his log is collected so that drop lines can be counted. Payloads come either from the game's own
 * packing or from loose numbers, so good and broken texts pass through the same receiver. The
 * clients run on their own threads, so a result is awaited with WaitWorld, or with Flush where a
 * refused call leaves nothing to wait for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/network_view.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/bullet_show.h"
#include "game/combat/combat_types.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/packed_text.h"
#include "game/core/uuid.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/server/net_test_support.h"

namespace {

using engine::GameObject;
using engine::World;
using engine::net::CallTarget;
using engine::net::NetworkService;
using engine::net::NetworkView;
using engine::net::Value;
using engine::net::ValueMap;
using game::BulletHandler;
using roomservice::testing::ClientThread;
using roomservice::testing::ServerThread;

// One show of the view the call goes on, in the form it travels.
std::string Packed(const game::BulletShow& show) {
  // The leading 0 keeps the entry on the view the call is made on. The chain is new each time, so
  // the show leaves nothing out on account of an earlier one and its text can stand alone or come
  // first in a longer one.
  game::PackedTextWriter packed;
  packed.Unsigned(0);
  game::BulletShow::Chain chain;
  show.Write(packed, chain);
  return packed.text();
}
// Numbers as a forged call packs them: `counts` unsigned, then `wholes` signed.
std::string Forged(std::initializer_list<std::uint64_t> counts, std::initializer_list<std::int64_t> wholes = {}) {
  // Nothing is checked here, so flags and numbers may contradict each other. The first count
  // stands where Packed puts its view number and the second holds the show's flags. With {0, 1}
  // and {2000000000, 0} the x, in steps of 1/64, would be 31250000, far past the 100000 that a
  // written place is bounded to.
  game::PackedTextWriter packed;
  for (const auto c : counts) packed.Unsigned(c);
  for (const auto w : wholes) packed.Whole(w);
  return packed.text();
}
// A show without a course.
std::string Packed(bool isShow, engine::Vec3 at = {}, game::FactionsType faction = game::FactionsType::Friendly) {
  game::BulletShow show;
  show.isShow = isShow;
  show.position = at;
  show.factionsType = faction;
  return Packed(show);
}

// What the other client's log says, for the drop lines.
struct Lines {
  // The listener appends on bob's side while the test body counts, so both take this lock.
  std::mutex mutex;
  std::vector<std::string> lines;
  // Matches by substring, so a case can give just the start of a line. A line counts once however
  // often it contains the part.
  int Count(const std::string& part) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
};

// Alice owns a bullet object that bob holds a copy of, hidden as a pooled copy is.
struct BulletSync : ::testing::Test {
  // Members are destroyed in reverse order, so the clients go before the log, the server and the
  // assets. The listener on bob's world writes to bobLog through `this`, which therefore has to
  // outlive him.
  testing_support::TempAssets assets;
  ServerThread server;
  Lines bobLog;
  std::unique_ptr<ClientThread> alice, bob;
  std::int32_t id = 0;

  // Brings both clients into one room and ends with bob's copy hidden. Each stage waits for the
  // one before, because joining needs the room and the hide needs bob to have the view already.
  void SetUp() override {
    assets.Write("Entity/Bullet/Synced.json", R"({"name": "Synced", "tag": "Entity", "components": [
        {"type": "NetworkView"}, {"type": "UUID"}, {"type": "Entity"}, {"type": "EffectSpriteOutline"},
        {"type": "BulletHandler"}]})");
    const engine::WorldOptions options{.assetsRoot = assets.root(), .logToStderr = false};
    // Both worlds get the same setup: bob has to build the same components from the asset and know
    // the same remote calls that alice sends.
    const auto setup = [](World& world, NetworkService& service) {
      NetworkView::RegisterType(world.registry());
      game::UUID::Register(world.registry());
      service.RegisterRemoteCalls<game::UUID>();
      game::RegisterCombatTypes(world.registry());
      game::RegisterCombatRemoteCalls(service);
    };
    alice = std::make_unique<ClientThread>("alice", options, setup);
    bob = std::make_unique<ClientThread>("bob", options, setup);
    // Listening starts before bob connects, so no drop line from the room can be missed.
    bob->DoWorld([this](World& w, NetworkService&) {
      w.log().AddListener([this](std::string_view m, engine::LogType, std::string_view) {
        std::lock_guard lock(bobLog.mutex);
        bobLog.lines.emplace_back(m);
      });
    });
    alice->ConnectToLobby(server.port());
    bob->ConnectToLobby(server.port());
    // Alice creates the room first, which makes her actor 1 and master; bob joins as actor 2.
    alice->Do([](engine::net::NetworkClient& c) { c.CreateRoom("r", roomservice::testing::GameRoom()); });
    ASSERT_TRUE(alice->WaitFor("joinedRoom:r:actor1:master1"));
    bob->Do([](engine::net::NetworkClient& c) { c.JoinRoom("r", "", {}); });
    ASSERT_TRUE(bob->WaitFor("joinedRoom:r:actor2:master1"));
    alice->DoWorld([&](World&, NetworkService& n) {
      GameObject* o = n.Instantiate("Entity/Bullet/Synced", {0, 0, 0}, 0);
      ASSERT_NE(o, nullptr);
      // The id is the one thing the two worlds share about the bullet; every later lookup goes
      // through it, since each side has its own object.
      id = o->Get<NetworkView>().viewId();
    });
    ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(id) != nullptr; }));
    // Others leaves the sender out, so alice's own bullet stays active while bob's copy is hidden.
    // The tests count on that difference.
    Send([](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Packed(false)); });
    ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return !n.FindView(id)->gameObject().activeSelf(); }));
  }
  // The view is looked up again for each send. The lambda holds `send` by reference, so DoWorld
  // has to finish running it before this returns.
  void Send(const std::function<void(NetworkView&)>& send) {
    alice->DoWorld([&](World&, NetworkService& n) { send(*n.FindView(id)); });
  }
  // Alice's marker call afterwards, so that everything before it has arrived at bob.
  void Flush() {
    // Static, so the value keeps growing from test to test and no wait is satisfied by an older
    // marker. It has to stay at or below 1, where colours are clamped: the 16 flushes of the
    // malformed-call test add only about 0.16.
    static float marker = 0.0f;
    marker += 0.01f;
    const float m = marker;
    Send([m](NetworkView& v) {
      // Red, green and blue are left out, so a flush does not disturb the channels a test looks
      // at. It does turn the outline on and replace alpha.
      v.RPC("SyncBulletOutline", CallTarget::Others, std::string(), ValueMap{{"outline", Value(1.0f)}, {"colorA", Value(m)}});
    });
    ASSERT_TRUE(bob->WaitWorld(
        [&](World&, NetworkService& n) { return n.FindView(id)->gameObject().Get<game::EffectSpriteOutline>().color.a == m; }));
  }
};

TEST_F(BulletSync, TheCopyShowsHidesAndMirrorsTheOutline) {
  Send([](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Packed(true, {3, 4, 0}, game::FactionsType::Hostile)); });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(id)->gameObject().activeSelf(); }));
  bob->DoWorld([&](World&, NetworkService& n) {
    GameObject& copy = n.FindView(id)->gameObject();
    EXPECT_EQ(copy.Position(), (engine::Vec3{3, 4, 0}));
    // Hiding had set the scale to zero, so a show has to restore it as well as activate the
    // object.
    EXPECT_EQ(copy.transform().localScale, (engine::Vec3{1, 1, 1}));
  });
  // A partial map keeps the channels it lacks; colours are clamped.
  Send([](NetworkView& v) {
    // Red 2 is cut to 1, green becomes 0.25, blue and alpha keep their 1, and the unknown key is
    // passed over without refusing the map.
    v.RPC("SyncBulletOutline", CallTarget::Others, std::string(),
          ValueMap{{"outline", Value(1.0f)}, {"colorR", Value(2.0f)}, {"colorG", Value(0.25f)}, {"unknown", Value(5.0f)}});
  });
  // Green is the channel to wait on: red ends at the 1 it already had, so it would not tell
  // whether the call had arrived.
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    return n.FindView(id)->gameObject().Get<game::EffectSpriteOutline>().color.g == 0.25f;
  }));
  bob->DoWorld([&](World&, NetworkService& n) {
    const auto& outline = n.FindView(id)->gameObject().Get<game::EffectSpriteOutline>();
    EXPECT_TRUE(outline.outline);
    EXPECT_EQ(outline.color, (engine::Color{1, 0.25f, 1, 1}));
  });
  Send([](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Packed(false, {5, 5, 0})); });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return !n.FindView(id)->gameObject().activeSelf(); }));
  bob->DoWorld([&](World&, NetworkService& n) {
    // A hide does two things, deactivating the copy and scaling it to nothing.
    EXPECT_EQ(n.FindView(id)->gameObject().transform().localScale, (engine::Vec3{0, 0, 0}));
  });
}

TEST_F(BulletSync, MalformedCallsAreDroppedWithOneLineAndChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Unknown names alone do not refuse a map, and these values are all good numbers, so it is the
  // count of nine that gets this one dropped.
  ValueMap nine;
  for (int i = 0; i < 9; ++i) nine["k" + std::to_string(i)] = Value(0.0f);
  // Each case pairs the start of the expected log line with the call that causes it. Flag 1 marks
  // a shown bullet and changes what the others may accompany: 64 alone names no form, while 1 | 64
  // is accepted as a form and fails later, at its outline.
  const struct {
    const char* line;
    std::function<void(NetworkView&)> send;
  } cases[] = {
      // The network layer refuses an argument of another type before it reaches the receiver.
      {"dropped remote call SyncShowBullet",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, std::string(), true, engine::Vec3{1, 1, 0}); }},
      {"SyncShowBullet dropped: a show has flags that name no form",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Forged({0, 64})); }},
      // A height without the effect's place it belongs to.
      {"SyncShowBullet dropped: a show has flags that name no form",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Forged({0, 16 | 1024, 0})); }},
      // A heading without the course it belongs to.
      {"SyncShowBullet dropped: a show has flags that name no form",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Forged({0, 1 | 16, 0, 0})); }},
      // A byte no packed number has (the text itself is good UTF-8).
      {"SyncShowBullet dropped: a show has a bad position",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Forged({0, 1, 0}) + "\u00e9"); }},
      {"SyncShowBullet dropped: a show has a bad position",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Forged({0, 1}, {2000000000, 0})); }},
      {"SyncShowBullet dropped: a show has a bad course",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Forged({0, 1 | 2, 0, 0, 0, 0})); }},
      {"SyncShowBullet dropped: a show has a bad outline",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Forged({0, 1 | 64, 0, 0})); }},
      {"SyncShowBullet dropped: a show has a bad effect",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Forged({0, 2 | 8, 0, 0, 40})); }},
      // A good show, then one cut short: neither is taken.
      {"SyncShowBullet dropped: a show has flags that name no form",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Packed(true, {1, 1, 0}) + Forged({0})); }},
      // A view id past the 32-bit range.
      {"SyncShowBullet dropped: an entry names no view id",
       [](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Packed(true, {1, 1, 0}) + Forged({0x7fffffff})); }},
      {"SyncShowBullet dropped: a course names no bullet record",
       [](NetworkView& v) {
         // This show is well formed and reads back; it is refused only afterwards, when record 99
         // is not found.
         game::BulletShow show;
         show.isShow = true;
         show.course = game::BulletShow::Course{.record = 99, .direction = {1, 0}, .speed = 5};
         v.RPC("SyncShowBullet", CallTarget::Others, Packed(show));
       }},
      {"SyncBulletOutline dropped: statsList has 9",
       [nine](NetworkView& v) { v.RPC("SyncBulletOutline", CallTarget::Others, std::string(), nine); }},
      {"SyncBulletOutline dropped: statsList.colorR",
       [nan](NetworkView& v) {
         v.RPC("SyncBulletOutline", CallTarget::Others, std::string(),
               ValueMap{{"outline", Value(0.0f)}, {"colorR", Value(nan)}});
       }},
      {"SyncBulletOutline dropped: statsList.colorG",
       [](NetworkView& v) {
         v.RPC("SyncBulletOutline", CallTarget::Others, std::string(),
               ValueMap{{"outline", Value(0.0f)}, {"colorG", Value(std::string("red"))}});
       }},
  };
  // Everything from SetUp has arrived once this returns, and the copy's outline is on before the
  // first case.
  Flush();
  for (const auto& c : cases) {
    // Several cases expect the same text (four of them the line about flags), so only the increase
    // says anything. Exactly one more also means one line for a whole call, not one for each entry
    // in it.
    const int before = bobLog.Count(c.line);
    Send(c.send);
    // A refused call changes nothing that could be waited for. The marker sent after it shows that
    // bob has already dealt with it.
    Flush();
    EXPECT_EQ(bobLog.Count(c.line), before + 1) << c.line;
    bob->DoWorld([&](World&, NetworkService& n) {
      const GameObject& copy = n.FindView(id)->gameObject();
      // Still hidden even where a good show stood in front of the broken one: a call is taken
      // whole or not at all.
      EXPECT_FALSE(copy.activeSelf()) << c.line;
      // The marker map has no red, so this 1 would be lost if the NaN had been stored.
      EXPECT_EQ(copy.Get<game::EffectSpriteOutline>().color.r, 1) << c.line;
      EXPECT_TRUE(copy.Get<game::EffectSpriteOutline>().outline) << c.line;
    });
  }
}

// The owner ignores what a peer sends on its bullet's view.
TEST_F(BulletSync, TheOwnerIgnoresCallsOnItsOwnBullet) {
  // Bob calls through his copy's view, so the hide is addressed to alice, the one other client in
  // the room.
  bob->DoWorld([&](World&, NetworkService& n) {
    n.FindView(id)->RPC("SyncShowBullet", CallTarget::Others, Packed(false));
  });
  Send([](NetworkView& v) { v.RPC("SyncShowBullet", CallTarget::Others, Packed(true, {1, 1, 0})); });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(id)->gameObject().activeSelf(); }));
  alice->DoWorld([&](World&, NetworkService& n) {
    const GameObject& mine = n.FindView(id)->gameObject();
    EXPECT_TRUE(mine.activeSelf());
    // Her own show at {1, 1, 0} went to bob only, so her bullet stays where it was instantiated.
    EXPECT_EQ(mine.Position(), (engine::Vec3{0, 0, 0}));
  });
}

}  // namespace
