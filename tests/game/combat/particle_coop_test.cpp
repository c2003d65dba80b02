// Particles between two started games on two threads against the real room server.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/network_service.h"
#include "game/combat/particle_handler.h"
#include "game/combat/particle_manager.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"
#include "game/core/uuid.h"
#include "tests/game/combat/two_games.h"

using namespace engine;
using game::NetworkManager;
using game::ParticleHandler;
using game::ParticleManager;
using game_testing::WorldThread;

namespace {

constexpr const char* kAuthored = "测试粒子";

struct ParticleCoop : combat_test::TwoGames {
  // The network identity of the host's own character, copied out as a plain string so that both
  // worlds can look it up on their own threads.
  std::string hostId;

  void SetUp() override {
    MeetIn("sparks");
    // A fatal assertion inside MeetIn ends only MeetIn itself, so this check has to come before
    // `host` and `guest` are used.
    if (HasFatalFailure()) return;
    hostId = host->Get<std::string>([](World&) { return NetworkManager::GetMinePlayer()->Get<game::UUID>().ID(); });
    // Both conditions are needed: the copy must exist on the guest, and the guest's scene load
    // must be over before a test sends anything.
    ASSERT_TRUE(guest->TickUntil([&](World& w) { return Character(w, hostId) && !game::SceneLoadManager::instance()->isLoading(); },
                                 "the host's character on the guest, in the hub"));
  }
  // The character with that identity, the other client's copy included.
  static GameObject* Character(World& w, const std::string& id) {
    // The identity alone is not enough; the object's name must also begin with "TestHero".
    for (game::UUID* u : w.FindObjectsOfType<game::UUID>(true))
      if (u->ID() == id && u->gameObject().name().starts_with("TestHero")) return &u->gameObject();
    return nullptr;
  }
  // A handler counts as shown while its `particleInfo` is set. The raw pointers belong to this
  // world, so callers use them within the same task and don't keep them.
  static std::vector<ParticleHandler*> Shown(World& w) {
    std::vector<ParticleHandler*> out;
    for (ParticleHandler* h : w.FindObjectsOfType<ParticleHandler>())
      if (h->particleInfo) out.push_back(h);
    return out;
  }
  // A shown particle that follows the character `id` and sits 0.5 above it.
  static bool FollowsAbove(World& w, const std::string& id) {
    const GameObject* target = Character(w, id);
    for (ParticleHandler* h : Shown(w)) {
      const GameObject* followed = h->particleInfo->particleMovement.followingTarget.Get();
      // A missing character and a particle without a target both give null here. Testing `target`
      // first keeps two nulls from passing as a match.
      if (!target || followed != target) continue;
      const Vec3 d = h->gameObject().Position() - target->Position();
      // Only x and y are compared, so a particle may differ from its target in z.
      if (std::abs(d.x) < 1e-3f && std::abs(d.y - 0.5f) < 1e-3f) return true;
    }
    return false;
  }
};

TEST_F(ParticleCoop, AParticleFollowsItsTargetOnBothWorlds) {
  // Events go unreliably, and a loaded machine may drop one: a lost one is sent again.
  bool onHost = false, onGuest = false;
  // Up to five sends, each watched for 3 s. The two flags stay set once true, so the worlds may
  // show the particle at different moments or after different sends.
  for (int attempt = 0; attempt < 5 && !(onHost && onGuest); ++attempt) {
    host->Do([](World&) {
      // A fixed point is sent along with the target, so a match in FollowsAbove has to come from
      // following, not from the position in the event.
      ParticleManager::CreateParticle(kAuthored, {50, 50, 0}, NetworkManager::GetMinePlayer()->handle());
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!(onHost && onGuest) && std::chrono::steady_clock::now() < until) {
      onHost = onHost || host->Get<bool>([&](World& w) { return FollowsAbove(w, hostId); });
      onGuest = onGuest || guest->Get<bool>([&](World& w) { return FollowsAbove(w, hostId); });
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  EXPECT_TRUE(onHost) << "the particle on the host's character";
  EXPECT_TRUE(onGuest) << "the particle on the host's copy";
  // Each client's copy ends by itself and goes back to that client's pool.
  for (WorldThread* w : {host.get(), guest.get()})
    EXPECT_TRUE(w->TickUntil([](World& world) { return Shown(world).empty(); }, "the particle over"));
}

TEST_F(ParticleCoop, MalformedEventsAreDroppedWithOneLineAndShowNothing) {
  using net::Value;
  using net::ValueArray;
  // NaN has the right type for a coordinate, so only a check of the number itself can turn it
  // away.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The cases spoil a payload of three values: record, follower, position. The first two have the
  // wrong shape, a bare string and an array of two; the others have three values with one of them
  // unusable.
  const struct {
    const char* line;
    Value payload;
  } cases[] = {
      {"broadcast event 4 dropped", Value(std::string(kAuthored))},
      {"broadcast event 4 dropped", Value(ValueArray{Value(std::string(kAuthored)), Value(std::string())})},
      // A record number no record has, and a follower that is neither an identity nor a view id.
      {"broadcast event 4 dropped", Value(ValueArray{Value(100000), Value(std::string()), Value(net::Vec3{})})},
      {"broadcast event 4 dropped", Value(ValueArray{Value(std::string(kAuthored)), Value(7.5f), Value(net::Vec3{})})},
      {"broadcast event 4 dropped",
       Value(ValueArray{Value(std::string(kAuthored)), Value(std::string()), Value(std::string("here"))})},
      {"broadcast event 4 dropped",
       Value(ValueArray{Value(std::string(kAuthored)), Value(std::string()), Value(net::Vec3{nan, 0, 0})})},
      {"no particle record \"nope\"",
       Value(ValueArray{Value(std::string("nope")), Value(std::string()), Value(net::Vec3{})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Six cases expect the same text and the log keeps growing, so each case compares with the
    // count from just before it.
    const int before = host->log().CountContaining(c.line);
    // Events go unreliably, and a loaded machine may drop one: a lost one is sent again.
    bool heard = false;
    for (int attempt = 0; attempt < 5 && !heard; ++attempt) {
      // The event is raised straight on the guest's client, bypassing CreateParticle, so that the
      // host's receiving side has to deal with the raw payload.
      guest->Do([&](World& w) {
        game::NetworkServiceOf(w).client().RaiseEvent(NetworkManager::Event_CreateParticle, c.payload);
      });
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!heard && std::chrono::steady_clock::now() < until) {
        heard = host->Get<bool>([&](World&) { return host->log().CountContaining(c.line) > before; });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    EXPECT_TRUE(heard) << "the drop line";
    // Further ticks leave room for a second line to turn up, which the exact count below would
    // then catch.
    host->TickFor(20);
    EXPECT_EQ(host->log().CountContaining(c.line), before + 1);
    host->Do([](World& w) { EXPECT_TRUE(Shown(w).empty()); });
  }
}

}  // namespace
