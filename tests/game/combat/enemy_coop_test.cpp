// An enemy of the master chases the guest's character between two started games on two
// threads against the real room server; the guest's copy only shows what the master does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/sprite_animator.h"
#include "engine/bt/behavior_tree.h"
#include "engine/net/network_view.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/entity.h"
#include "game/combat/entity_state_sync.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"
#include "game/run/scene_director_manager.h"
#include "tests/game/combat/enemy_world.h"
#include "tests/game/combat/two_games.h"

using namespace engine;
using game::NetworkManager;
using game_testing::WorldThread;

namespace {

struct EnemyCoop : combat_test::TwoGames {
  void SetUp() override {
    MeetAndSettle("enemies", [](World&) { return !NetworkManager::GetPlayers().empty(); }, "the other's character, in the hub");
  }
  std::int32_t walkerView = 0;
  // The walker on the current thread's World, by its view; null before its copy arrives.
  GameObject* Walker() const {
    net::NetworkView* view = game::NetworkServiceOf(*World::Current()).FindView(walkerView);
    return view ? &view->gameObject() : nullptr;
  }
};

TEST_F(EnemyCoop, MastersWalkerChasesTheGuestWhoseCopyOnlyFollows) {
  // The host steps aside; its walker starts 8 left of the guest, on the hub's floor.
  host->Do([this](World& w) {
    NetworkManager::GetMinePlayer()->Get<physics::Rigidbody2D>().Teleport({16, -0.45f});
    enemy_test::AddGraph(w, {0, 2}, 44, 12);
    GameObject* walker = NetworkManager::GetNetworkObject("Entity/Enemy/TestWalker");
    ASSERT_NE(walker, nullptr);
    walkerView = walker->Get<net::NetworkView>().viewId();
    walker->Get<physics::Rigidbody2D>().Teleport({-8, -0.45f});
    walker->Get<game::Entity>().Initialize({-8, -0.45f, 0});
  });
  ASSERT_TRUE(host->TickUntil(
      [this](World&) {
        const GameObject* guestCopy = NetworkManager::GetPlayers().front();
        return Vec2::Distance(Walker()->Position().xy(), guestCopy->Position().xy()) < 1.5f;
      },
      "the walker at the guest"));

  // The guest's copy has moved with the master's, and shows it walking, without running a tree.
  ASSERT_TRUE(guest->TickUntil([this](World&) { return Walker() && Walker()->Position().x > -4; }, "the copy moved"));
  guest->Do([this](World&) {
    GameObject& copy = *Walker();
    EXPECT_FALSE(copy.Get<net::NetworkView>().isMine());
    EXPECT_EQ(copy.Get<physics::Rigidbody2D>().bodyType, physics::BodyType::Kinematic) << "no force of its own";
    auto& tree = copy.Get<bt::BehaviorTree>();
    EXPECT_EQ(tree.FindVariable<Handle<GameObject>>("Target")->Get(), nullptr) << "its tree never chose a target";
    EXPECT_EQ(*tree.FindVariable<float>("LastOnGroundTime"), 0) << "nor counted time";
  });
  host->Do([this](World&) {
    Walker()->Get<physics::Rigidbody2D>().SetVelocity({6, 0});
  });
  EXPECT_TRUE(guest->TickUntil(
      [this](World&) { return Walker()->Get<anim::SpriteAnimator>().GetBool("Is Move"); },
      "the copy animates as the master's walks"));

  // Left behind by both players, the master's walker goes back to the director; the copy hides.
  const int credits = host->Get<int>([](World&) { return game::SceneDirectorManager::EnemyCredits(); });
  host->Do([this](World&) { Walker()->Get<physics::Rigidbody2D>().Teleport({-80, 20}); });
  ASSERT_TRUE(host->TickUntil([this](World&) { return !Walker()->activeSelf(); }, "recycled on the master"));
  host->Do([credits](World&) { EXPECT_EQ(game::SceneDirectorManager::EnemyCredits(), credits + 10); });
  EXPECT_TRUE(guest->TickUntil([this](World&) { return !Walker()->activeSelf(); }, "hidden on the guest"));
  guest->Do([](World&) { EXPECT_EQ(game::SceneDirectorManager::EnemyCredits(), 0) << "refunded once, by the master"; });
}

// The states the master's enemies owe the guest go with the frame's others as one call on the
// master's character, and each copy takes its own; a pack that does not unpack is dropped with
// one line, and one naming an entity the receiver owns changes nothing there.
TEST_F(EnemyCoop, EnemyStatesGoTogetherOnTheCharacterAndEachCopyTakesItsOwn) {
  std::vector<std::int32_t> views;
  host->Do([&](World&) {
    for (float x : {-6.0f, -4.0f}) {
      GameObject* walker = NetworkManager::GetNetworkObject("Entity/Enemy/TestWalker");
      ASSERT_NE(walker, nullptr);
      walker->Get<physics::Rigidbody2D>().Teleport({x, -0.45f});
      walker->Get<game::Entity>().Initialize({x, -0.45f, 0});
      // No regeneration, so that the values set below stand.
      walker->Get<game::Entity>().groupStats.baseStats.healing = 0;
      walker->Get<game::Entity>().groupStats.entityStats.healing = 0;
      views.push_back(walker->Get<net::NetworkView>().viewId());
    }
  });
  ASSERT_EQ(views.size(), 2u);
  const auto entity = [](std::int32_t view) -> game::Entity* {
    net::NetworkView* v = game::NetworkServiceOf(*World::Current()).FindView(view);
    return v ? v->gameObject().TryGet<game::Entity>() : nullptr;
  };
  const auto hpOf = [&](std::int32_t view) {
    const game::Entity* e = entity(view);
    return e ? e->groupStats.currentStats.hp : -1.0f;
  };
  ASSERT_TRUE(guest->TickUntil([&](World&) { return hpOf(views[0]) > 0 && hpOf(views[1]) > 0; }, "both copies"));
  host->Do([&](World& w) {
    game::NetworkServiceOf(w).client().ResetTraffic();
    entity(views[0])->groupStats.currentStats.hp = 3;
    entity(views[1])->groupStats.currentStats.hp = 4;
  });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return hpOf(views[0]) == 3 && hpOf(views[1]) == 4; }, "both changes"));
  host->Do([&](World& w) {
    const auto& sent = game::NetworkServiceOf(w).client().sentTraffic();
    EXPECT_EQ(sent.Call("SyncUpdateEntityStats").messages, 0u);
    EXPECT_GE(sent.Call("SyncUpdateEntitiesStats").messages, 1u);
  });
  guest->Do([&](World&) {
    net::NetworkView* carrier = NetworkManager::GetMineView();
    const net::ValueMap hp{{std::string(game::EntityStateSync::FieldKey("hp")), net::Value(1.0f)}};
    carrier->Send("SyncUpdateEntitiesStats", net::CallTarget::Others,
                  {net::Value(net::ValueArray{net::Value(views[0]), net::Value(), net::Value(hp), net::Value(net::ValueMap{})})});
    carrier->Send("SyncUpdateEntitiesStats", net::CallTarget::Others,
                  {net::Value(net::ValueArray{net::Value(views[0]), net::Value(), net::Value(hp)})});
  });
  ASSERT_TRUE(host->TickUntil([&](World&) { return host->log().CountContaining("states from actor") == 1; }, "the malformed pack"));
  host->Do([&](World&) { EXPECT_EQ(hpOf(views[0]), 3) << "the owner's value stands"; });
}

}  // namespace
