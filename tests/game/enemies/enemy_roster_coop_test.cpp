// A shipped enemy of the master fought by both players of a room, each from its own game with
// the character its save profile chose, over the real room server.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/input/input_service.h"
#include "engine/net/network_view.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera_view.h"
#include "game/combat/entity.h"
#include "game/combat/player_rotate_gun.h"
#include "game/core/archive_data.h"
#include "game/core/archive_manager.h"
#include "game/core/camera_manager.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/run/characters_manager.h"
#include "game/skills/reticle_point.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_model_handler.h"
#include "tests/game/combat/two_games.h"

using namespace engine;
using game::NetworkManager;
using game_testing::WorldThread;

namespace {

// What a kill pays a player: gold, and experience towards the next level.
struct Purse {
  float money = 0;
  std::int64_t experience = 0;  ///< levels counted as a large step, so a level-up reads as more
};

struct RosterCoop : combat_test::TwoGames {
  static constexpr Vec2 kTurretFeet{4, -0.45f};
  static constexpr float kStandOff = 5;  ///< how far left of the turret each player shoots from

  std::int32_t turretView = 0;

  // The shipped game, as a player starts it: the character comes from the profile's choice.
  std::unique_ptr<World> MakeWorld(const std::filesystem::path& dataDir) override {
    return game_testing::MakeShippedGameWorld(dataDir);
  }
  static void SaveProfile(const testing_support::TempAssets& data, game::CharacterType choice) {
    game::ArchiveData profile;
    profile.version = game::ArchiveManager::dataVersion;
    profile.id = "Wren_1";
    profile.CurCharacterType = static_cast<int>(choice);
    data.Write("data.yml", profile.ToYaml());
  }

  // The turret on the current thread's World, by its view; null before its copy arrives.
  GameObject* Turret() const {
    net::NetworkView* view = game::NetworkServiceOf(*World::Current()).FindView(turretView);
    return view ? &view->gameObject() : nullptr;
  }
  float TurretHp() const { return Turret() ? Turret()->Get<game::Entity>().groupStats.currentStats.hp : -1; }
  bool TurretUp() const {
    const GameObject* t = Turret();
    return t && t->activeSelf();
  }
  // Whether this World's character has fallen: the turret shoots back, and a fight that
  // lasts too long ends that way.
  static bool MineDown() {
    const GameObject* hero = NetworkManager::GetMinePlayer();
    return !hero || !hero->activeInHierarchy() || hero->Get<game::Entity>().groupStats.currentStats.hp <= 0;
  }
  static Purse PurseOfMine() {
    const auto& e = NetworkManager::GetMinePlayer()->Get<game::Entity>();
    return {e.groupStats.currentStats.money, std::int64_t(e.entityLevel.level) * 1'000'000 + e.entityLevel.exp};
  }

  // Stands this World's character on the floor left of the turret, holds the reticle on the
  // turret's body and presses the Primary's binding once the skill is ready.
  void FireAtTurret(WorldThread& w) {
    Vec2& pointer = &w == host.get() ? hostPointer : guestPointer;
    w.Do([this](World&) {
      GameObject* hero = NetworkManager::GetMinePlayer();
      ASSERT_NE(hero, nullptr);
      hero->Get<physics::Rigidbody2D>().Teleport(kTurretFeet - Vec2{kStandOff, 0});
      hero->Get<physics::Rigidbody2D>().SetVelocity({});
    });
    ASSERT_TRUE(w.TickUntil(
        [this, &pointer](World& world) {
          if (MineDown()) return true;
          Aim(world, pointer);
          auto& skills = NetworkManager::GetMinePlayer()->Get<game::SkillModelHandler>();
          return skills.continuousTimer <= 0 && skills.FindSkillModel(game::SkillModelType::Primary)->curStack > 0 &&
                 ReticleOnTurret() && GunSettled();
        },
        "the Primary ready and the reticle on the turret"));
    ASSERT_FALSE(w.Get<bool>([](World&) { return MineDown(); })) << "the turret outlasted a player";
    w.Do([this, &pointer](World& world) {
      Devices(world).Inject("<Mouse>/leftButton", 1);
      for (int i = 0; i < 5; ++i) {
        if (i == 4) Devices(world).Inject("<Mouse>/leftButton", 0);
        Aim(world, pointer);
        world.Tick();
      }
    });
  }

  static input::InputDevices& Devices(World& world) { return world.FindService<input::InputService>()->devices(); }
  // The middle of the turret's box.
  Vec2 TurretMiddle() const { return Turret()->Position().xy() + Vec2{0, 0.45f}; }
  // A shot leaves the muzzle along the line from the character's chest (a quarter above its
  // feet) to the reticle, so the reticle goes where that line, moved onto the muzzle, runs
  // through the turret's middle.
  Vec2 AimPoint() const {
    const GameObject* hero = NetworkManager::GetMinePlayer();
    const GameObject* muzzle = hero->FindChild(game::SkillManager::GetGunFirePoint());
    if (!muzzle) return TurretMiddle();
    return hero->Position().xy() + Vec2{0, 0.25f} + (TurretMiddle() - muzzle->Position().xy());
  }
  // The gun turns after the reticle with a lag, and the muzzle, where shots leave, with it.
  static bool GunSettled() {
    const auto& aim = NetworkManager::GetMinePlayer()->Get<game::PlayerRotateGun>();
    const GameObject* gun = aim.gunPointObj.Get();
    return gun && std::fabs(std::remainder(gun->Rotation() - aim.rotateGun.z, 360.0f)) < 0.5f;
  }
  bool ReticleOnTurret() const {
    const auto reticle = game::ReticleWorldPoint();
    return Turret() && reticle && Vec2::Distance(*reticle, AimPoint()) < 0.05f;
  }
  // The reticle follows the pointer with a lag and sits off it by the gun's offset: the pointer
  // moves by half of what the reticle still misses.
  void Aim(World& world, Vec2& pointer) {
    const auto reticle = game::ReticleWorldPoint();
    const render::MainCamera* camera = game::CameraManager::GetMainCamera();
    if (!reticle || !camera || !Turret()) return;
    if (pointer == Vec2{}) pointer = *reticle;
    pointer = pointer + (AimPoint() - *reticle) * 0.5f;
    Devices(world).Inject("<Mouse>/position", render::SteadyView(*camera).WorldToScreenPoint(pointer));
  }


  // Waits until the master has applied a hit below `above`, then until the guest's copy shows
  // the master's health. A hit can come in parts, so both are read again until they agree;
  // both games tick on their own meanwhile.
  float HitLandsAlike(float above) {
    EXPECT_TRUE(host->TickUntil([&, this](World&) { return TurretHp() < above; }, "the hit applied by the master"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      const float hp = host->Get<float>([this](World&) { return TurretHp(); });
      if (guest->Get<float>([this](World&) { return TurretHp(); }) == hp) return hp;
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "the guest's copy never showed the master's health, " << hp;
        return hp;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  Vec2 hostPointer, guestPointer;  ///< where each game's mouse is, once aimed
};

TEST_F(RosterCoop, BothPlayersHurtTheMastersEnemyAlikeAndTheKillPaysBoth) {
  SaveProfile(hostData, game::CharacterType::Tessaly);
  SaveProfile(guestData, game::CharacterType::Mirt);
  MeetAndSettle("roster", [](World&) { return !NetworkManager::GetPlayers().empty(); }, "the other's character, in the hub");
  if (HasFatalFailure()) return;
  const struct {
    WorldThread* game;
    const char* mine;
    const char* other;
  } sides[] = {{host.get(), "Tessaly(Clone)", "Mirt(Clone)"}, {guest.get(), "Mirt(Clone)", "Tessaly(Clone)"}};
  for (const auto& s : sides)
    s.game->Do([&s](World&) {
      EXPECT_EQ(NetworkManager::GetMinePlayer()->name(), s.mine);
      EXPECT_EQ(NetworkManager::GetPlayers().front()->name(), s.other);
    });

  host->Do([this](World&) {
    GameObject* turret = NetworkManager::GetNetworkObject("Entity/Enemy/Entity_Turret");
    ASSERT_NE(turret, nullptr);
    turretView = turret->Get<net::NetworkView>().viewId();
    turret->Get<physics::Rigidbody2D>().Teleport(kTurretFeet);
    turret->Get<game::Entity>().Initialize({kTurretFeet.x, kTurretFeet.y, 0});
  });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(guest->TickUntil([this](World&) { return TurretUp(); }, "the turret's copy"));
  const Purse hostPurse = host->Get<Purse>([](World&) { return PurseOfMine(); });
  const Purse guestPurse = guest->Get<Purse>([](World&) { return PurseOfMine(); });

  // Tessaly's rifle, then Mirt's missile: each lands on the master and shows alike on the copy.
  float hp = host->Get<float>([this](World&) { return TurretHp(); });
  for (WorldThread* w : {host.get(), guest.get()}) {
    FireAtTurret(*w);
    if (HasFatalFailure()) return;
    hp = HitLandsAlike(hp);
  }

  // Taking turns until it falls: the kill is the master's to pay out, to each player's owner.
  // The turns share one deadline, and the first wait in vain ends them.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  for (int shot = 0; host->Get<bool>([this](World&) { return TurretUp(); }); ++shot) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the turret still stands at " << host->Get<float>([this](World&) { return TurretHp(); }) << " hp";
    FireAtTurret(shot % 2 ? *guest : *host);
    if (HasFatalFailure()) return;
  }
  EXPECT_LE(host->Get<float>([this](World&) { return TurretHp(); }), 0) << "killed, not taken away";
  EXPECT_TRUE(guest->TickUntil([this](World&) { return !TurretUp(); }, "its copy hidden"));
  EXPECT_TRUE(host->TickUntil([&](World&) { return PurseOfMine().money > hostPurse.money; }, "the host paid gold"));
  EXPECT_TRUE(guest->TickUntil([&](World&) { return PurseOfMine().money > guestPurse.money; }, "the guest paid gold"));
  EXPECT_GT(host->Get<Purse>([](World&) { return PurseOfMine(); }).experience, hostPurse.experience);
  EXPECT_GT(guest->Get<Purse>([](World&) { return PurseOfMine(); }).experience, guestPurse.experience);
}

}  // namespace
