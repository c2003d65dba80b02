/*
 * Tests the small components that turn an enemy's state into what is seen: animator flags, a boss
 * door, a gun's aim and a hinge that carries an anchor. The fixture spawns a walker and silences
 * its own decisions, so a test can write a velocity, tree variable or stat, run some frames and
 * read the result. Aim and hinge tests need many frames because they look at settled or moving
 * positions; the flag tests need one for each value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/entity_boss_door_animation.h"
#include "game/combat/entity_hinge_handler.h"
#include "game/combat/particle_handler.h"
#include "game/combat/particle_manager.h"
#include "game/run/coeff_manager.h"
#include "tests/game/combat/enemy_world.h"

using namespace engine;

namespace {

// A walker whose tree is stopped and whose body is held, so that the test sets what it reads.
struct EnemyDrivers : enemy_test::EnemyWorld {
  GameObject* walker = nullptr;
  void SetUp() override {
    EnemyWorld::SetUp();
    walker = &Spawn("TestWalker", {1000, 10});
    // With the tree off, nothing chooses a target or runs the ground timer, so the variables a
    // test sets keep their values.
    walker->Get<bt::BehaviorTree>().SetEnabled(false);
    // A kinematic body is not pulled by gravity and keeps the velocity it is given.
    walker->Get<physics::Rigidbody2D>().SetBodyType(physics::BodyType::Kinematic);
  }
  anim::SpriteAnimator& Anim() { return walker->Get<anim::SpriteAnimator>(); }
  GameObject& Gun() { return *walker->FindChild("Gun Pivot"); }
  // The gun's angle once it has settled on a target at `offset` from the pivot, less the aim's
  // 0.5 lift.
  float SettledAim(Vec2 offset, bool mirrored) {
    walker->transform().localScale.x = mirrored ? -1.0f : 1.0f;
    GameObject& target = world->CreateObject("Target");
    // Read after the mirroring, since flipping the parent's scale can move the pivot.
    const Vec3 pivot = Gun().Position();
    // Placed 0.5 low to cancel the lift: for an offset of {0, 6} the target stands 5.5 above the
    // pivot and the gun aims at 6.
    target.SetPosition({pivot.x + offset.x, pivot.y + offset.y - 0.5f, 0});
    walker->Get<bt::BehaviorTree>().SetVariable("Target", target.handle());
    world->Tick(150);
    target.SetActive(false);
    // Brings the angle into -180 to 180, so that 325 compares as -35.
    return std::remainder(Gun().Rotation(), 360.0f);
  }
};

TEST_F(EnemyDrivers, IsMoveNeedsATenthOfAUnitPerSecondEitherWay) {
  const struct {
    float vx;
    bool moving;
  } cases[] = {{0.05f, false}, {0.1f, true}, {-0.1f, true}, {0, false}};
  // The limit itself counts as moving, and the sign does not matter.
  for (const auto& c : cases) {
    walker->Get<physics::Rigidbody2D>().SetVelocity({c.vx, 0});
    world->Tick();
    EXPECT_EQ(Anim().GetBool("Is Move"), c.moving) << c.vx;
  }
  EXPECT_EQ(Anim().GetFloat("Action Speed"), 1);
}

TEST_F(EnemyDrivers, IsJumpFollowsTheWalkersGroundTimer) {
  auto& tree = walker->Get<bt::BehaviorTree>();
  // The timer just above and just below zero decides between standing and jumping.
  for (float timer : {0.1f, -0.01f}) {
    tree.SetVariable("LastOnGroundTime", timer);
    world->Tick();
    EXPECT_EQ(Anim().GetBool("Is Jump"), timer < 0);
  }
}

TEST_F(EnemyDrivers, DoorOpensAtThreeStatuePointsNotTwo) {
  GameObject& door = world->CreateObject("Door");
  // Kept inactive while it is put together, so its components start with the controller and the
  // self reference already set.
  door.SetActive(false);
  door.AddComponent<render::SpriteRenderer>();
  door.AddComponent<anim::SpriteAnimator>().controller = "Animation/Boss Door";
  door.AddComponent<game::EntityBossDoorAnimation>().self = door.handle();
  door.SetActive(true);
  // One door sees both counts in turn, closed at 2 and open at 3.
  for (int points : {2, 3}) {
    game::CoeffManager::instance()->curStatue = points;
    world->Tick();
    EXPECT_EQ(door.Get<anim::SpriteAnimator>().GetBool("Is Open"), points == 3) << points;
  }
}

TEST_F(EnemyDrivers, MK2GunAimsWithinItsArcOnBothSides) {
  // Straight up would be 90 but stops at 60, and low ahead would be -45 but stops at -35.
  // Mirroring turns the sign of the angle and makes the negative x side the front.
  const struct {
    const char* name;
    Vec2 offset;
    bool mirrored;
    float angle;
  } cases[] = {
      {"level, in front when mirrored", {-6, 0}, true, 0},
      {"straight up", {0, 6}, false, 60},
      {"straight up, mirrored", {0, 6}, true, -60},
      {"low ahead", {6, -6}, false, -35},
  };
  for (const auto& c : cases) EXPECT_NEAR(SettledAim(c.offset, c.mirrored), c.angle, 0.5f) << c.name;
}

TEST_F(EnemyDrivers, SilencedGunReturnsToRestWithATarget) {
  ASSERT_NEAR(SettledAim({0, 6}, false), 60, 0.5f);
  // SettledAim has deactivated its own target, so a live one is needed to show that silence, and
  // not a missing target, lowers the gun.
  GameObject& target = world->CreateObject("Target");
  target.SetPosition(Gun().Position() + Vec3{0, 6, 0});
  walker->Get<bt::BehaviorTree>().SetVariable("Target", target.handle());
  auto& entity = walker->Get<game::Entity>();
  entity.groupStats.baseStats.noFire = 1;
  // Both checks run before the Tick so that the changed base stat is already in force for the
  // first step measured.
  entity.TotalStatsCheck();
  entity.EntityStatsCheck();
  world->Tick();
  const float first = Gun().Rotation();
  // From 60 the first step leaves 54. After 150 more, 0.9 to that power leaves practically
  // nothing.
  EXPECT_NEAR(first, 60 * 0.9f, 0.5f) << "a tenth of the way each step";
  world->Tick(150);
  EXPECT_NEAR(std::remainder(Gun().Rotation(), 360.0f), 0, 0.5f);
}

TEST_F(EnemyDrivers, HingeKeepsItsAnchorOnTheFollowedObject) {
  GameObject& anchor = world->CreateObject("Anchor");
  auto& hinge = anchor.AddComponent<game::EntityHingeHandler>();
  hinge.anchor = anchor.handle();
  hinge.parentAnchor = walker->handle();
  hinge.offset = {0, 1.5f, 0};
  walker->Get<physics::Rigidbody2D>().SetVelocity({3, 0});
  world->Tick(10);
  // The walker covers 0.06 in a frame of 0.02 s, so this tolerance would expose an anchor lagging
  // by even one frame.
  EXPECT_NEAR(anchor.Position().x, walker->Position().x, 1e-4f);
  EXPECT_NEAR(anchor.Position().y, walker->Position().y + 1.5f, 1e-4f);
}

TEST_F(EnemyDrivers, HingeFollowsItsParticlesTarget) {
  GameObject& elsewhere = world->CreateObject("Elsewhere");
  game::ParticleManager::CreateParticle("测试粒子", walker->Position(), walker->handle());
  world->Tick();
  game::ParticleHandler* particle = nullptr;
  // Handlers without particleInfo are passed over, which leaves the one that shows the new
  // particle.
  for (game::ParticleHandler* h : world->FindObjectsOfType<game::ParticleHandler>())
    if (h->particleInfo) particle = h;
  ASSERT_NE(particle, nullptr);
  GameObject& hingeObject = world->CreateObject("Hinge");
  // Being a child of the particle is what links the hinge to the particle's target.
  hingeObject.SetParent(&particle->gameObject());
  GameObject& anchor = world->CreateObject("Anchor");
  auto& hinge = hingeObject.AddComponent<game::EntityHingeHandler>();
  hinge.anchor = anchor.handle();
  // A wrong parent on purpose: the hinge must replace it with the walker that the particle
  // follows.
  hinge.parentAnchor = elsewhere.handle();
  hinge.offset = {0, 2, 0};
  walker->Get<physics::Rigidbody2D>().SetVelocity({3, 0});
  world->Tick(10);
  EXPECT_EQ(hinge.parentAnchor, walker->handle());
  EXPECT_NEAR(anchor.Position().x, walker->Position().x, 1e-4f);
  EXPECT_NEAR(anchor.Position().y, walker->Position().y + 2, 1e-4f);

  // Once the particle follows nothing, the hinge lets go and the anchor stays where it was left.
  particle->particleInfo->particleMovement.followingTarget = {};
  const Vec3 left = anchor.Position();
  world->Tick(10);
  EXPECT_TRUE(hinge.parentAnchor.IsNull());
  // The walker is still moving at 3 per second, so an anchor that was still attached would have
  // left this spot.
  EXPECT_EQ(anchor.Position(), left);
}

}  // namespace
