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

}  // namespace
