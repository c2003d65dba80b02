#include "game/run/characters_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/network_manager.h"
#include "engine/net/network_service.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"

namespace game {

void CharactersManager::ReloadCharacter() {
  CharactersManager* self = instance();
  auto* session = engine::net::NetworkService::Current();
  if (!self || !session || !session->client().InRoom()) return;
  engine::World& world = self->world();
  if (engine::GameObject* old = NetworkManager::GetMinePlayer()) DestroyNetworkObject(world, *old);
  engine::GameObject* character = session->Instantiate("Character/" + self->chosenCharacter, {}, 0);
  if (!character) return;
  NetworkManager::SetMinePlayer(character);
  engine::GameObject* holder = world.Find("@Mine Player");
  if (!holder) {
    const int scene = world.activeScene();
    world.SetActiveScene(engine::World::kPersistentScene);
    holder = &world.CreateObject("@Mine Player");
    world.SetActiveScene(scene);
  }
  character->SetParent(holder);
  if (const SceneData* first = SceneLoadManager::GetFirstLoadScene())
    character->SetPosition({first->startLocation.x, first->startLocation.y, 0});
  self->playerDeath = PlayerDeath::Normal;
  engine::LogInfo("重新生成角色");
}

CharactersManager::PlayerDeath CharactersManager::GetPlayerDeath() {
  CharactersManager* self = instance();
  return self ? self->playerDeath : PlayerDeath::Normal;
}

}  // namespace game
