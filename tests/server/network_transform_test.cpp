// The transform stream of a networked object, from its owner to the other client, over the
// real server: two client Worlds on two threads, and a raw peer that forges states.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "engine/core/world.h"
#include "engine/net/network_transform.h"
#include "engine/net/network_view.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody_2d.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/server/net_test_support.h"
#include "tests/server/raw_peer.h"

namespace roomservice::testing {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;
using engine::net::NetworkService;
using engine::net::NetworkTransform;
using engine::net::NetworkView;
using engine::net::TransformSample;
using engine::physics::BodyType;
using engine::physics::Rigidbody2D;
using net::NetworkClient;

void SetUpPhysics(World& world, NetworkService&) {
  engine::physics::RegisterPhysicsTypes(world.registry());
  world.AddService<engine::physics::PhysicsService>(world);
}

struct TransformStream : ::testing::Test {
  testing_support::TempAssets assets;
  ServerThread server;
  std::unique_ptr<ClientThread> alice, bob;
  std::int32_t id = 0;
  std::vector<std::string> bobDrops;  // touched on Bob's thread only

  void SetUp() override {
    assets.Write("Test/Mover.json", R"({"name": "Mover", "components": [{"type": "NetworkView"},
      {"type": "Rigidbody2D", "fields": {"gravityScale": 1}},
      {"type": "NetworkTransform", "fields": {"children": ["Arm"]}}],
      "children": [{"name": "Arm"}]})");
    const engine::WorldOptions options{.assetsRoot = assets.root(), .logToStderr = false};
    alice = std::make_unique<ClientThread>("alice", options, SetUpPhysics);
    bob = std::make_unique<ClientThread>("bob", options, SetUpPhysics);
    bob->DoWorld([&](World& w, NetworkService&) {
      w.log().AddListener([&](std::string_view line, engine::LogType, std::string_view) {
        if (line.find("transform state") != std::string_view::npos) bobDrops.emplace_back(line);
      });
    });
    alice->ConnectToLobby(server.port());
    bob->ConnectToLobby(server.port());
    net::RoomOptions room = GameRoom();
    room.maxPlayers = 3;
    alice->Do([&](NetworkClient& c) { c.CreateRoom("r", room); });
    ASSERT_TRUE(alice->WaitFor("joinedRoom:r:actor1:master1"));
    bob->Do([](NetworkClient& c) { c.JoinRoom("r", "", {}); });
    ASSERT_TRUE(bob->WaitFor("joinedRoom:r:actor2:master1"));
    alice->DoWorld([&](World&, NetworkService& n) {
      GameObject* mover = n.Instantiate("Test/Mover", {}, 0);
      ASSERT_NE(mover, nullptr);
      id = mover->Get<NetworkView>().viewId();
      // Still unless a test moves it: the client threads run game time many times faster than
      // real time, and a falling owner would send at that pace.
      mover->Get<Rigidbody2D>().gravityScale = 0;
    });
    ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(id) != nullptr; }));
  }

  GameObject& Copy(NetworkService& n) const { return n.FindView(id)->gameObject(); }
  /// Takes Bob's pose callback off when it goes: Bob ticks on by himself after the test's
  /// records are gone. Declare it after them.
  struct PoseListener {
    ClientThread& client;
    ~PoseListener() {
      client.DoWorld([](World&, NetworkService& n) { n.callbacks().onTransform = {}; });
    }
  };
  std::vector<std::string> Drops() {
    std::vector<std::string> out;
    bob->DoWorld([&](World&, NetworkService&) { out = bobDrops; });
    return out;
  }
};

bool Near(Vec3 a, Vec3 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; }

TEST_F(TransformStream, TheCopyTakesTheOwnersPoseAndItsKinematicBodyDoesNotFall) {
  // The copy's body keeps its authored gravity, and would fall were it not kinematic.
  alice->DoWorld([&](World&, NetworkService& n) {
    GameObject& mover = n.FindView(id)->gameObject();
    auto& body = mover.Get<Rigidbody2D>();
    body.Teleport({3, 2});
    body.SetVelocity({});
    mover.transform().localScale = {-1, 1, 1};
    mover.FindChild("Arm")->transform().localRotation = 45;
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    GameObject& copy = Copy(n);
    return Near(copy.Position(), {3, 2, 0}) && copy.transform().localScale.x == -1 &&
           std::abs(copy.FindChild("Arm")->transform().localRotation - 45) < 1e-3f;
  }));
  bob->DoWorld([&](World& w, NetworkService& n) {
    EXPECT_EQ(Copy(n).Get<Rigidbody2D>().bodyType, BodyType::Kinematic);
    w.Tick(50);
    EXPECT_TRUE(Near(Copy(n).Position(), {3, 2, 0})) << Copy(n).Position().y;
  });
  alice->DoWorld([&](World&, NetworkService& n) {
    EXPECT_EQ(n.FindView(id)->gameObject().Get<Rigidbody2D>().bodyType, BodyType::Dynamic);
  });
  // A local object of the same template is no copy, though Bob is not the room's master.
  bob->DoWorld([&](World& w, NetworkService&) {
    GameObject& local = w.Instantiate("Test/Mover");
    w.Tick(2);
    EXPECT_EQ(local.Get<Rigidbody2D>().bodyType, BodyType::Dynamic);
  });
  EXPECT_TRUE(Drops().empty());
}

TEST_F(TransformStream, TheCopyEasesOverOneIntervalCoastsHalfASecondAndDropsStaleStates) {
  // Numbers far above the owner's own, so that its states are the stale ones meanwhile.
  constexpr std::uint32_t kAhead = 1u << 30;
  bob->DoWorld([&](World& w, NetworkService& n) {
    auto& stream = Copy(n).Get<NetworkTransform>();
    const TransformSample arm{{0, 1, 0}, {}, 90, {1, 1, 1}};
    const Vec3 start = Copy(n).Position();
    ASSERT_TRUE(stream.Receive(1, kAhead, {{{10, 0, 0}, {4, 0}, 0, {1, 1, 1}}, arm}));
    w.Tick(1);  // 0.02 s of the 0.05-s interval: 40 % of the way to the point 0.02 s ahead
    const Vec3 partway = start + (Vec3{10.08f, 0, 0} - start) * 0.4f;
    EXPECT_TRUE(Near(Copy(n).Position(), partway)) << Copy(n).Position().x;
    w.Tick(20);
    EXPECT_TRUE(Near(Copy(n).Position(), {11.68f, 0, 0})) << "0.42 s along the velocity: " << Copy(n).Position().x;
    EXPECT_FLOAT_EQ(Copy(n).FindChild("Arm")->transform().localRotation, 90);
    EXPECT_FALSE(stream.Receive(1, kAhead - 1, {{{-5, 0, 0}, {}, 0, {1, 1, 1}}, arm}));
    EXPECT_FALSE(stream.Receive(1, kAhead, {{{-5, 0, 0}, {}, 0, {1, 1, 1}}, arm}));
    w.Tick(10);
    EXPECT_TRUE(Near(Copy(n).Position(), {12, 0, 0})) << "half a second along it, and no further";
  });
}

TEST_F(TransformStream, AHiddenCopyIsShownWhereItsOwnerIsNotWhereItWasHidden) {
  // As a pooled enemy that fell in one place and is sent again somewhere else: its copy is
  // hidden meanwhile and is shown again in the frame a state comes.
  constexpr std::uint32_t kAhead = 1u << 30;
  bob->DoWorld([&](World& w, NetworkService& n) {
    GameObject& copy = Copy(n);
    copy.SetActive(false);
    ASSERT_TRUE(copy.Get<NetworkTransform>().Receive(1, kAhead, {{{40, 7, 0}, {}, 0, {1, 1, 1}}, {{0, 1, 0}, {}, 30, {1, 1, 1}}}));
    copy.SetActive(true);
    w.Tick(1);
    EXPECT_TRUE(Near(copy.Position(), {40, 7, 0})) << copy.Position().x;
    EXPECT_FLOAT_EQ(copy.FindChild("Arm")->transform().localRotation, 30);
  });
}

TEST_F(TransformStream, AStateFarFromTheShownPoseIsJumpedToNotGlidedTo) {
  constexpr std::uint32_t kAhead = 1u << 30;
  const TransformSample arm{{0, 1, 0}, {}, 0, {1, 1, 1}};
  bob->DoWorld([&](World& w, NetworkService& n) {
    GameObject& copy = Copy(n);
    auto& stream = copy.Get<NetworkTransform>();
    stream.snapDistance = 20;
    const Vec3 start = copy.Position();
    const struct {
      Vec3 to;
      Vec3 after;  // one frame of the 0.05-s interval later
    } cases[] = {
        {start + Vec3{10, 0, 0}, start + Vec3{4, 0, 0}},  // near: eases 40 % of the way
        {start + Vec3{-30, 5, 0}, start + Vec3{-30, 5, 0}},  // a respawn across the map
    };
    std::uint32_t sequence = kAhead;
    for (const auto& c : cases) {
      copy.transform().localPosition = start;
      ASSERT_TRUE(stream.Receive(1, ++sequence, {{c.to, {}, 0, {1, 1, 1}}, arm}));
      w.Tick(1);
      EXPECT_TRUE(Near(copy.Position(), c.after)) << copy.Position().x;
    }
  });
}

TEST_F(TransformStream, BadStatesAreRefusedWithOneLineEach) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const TransformSample arm;
  const struct {
    const char* what;
    std::vector<TransformSample> samples;
  } cases[] = {
      {"a position that is no number", {{{nan, 0, 0}, {}, 0, {1, 1, 1}}, arm}},
      {"an endless velocity", {{{0, 0, 0}, {inf, 0}, 0, {1, 1, 1}}, arm}},
      {"a position far off any map", {{{1e9f, 0, 0}, {}, 0, {1, 1, 1}}, arm}},
      {"a huge scale", {{{0, 0, 0}, {}, 0, {1e6f, 1, 1}}, arm}},
      {"a rotation that is no number", {{{0, 0, 0}, {}, nan, {1, 1, 1}}, arm}},
      {"a pose too many", {{{0, 0, 0}, {}, 0, {1, 1, 1}}, arm, arm}},
  };
  std::uint32_t sequence = 1u << 30;
  for (const auto& c : cases) {
    bob->DoWorld([&](World&, NetworkService& n) {
      EXPECT_FALSE(Copy(n).Get<NetworkTransform>().Receive(1, ++sequence, c.samples)) << c.what;
    });
  }
  EXPECT_EQ(Drops().size(), std::size(cases));

  // Through the wire: the owner's own client sends a non-finite state, which Bob refuses.
  alice->Do([&](NetworkClient& c) { EXPECT_TRUE(c.SendTransforms(++sequence, {{id, cases[0].samples}})); });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService&) { return bobDrops.size() == std::size(cases) + 1; }));
  bob->DoWorld([&](World&, NetworkService& n) { EXPECT_FALSE(std::isnan(Copy(n).Position().x)); });
}

TEST_F(TransformStream, OnlyTheViewsOwnerIsRelayed) {
  std::vector<std::pair<std::int32_t, std::int32_t>> received;  // view and sender, on Bob's thread
  bob->DoWorld([&](World&, NetworkService& n) {
    n.callbacks().onTransform = [&](std::int32_t view, std::uint32_t, const std::vector<TransformSample>&, std::int32_t s) {
      received.emplace_back(view, s);
    };
  });
  RawPeer mallory(server.port());
  mallory.Hello("mallory");
  ASSERT_TRUE(mallory.JoinOnShard("r"));
  ASSERT_TRUE(bob->WaitFor("entered:3:mallory"));
  const std::int32_t hers = 3 * engine::net::kViewIdsPerActor + 1;
  mallory.Send(net::Instantiate{"Test/Mover", {}, 0, {hers}, {}, false});
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(hers) != nullptr; }));
  const std::vector<TransformSample> forged = {{{50, 50, 0}, {}, 0, {1, 1, 1}}, {}};
  // One batch with Alice's view and her own: only her own passes.
  mallory.Send(net::TransformState{1u << 30, {{id, forged}, {hers, forged}}});
  // Bob is no owner either: his own client will not send it.
  bob->Do([&](NetworkClient& c) { EXPECT_FALSE(c.SendTransforms(1u << 30, {{id, forged}})); });
  // A reliable call after the forgery: once Bob has it, the server has long passed the state on or not.
  mallory.Send(net::Call{id, 0, "SyncMarker", net::CallTarget::Others, {}});
  ASSERT_TRUE(bob->WaitFor(fmt::format("call:{}:SyncMarker:[]:from3", id)));
  alice->DoWorld([&](World&, NetworkService& n) { n.FindView(id)->gameObject().Get<Rigidbody2D>().Teleport({1, 1}); });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return Near(Copy(n).Position(), {1, 1, 0}); }));
  bob->DoWorld([&](World&, NetworkService&) {
    ASSERT_FALSE(received.empty());
    for (const auto& [view, sender] : received) EXPECT_EQ(sender, view == id ? 1 : 3) << view;
  });
}

// Far from every watcher an object goes at its far rate, and its copy, telling it from what it
// shows, eases over that same interval.
TEST_F(TransformStream, AnObjectFarFromEveryWatcherGoesAtItsFarRateOnBothSides) {
  std::int32_t watcherId = 0;
  alice->DoWorld([&](World&, NetworkService& n) {
    GameObject* watcher = n.Instantiate("Test/Mover", {}, 0);
    ASSERT_NE(watcher, nullptr);
    watcher->Get<Rigidbody2D>().gravityScale = 0;
    watcherId = watcher->Get<NetworkView>().viewId();
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(watcherId) != nullptr; }));
  for (auto* client : {alice.get(), bob.get()}) {
    client->DoWorld([&](World&, NetworkService& n) {
      auto& stream = n.FindView(id)->gameObject().Get<NetworkTransform>();
      stream.farDistance = 10;
      stream.farSendRate = 2;
      // Set before it wakes on a template; here the object is awake, so it is enabled again.
      GameObject& watcher = n.FindView(watcherId)->gameObject();
      watcher.Get<NetworkTransform>().watcher = true;
      watcher.SetActive(false);
      watcher.SetActive(true);
    });
  }
  const struct {
    Vec2 at;
    float interval;
  } cases[] = {{{4, 3}, 0.05f}, {{40, 3}, 0.5f}, {{-6, -7}, 0.05f}};
  for (const auto& c : cases) {
    alice->DoWorld([&](World&, NetworkService& n) {
      n.FindView(id)->gameObject().Get<Rigidbody2D>().Teleport(c.at);
      EXPECT_FLOAT_EQ(n.FindView(id)->gameObject().Get<NetworkTransform>().CurrentInterval(), c.interval) << c.at.x;
    });
    ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return Near(Copy(n).Position(), {c.at.x, c.at.y, 0}); }));
    bob->DoWorld([&](World&, NetworkService& n) {
      EXPECT_FLOAT_EQ(Copy(n).Get<NetworkTransform>().CurrentInterval(), c.interval) << c.at.x;
    });
  }
}

// A mover on a steady course is sent again only before its copy's coast runs out; when it
// stops, its copy hears it at the next tick, and the pose at rest goes three times, so that one
// lost on the way is made good at once. All in one task: between tasks the owner ticks on by itself.
TEST_F(TransformStream, AMoverOnItsCourseIsSentBeforeItsCopyWouldStrayAndItsStopAtOnce) {
  std::vector<TransformSample> poses;  // on Bob's thread
  std::vector<std::size_t> sizes;  // likewise: the root alone, or with the arm
  const PoseListener listening{*bob};
  bob->DoWorld([&](World&, NetworkService& n) {
    n.callbacks().onTransform = [&](std::int32_t view, std::uint32_t, const std::vector<TransformSample>& s, std::int32_t) {
      if (view == id && (!poses.empty() || s.at(0).velocity != Vec2{})) {
        poses.push_back(s.at(0));
        sizes.push_back(s.size());
      }
    };
  });
  const Vec3 moved{-4, 6, 0};
  Vec3 stop;
  alice->DoWorld([&](World& w, NetworkService& n) {
    auto& body = n.FindView(id)->gameObject().Get<Rigidbody2D>();
    body.SetVelocity({2, 0});
    w.Tick(100);  // 2 s at 20 states a second
    body.SetVelocity({});
    w.Tick(3);
    stop = n.FindView(id)->gameObject().Position();
    w.Tick(40);  // 0.8 s at rest, short of the refresh
    body.Teleport(moved.xy());
    w.Tick(3);
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return Near(Copy(n).Position(), moved); }));
  bob->DoWorld([&](World&, NetworkService&) {
    const auto resting = std::find_if(poses.begin(), poses.end(), [](const TransformSample& p) { return p.velocity == Vec2{}; });
    const auto onCourse = resting - poses.begin();
    EXPECT_GE(onCourse, 3);
    EXPECT_LE(onCourse, 6) << "one each half second, not forty";
    // The arm never moved: it goes with the first and then once a second.
    const auto withArm = std::count(sizes.begin(), sizes.begin() + onCourse, 2);
    EXPECT_GE(withArm, 1);
    EXPECT_LE(withArm, 3);
    EXPECT_GE(std::count(sizes.begin(), sizes.begin() + onCourse, 1), 1);
    const auto away = std::find_if(resting, poses.end(), [&](const TransformSample& p) { return Near(p.position, moved); });
    ASSERT_EQ(away - resting, 1 + NetworkTransform::kRestRepeats) << "the pose at rest, and its repeats";
    for (auto p = resting; p != away; ++p) EXPECT_TRUE(Near(p->position, stop));
  });
}

// The owner's changed poses of a frame go as one message: three movers moved at once reach their
// copies with one sequence number.
TEST_F(TransformStream, OneBatchCarriesEveryMovedViewToItsCopy) {
  std::vector<std::int32_t> ids{id};
  alice->DoWorld([&](World&, NetworkService& n) {
    for (int i = 0; i < 2; ++i) {
      GameObject* mover = n.Instantiate("Test/Mover", {}, 0);
      ASSERT_NE(mover, nullptr);
      mover->Get<Rigidbody2D>().gravityScale = 0;
      ids.push_back(mover->Get<NetworkView>().viewId());
    }
  });
  std::map<std::uint32_t, std::set<std::int32_t>> bySequence;  // on Bob's thread
  bob->DoWorld([&](World&, NetworkService& n) {
    n.callbacks().onTransform = [&](std::int32_t view, std::uint32_t sequence, const std::vector<TransformSample>&,
                                    std::int32_t) { bySequence[sequence].insert(view); };
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    return std::all_of(ids.begin(), ids.end(), [&](std::int32_t v) { return n.FindView(v) != nullptr; });
  }));
  alice->DoWorld([&](World&, NetworkService& n) {
    for (std::size_t i = 0; i < ids.size(); ++i)
      n.FindView(ids[i])->gameObject().Get<Rigidbody2D>().Teleport({float(i) + 2, 5});
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) {
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (!Near(n.FindView(ids[i])->gameObject().Position(), {float(i) + 2, 5, 0})) return false;
    return std::any_of(bySequence.begin(), bySequence.end(), [&](const auto& s) { return s.second.size() == ids.size(); });
  }));
}

// A state of the root alone leaves the copy's children as the last full state put them.
TEST_F(TransformStream, AStateOfTheRootAloneKeepsTheCopysChildren) {
  bob->DoWorld([&](World& w, NetworkService& n) {
    GameObject& copy = Copy(n);
    auto& stream = copy.Get<NetworkTransform>();
    ASSERT_TRUE(stream.Receive(1, 1u << 30, {{{2, 3, 0}, {}, 0, {1, 1, 1}}, {{0, 1, 0}, {}, 30, {1, 1, 1}}}));
    w.Tick(5);
    ASSERT_TRUE(stream.Receive(1, (1u << 30) + 1, {{{4, 3, 0}, {}, 0, {-1, 1, 1}}}));
    w.Tick(5);
    EXPECT_TRUE(Near(copy.Position(), {4, 3, 0})) << copy.Position().x;
    EXPECT_EQ(copy.transform().localScale.x, -1);
    EXPECT_FLOAT_EQ(copy.FindChild("Arm")->transform().localRotation, 30);
  });
  EXPECT_TRUE(Drops().empty());
}

// A copy told that its body falls coasts down the same curve as the physics steps it.
TEST_F(TransformStream, ACopyOfAFallingBodyFollowsTheCurveTheBodyFalls) {
  bob->DoWorld([&](World& w, NetworkService& n) {
    GameObject& local = w.Instantiate("Test/Mover");
    auto& body = local.Get<Rigidbody2D>();
    body.Teleport({0, 10});
    body.SetVelocity({1, 0});
    const TransformSample arm{{0, 1, 0}, {}, 0, {1, 1, 1}};
    TransformSample falling{{0, 10, 0}, {1, 0}, 0, {1, 1, 1}};
    falling.falls = true;
    ASSERT_TRUE(Copy(n).Get<NetworkTransform>().Receive(1, 1u << 30, {falling, arm}));
    w.Tick(15);
    EXPECT_LT(local.Position().y, 9.6f) << "the body fell";
    EXPECT_NEAR(Copy(n).Position().x, local.Position().x, 1e-3f);
    EXPECT_NEAR(Copy(n).Position().y, local.Position().y, 1e-3f);
  });
}

// A body that falls is sent as it starts to fall and a few times on the way, not at every tick;
// its landing goes in the frame it lands, not at the next tick.
TEST_F(TransformStream, AFallIsSentRarelyAndItsLandingAtOnce) {
  // Without friction the faller slides on after it lands, so that its place tells the frame.
  assets.Write("Test/Ground.json", R"({"name": "Ground", "components": [{"type": "BoxCollider2D",
    "fields": {"size": [40, 1], "sharedMaterial": {"friction": 0}}}]})");
  assets.Write("Test/Faller.json", R"({"name": "Faller", "components": [{"type": "NetworkView"},
    {"type": "Rigidbody2D", "fields": {"gravityScale": 4, "fixedRotation": true}},
    {"type": "BoxCollider2D", "fields": {"size": [1, 1], "sharedMaterial": {"friction": 0}}},
    {"type": "NetworkTransform", "fields": {"sendRate": 10}}]})");
  std::int32_t faller = 0;
  alice->DoWorld([&](World& w, NetworkService& n) {
    w.Instantiate("Test/Ground").transform().localPosition = {0, -0.5f, 0};
    GameObject* o = n.Instantiate("Test/Faller", {0, 0.5f, 0}, 0);
    ASSERT_NE(o, nullptr);
    faller = o->Get<NetworkView>().viewId();
  });
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService& n) { return n.FindView(faller) != nullptr; }));
  std::vector<TransformSample> poses;  // on Bob's thread
  const PoseListener listening{*bob};
  bob->DoWorld([&](World&, NetworkService& n) {
    n.callbacks().onTransform = [&](std::int32_t view, std::uint32_t, const std::vector<TransformSample>& s, std::int32_t) {
      if (view == faller) poses.push_back(s.at(0));
    };
  });
  std::vector<Vec3> path;  // the owner's place at each frame from the jump on
  alice->DoWorld([&](World& w, NetworkService& n) {
    GameObject& o = n.FindView(faller)->gameObject();
    w.Tick(30);  // settled on the ground
    o.Get<Rigidbody2D>().SetVelocity({1, 15});
    for (int i = 0; i < 60; ++i) {
      w.Tick(1);
      path.push_back(o.Position());
    }
  });
  const Vec3 rest = path.back();
  ASSERT_NEAR(rest.y, 0.5f, 0.05f) << "back on the ground";
  const auto firstFalling = [&] {
    return std::find_if(poses.begin(), poses.end(), [](const TransformSample& p) { return p.falls; });
  };
  const auto landing = [&] {
    return std::find_if(firstFalling(), poses.end(), [](const TransformSample& p) { return !p.falls; });
  };
  ASSERT_TRUE(bob->WaitWorld([&](World&, NetworkService&) { return landing() != poses.end(); }));
  bob->DoWorld([&](World&, NetworkService&) {
    const auto landed = landing();
    // Up and down take 0.76 s: a copy coasting straight would need a pose at each of its seven
    // ticks.
    EXPECT_LE(landed - firstFalling(), 3);
    // Within the wire's fixed-point step.
    const auto frame = std::find_if(path.begin(), path.end(), [&](Vec3 p) {
      return std::abs(p.x - landed->position.x) < 0.01f && std::abs(p.y - landed->position.y) < 0.01f;
    });
    ASSERT_NE(frame, path.end());
    const auto down = std::find_if(path.begin(), path.end(), [&](Vec3 p) { return std::abs(p.y - rest.y) < 0.01f; });
    EXPECT_EQ(frame - path.begin(), down - path.begin()) << "sent in the frame it landed";
  });
}

}  // namespace
}  // namespace roomservice::testing
