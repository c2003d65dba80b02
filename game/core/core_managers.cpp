#include "game/core/core_managers.h"

#include "engine/bt/behavior_tree_service.h"
#include "engine/core/world.h"
#include "engine/nav/nav_service.h"
#include "engine/particles/particle_service.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/physics_types.h"
#include "engine/timeline/timeline_service.h"
#include "engine/tween/tween_service.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/buff_manager.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/combat_types.h"
#include "game/combat/damage_manager.h"
#include "game/combat/effect_manager.h"
#include "game/combat/enemy_types.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/item_manager.h"
#include "game/combat/particle_manager.h"
#include "game/combat/recovery_manager.h"
#include "game/combat/summons_manager.h"
#include "game/core/archive_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/camera_manager.h"
#include "game/core/core_types.h"
#include "game/core/input_control_manager.h"
#include "game/core/manager_instances.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/random_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/core/tag_layer_mask_manager.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "game/run/random_room_manager.h"
#include "game/run/scene_director_manager.h"
#include "game/skills/skill_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

void AddCoreManagers(engine::World& world) {
  // Added here, outside any pass over the services, rather than by the first manager to wake.
  ManagerInstances::Of(world);
  const int active = world.activeScene();
  world.SetActiveScene(engine::World::kPersistentScene);
  world.CreateObject("InputControlManager").AddComponent<InputControlManager>();
  world.CreateObject("ArchiveManager").AddComponent<ArchiveManager>();
  world.CreateObject("RandomManager").AddComponent<RandomManager>();
  world.CreateObject("AudioManager").AddComponent<AudioManager>();
  world.SetActiveScene(active);
}

void AddGameManagers(engine::World& world) {
  RegisterCoreTypes(world.registry());
  RegisterCombatTypes(world.registry());
  engine::physics::RegisterPhysicsTypes(world.registry());
  // Services before the first frame and before any scene is built: the bodies of the
  // characters and the scenes register with it as they wake. They step in the order added:
  // path answers reach the behaviour trees, which come before physics so that what their tasks
  // set acts in the same step.
  if (!engine::nav::NavService::Find(world)) world.AddService<engine::nav::NavService>(world);
  if (!engine::bt::BehaviorTreeService::Find(world)) world.AddService<engine::bt::BehaviorTreeService>(world);
  if (!engine::physics::PhysicsService::Find(world)) world.AddService<engine::physics::PhysicsService>(world);
  RegisterEnemyTypes(world);
  // Step 3 runs them in this order: a clip that starts a tween or a particle burst sees it move
  // in the same frame.
  if (!engine::timeline::TimelineService::Find(world)) world.AddService<engine::timeline::TimelineService>(world);
  engine::TweenService::Of(world);
  engine::particles::ParticleService::Install(world);
  AddCoreServices(world);
  RegisterCombatRemoteCalls(NetworkServiceOf(world));

  const int active = world.activeScene();
  world.SetActiveScene(engine::World::kPersistentScene);
  // First: the layer names must be known before any template or scene that names a layer.
  world.CreateObject("TagLayerMaskManager").AddComponent<TagLayerMaskManager>();
  world.CreateObject("UIManager").AddComponent<UIManager>();
  world.CreateObject("CoeffManager").AddComponent<CoeffManager>();
  world.CreateObject("CharactersManager").AddComponent<CharactersManager>();
  world.CreateObject("SceneDirectorManager").AddComponent<SceneDirectorManager>();
  world.CreateObject("RandomRoomManager").AddComponent<RandomRoomManager>();
  world.CreateObject("ItemManager").AddComponent<ItemManager>();
  world.CreateObject("DamageManager").AddComponent<DamageManager>();
  world.CreateObject("RecoveryManager").AddComponent<RecoveryManager>();
  world.CreateObject("SummonsManager").AddComponent<SummonsManager>();
  world.CreateObject("EntityStatsManager").AddComponent<EntityStatsManager>();
  world.CreateObject("SkillManager").AddComponent<SkillManager>();
  world.CreateObject("BuffManager").AddComponent<BuffManager>();
  world.CreateObject("BulletManager").AddComponent<BulletManager>();
  world.CreateObject("ParticleManager").AddComponent<ParticleManager>();
  world.CreateObject("AoeManager").AddComponent<AoeManager>();
  world.CreateObject("CameraManager").AddComponent<CameraManager>();
  world.CreateObject("EffectManager").AddComponent<EffectManager>();
  world.CreateObject("SceneLoadManager").AddComponent<SceneLoadManager>();
  // Last: its callbacks reach every manager above.
  world.CreateObject("NetworkManager").AddComponent<NetworkManager>();
  world.SetActiveScene(active);
}

}  // namespace game
