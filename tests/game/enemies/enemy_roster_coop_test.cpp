// An enemy of the master fought by both players of a room, each from its own game, over the
// real room server.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/network_view.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_model_handler.h"
#include "tests/game/combat/two_games.h"

using namespace engine;
using game::NetworkManager;
using game_testing::WorldThread;

namespace {

struct RosterCoop : combat_test::TwoGames {
  std::int32_t turretView = 0;

  // The turret on the current thread's World, by its view; null before its copy arrives.
  GameObject* Turret() const {
    net::NetworkView* view = game::NetworkServiceOf(*World::Current()).FindView(turretView);
    return view ? &view->gameObject() : nullptr;
  }
  static game::Entity& EntityOf(GameObject& o) { return o.Get<game::Entity>(); }
  static float Money() { return NetworkManager::GetMinePlayer()->Get<game::Entity>().groupStats.currentStats.money; }

  // Stands this World's character so that its muzzle lies inside the turret, and fires its
  // Primary once the last shot is over.
  void FireAtTurret(WorldThread& w) {
    w.Do([this](World&) {
      GameObject* hero = NetworkManager::GetMinePlayer();
      GameObject* turret = Turret();
      ASSERT_NE(turret, nullptr);
      const GameObject* muzzle = hero->FindChild(game::SkillManager::GetGunFirePoint());
      ASSERT_NE(muzzle, nullptr);
      const Vec2 reach = muzzle->Position().xy() - hero->Position().xy();
      hero->Get<physics::Rigidbody2D>().Teleport(turret->Position().xy() + Vec2{0, 0.4f} - reach);
      hero->Get<physics::Rigidbody2D>().SetVelocity({});
    });
    ASSERT_TRUE(w.TickUntil(
        [](World&) {
          auto& skills = NetworkManager::GetMinePlayer()->Get<game::SkillModelHandler>();
          return skills.continuousTimer <= 0 && skills.FindSkillModel(game::SkillModelType::Primary)->curStack > 0;
        },
        "the Primary ready"));
    w.Do([](World&) {
      NetworkManager::GetMinePlayer()->Get<game::SkillModelHandler>().CastSkillModel(game::SkillModelType::Primary);
    });
  }
  float HostHp() {
    return host->Get<float>([this](World&) { return EntityOf(*Turret()).groupStats.currentStats.hp; });
  }
  // Waits until the master has applied a hit below `above`, then until the guest's copy shows it.
  float HitLandsAlike(float above) {
    EXPECT_TRUE(host->TickUntil([&](World&) { return EntityOf(*Turret()).groupStats.currentStats.hp < above; },
                                "the hit applied by the master"));
    const float hp = HostHp();
    EXPECT_TRUE(guest->TickUntil([&](World&) { return EntityOf(*Turret()).groupStats.currentStats.hp == hp; },
                                 "the guest's copy at the master's health"));
    return hp;
  }
};

TEST_F(RosterCoop, BothPlayersHurtTheMastersEnemyAlikeAndTheKillPaysBoth) {
  MeetIn("roster");
  for (WorldThread* w : {host.get(), guest.get()})
    ASSERT_TRUE(w->TickUntil(
        [](World&) { return !NetworkManager::GetPlayers().empty() && !game::SceneLoadManager::instance()->isLoading(); },
        "the other's character, in the hub"));
  host->Do([this](World&) {
    GameObject* turret = NetworkManager::GetNetworkObject("Entity/Enemy/Entity_Turret");
    ASSERT_NE(turret, nullptr);
    turretView = turret->Get<net::NetworkView>().viewId();
    turret->Get<physics::Rigidbody2D>().Teleport({4, -0.45f});
    EntityOf(*turret).Initialize({4, -0.45f, 0});
  });
  ASSERT_TRUE(guest->TickUntil([this](World&) { return Turret() && Turret()->activeSelf(); }, "the turret's copy"));
  const float hostMoney = host->Get<float>([](World&) { return Money(); });
  const float guestMoney = guest->Get<float>([](World&) { return Money(); });

  float hp = HostHp();
  FireAtTurret(*host);
  hp = HitLandsAlike(hp);
  FireAtTurret(*guest);
  hp = HitLandsAlike(hp);

  // Taking turns until it falls: the kill is the master's to pay out, to each player's owner.
  for (int shot = 0; shot < 30 && host->Get<bool>([this](World&) { return Turret()->activeSelf(); }); ++shot)
    FireAtTurret(shot % 2 ? *guest : *host);
  ASSERT_TRUE(host->TickUntil([this](World&) { return !Turret()->activeSelf(); }, "the turret killed"));
  EXPECT_TRUE(guest->TickUntil([this](World&) { return !Turret()->activeSelf(); }, "its copy hidden"));
  EXPECT_TRUE(host->TickUntil([&](World&) { return Money() > hostMoney; }, "the host paid"));
  EXPECT_TRUE(guest->TickUntil([&](World&) { return Money() > guestMoney; }, "the guest paid"));
}

}  // namespace
