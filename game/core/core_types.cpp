/*
 * Fills a World's type registry with the core components and creates the World-wide services they
 * share. Registering a component ties a name to its type and, for some, field names to member
 * pointers, so that data can set those fields; types with a Register function of their own supply
 * that description themselves. The two functions do not depend on each other: one touches the
 * registry, the other the World's services.
 */
#include "game/core/core_types.h"

#include "engine/reflect/registry.h"
#include "game/core/astar_manager.h"
#include "game/core/auto_trace_camera.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/camera_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/uuid_index.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/core/tag_layer_mask_manager.h"
#include "game/core/tool_manager.h"
#include "game/core/uuid.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_damage_info.h"
#include "game/ui/ui_manager.h"

namespace game {

void RegisterCoreTypes(engine::reflect::Registry& registry) {
  registry.Component<TagLayerMaskManager>("TagLayerMaskManager")
      .Field("layerGround", &TagLayerMaskManager::layerGround)
      .Field("layerEntity", &TagLayerMaskManager::layerEntity)
      .Field("tagGround", &TagLayerMaskManager::tagGround);
  registry.Component<ToolManager>("ToolManager");
  registry.Component<AStarManager>("AStarManager");
  registry.Component<CameraManager>("CameraManager").Field("hasCameraOffsetUpdate", &CameraManager::hasCameraOffsetUpdate);
  registry.Component<AutoTraceCamera>("AutoTraceCamera");
  UUID::Register(registry);
  registry.Component<NetworkManager>("NetworkManager")
      .Field("profileId", &NetworkManager::profileId)
      .Field("uiDamageInfoTemplate", &NetworkManager::uiDamageInfoTemplate);
  SceneData::Register(registry);
  registry.Component<SceneLoadManager>("SceneLoadManager").Field("firstLoadScene", &SceneLoadManager::firstLoadScene);
  CharactersManager::Register(registry);
  registry.Component<CoeffManager>("CoeffManager");
  registry.Component<UIManager>("UIManager");
  registry.Component<TransitionMenuHandler>("TransitionMenuHandler");
  registry.Component<UIDamageInfo>("UIDamageInfo");
}

void AddCoreServices(engine::World& world) {
  // The returned references are dropped, because the calls are made for their side effect of
  // adding each service where it is absent.
  ManagerInstances::Of(world);
  NetworkServiceOf(world);
  UUIDIndex::Of(world);
  BroadcastSinks::Of(world);
  // Looked up first, so a repeated call keeps the existing statics and what they hold.
  if (!world.FindService<CoeffManager::Statics>()) world.AddService<CoeffManager::Statics>();
}

}  // namespace game
