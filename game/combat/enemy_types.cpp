/*
 * Makes the enemy behaviour tasks and components known by name to one World. The single entry
 * point finds the behaviour-tree service, registers the tree tasks with it, then registers the
 * components with the World's registry under a short name and one prefixed with "game.". Two
 * helper templates tie the concrete animation and gun drivers to their bases. No task or component
 * is created here: types, names and fields are recorded.
 */
#include "game/combat/enemy_types.h"

#include "engine/bt/behavior_tree_service.h"
#include "engine/core/world.h"
#include "game/combat/astar_handler.h"
#include "game/combat/entity_boss1_animation.h"
#include "game/combat/entity_boss1_gun_rotate.h"
#include "game/combat/entity_boss_door_animation.h"
#include "game/combat/entity_drone_vulcan_animation.h"
#include "game/combat/entity_hinge_handler.h"
#include "game/combat/entity_mk2_bullet_collider.h"
#include "game/combat/entity_mk2_gun_rotate.h"
#include "game/combat/entity_sweeper_animation.h"
#include "game/combat/entity_unkonwn_guardian_f_animation.h"
#include "game/combat/is_mine.h"
#include "game/combat/target_creator_update.h"
#include "game/combat/target_move_fly.h"
#include "game/combat/target_move_ground.h"
#include "game/combat/target_near_enemy_update.h"
#include "game/combat/target_update.h"

namespace game {
namespace {

// T must derive from EnemyAnimationDriver. Only the link to the base is given, since `self` is
// registered on the base below. The name "EntityBoss1Animation" gives the second name
// "game.EntityBoss1Animation". The word `template` is required because the call's result depends
// on T; without it the `<` would parse as less-than.
template <class T>
void RegisterAnimationDriver(engine::World& world, const std::string& name) {
  world.registry().Component<T>(name, "game." + name).template Base<EnemyAnimationDriver>();
}

// The same for gun drivers, whose `self`, `gunPoint` and `rotationSpeed` are registered on
// EnemyGunRotate.
template <class T>
void RegisterGunDriver(engine::World& world, const std::string& name) {
  world.registry().Component<T>(name, "game." + name).template Base<EnemyGunRotate>();
}

}  // namespace

void RegisterEnemyTypes(engine::World& world) {
  auto* trees = engine::bt::BehaviorTreeService::Find(world);
  // TargetUpdate stands for the whole set: once the registry knows it, another call returns here
  // and registers nothing twice. A World without the behaviour-tree service gets none of the
  // types, not even the components, so the service has to exist before this call.
  if (!trees || world.registry().Get<TargetUpdate>()) return;
  // Each field name is a string apart from its member pointer, so renaming a member leaves the
  // registered name as it was. Whatever refers to a field by name depends on the string.
  trees->RegisterTask<TargetUpdate>("TargetUpdate")
      .Field("target", &TargetUpdate::target)
      .Field("factionsType", &TargetUpdate::factionsType)
      .Field("isRecycle", &TargetUpdate::isRecycle)
      .Field("updateTimer", &TargetUpdate::updateTimer)
      .Field("recycleTimer", &TargetUpdate::recycleTimer);
  trees->RegisterTask<TargetNearEnemyUpdate>("TargetNearEnemyUpdate")
      .Field("target", &TargetNearEnemyUpdate::target)
      .Field("factionsType", &TargetNearEnemyUpdate::factionsType)
      .Field("distance", &TargetNearEnemyUpdate::distance)
      .Field("updateTimer", &TargetNearEnemyUpdate::updateTimer);
  trees->RegisterTask<TargetCreatorUpdate>("TargetCreatorUpdate")
      .Field("target", &TargetCreatorUpdate::target)
      .Field("isTeleport", &TargetCreatorUpdate::isTeleport)
      .Field("size", &TargetCreatorUpdate::size)
      .Field("distance", &TargetCreatorUpdate::distance)
      .Field("updateTimer", &TargetCreatorUpdate::updateTimer)
      .Field("TeleportTimer", &TargetCreatorUpdate::TeleportTimer);
  trees->RegisterTask<IsMine>("IsMine");
  trees->RegisterTask<TargetMoveGround>("TargetMoveGround")
      .Field("Stats", &TargetMoveGround::Stats)
      .Field("groundLayer", &TargetMoveGround::groundLayer)
      .Field("noFriction", &TargetMoveGround::noFriction)
      .Field("angleFriction", &TargetMoveGround::angleFriction)
      .Field("target", &TargetMoveGround::target)
      .Field("slopeDistance", &TargetMoveGround::slopeDistance)
      .Field("isJump", &TargetMoveGround::isJump)
      .Field("isEscapeTarget", &TargetMoveGround::isEscapeTarget)
      .Field("pathPointOffest", &TargetMoveGround::pathPointOffest)
      .Field("lastOnGroundTime", &TargetMoveGround::lastOnGroundTime)
      .Field("nextWaypointDistance", &TargetMoveGround::nextWaypointDistance);
  trees->RegisterTask<TargetMoveFly>("TargetMoveFly")
      .Field("groundLayer", &TargetMoveFly::groundLayer)
      .Field("target", &TargetMoveFly::target)
      .Field("stopRange", &TargetMoveFly::stopRange)
      .Field("minRange", &TargetMoveFly::minRange)
      .Field("checkRange", &TargetMoveFly::checkRange)
      .Field("flyHeight", &TargetMoveFly::flyHeight)
      .Field("groundForceValue", &TargetMoveFly::groundForceValue)
      .Field("nextWaypointDistance", &TargetMoveFly::nextWaypointDistance);
  world.registry()
      .Component<AStarHandler>("AStarHandler", "game.AStarHandler")
      .Field("updateTimer", &AStarHandler::updateTimer);
  // `anim` is not a registered field, because Awake fills it from the object's own components.
  world.registry()
      .Component<EnemyAnimationDriver>("EnemyAnimationDriver", "game.EnemyAnimationDriver")
      .Field("self", &EnemyAnimationDriver::self);
  // `rotationTarget`, `entity` and `behaviorTree` are working state that Start and FixedUpdate
  // write, so they are not registered.
  world.registry()
      .Component<EnemyGunRotate>("EnemyGunRotate", "game.EnemyGunRotate")
      .Field("self", &EnemyGunRotate::self)
      .Field("gunPoint", &EnemyGunRotate::gunPoint)
      .Field("rotationSpeed", &EnemyGunRotate::rotationSpeed);
  RegisterAnimationDriver<EntityBoss1Animation>(world, "EntityBoss1Animation");
  RegisterAnimationDriver<EntitySweeperAnimation>(world, "EntitySweeperAnimation");
  RegisterAnimationDriver<EntityDroneVulcanAnimation>(world, "EntityDroneVulcanAnimation");
  RegisterAnimationDriver<EntityBossDoorAnimation>(world, "EntityBossDoorAnimation");
  RegisterAnimationDriver<EntityUnkonwnGuardianFAnimation>(world, "EntityUnkonwnGuardianFAnimation");
  RegisterGunDriver<EntityBoss1GunRotate>(world, "EntityBoss1GunRotate");
  RegisterGunDriver<EntityMK2GunRotate>(world, "EntityMK2GunRotate");
  world.registry()
      .Component<EntityHingeHandler>("EntityHingeHandler", "game.EntityHingeHandler")
      .Field("anchor", &EntityHingeHandler::anchor)
      .Field("parentAnchor", &EntityHingeHandler::parentAnchor)
      .Field("offset", &EntityHingeHandler::offset);
  world.registry().Component<EntityMK2BulletCollider>("EntityMK2BulletCollider", "game.EntityMK2BulletCollider");
}

}  // namespace game
