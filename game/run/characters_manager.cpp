/*
 * Keeps the choice of character and carries the local character from spawn to death. The choice
 * lives in `curCharacterType` and, when a profile is loaded, in the save; `ReloadCharacter` reads
 * the save back, picks a table row and replaces the networked object, so it needs a room.
 * `MinePlayerDeath` hides that object and ends the run through `ForceGameover` once no player is
 * left. Separately, `Start` has the table's templates checked one frame later.
 */
#include "game/run/characters_manager.h"

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/registry.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/combat/object_show_batch.h"
#include "game/core/archive_manager.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/scene_load_manager.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_model_handler.h"
#include "game/ui/finish_menu_handler.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

void CharactersManager::Register(engine::reflect::Registry& registry) {
  if (registry.Get<CharactersManager>()) return;
  registry.Enum<CharacterType>("CharacterType", {{"Tessaly", CharacterType::Tessaly},
                                                 {"Mirt", CharacterType::Mirt},
                                                 {"Penlo", CharacterType::Penlo}});
  registry.Record<CharacterInfo>("CharacterInfo")
      .Field("characterType", &CharacterInfo::characterType)
      .Field("character", &CharacterInfo::character);
  registry.Component<CharactersManager>("CharactersManager")
      .Field("curCharacterType", &CharactersManager::curCharacterType)
      .Field("characterInfos", &CharactersManager::characterInfos);
}

CharacterType CharactersManager::GetCurCharacterType() {
  const CharactersManager* self = instance();
  return self ? self->curCharacterType : CharacterType::Tessaly;
}

namespace {

// Null covers both a missing archive manager and a manager without a profile, so callers need only
// one test.
ArchiveData* LoadedProfile() {
  ArchiveManager* archive = ArchiveManager::instance();
  return archive ? archive->GetArchiveData() : nullptr;
}

}  // namespace

void CharactersManager::SetCurCharacterType(CharacterType value) {
  CharactersManager* self = instance();
  if (!self) return;
  self->curCharacterType = value;
  ArchiveData* profile = LoadedProfile();
  // An unchanged choice ends here, which spares a write of the save.
  if (!profile || profile->CurCharacterType == static_cast<int>(value)) return;
  profile->CurCharacterType = static_cast<int>(value);
  // A non-null profile came from this same instance, so the pointer needs no test of its own here.
  ArchiveManager::instance()->SaveArchiveData();
}

void CharactersManager::ReadChoiceFromProfile() {
  const ArchiveData* profile = LoadedProfile();
  if (!profile) return;
  const int saved = profile->CurCharacterType;
  // The range test relies on the enum values being contiguous from Tessaly (0) to Penlo (2): 2 is
  // taken, while 3 and -1 fall through to the warning. A character added after Penlo needs the
  // upper bound moved.
  if (saved >= static_cast<int>(CharacterType::Tessaly) && saved <= static_cast<int>(CharacterType::Penlo)) {
    curCharacterType = static_cast<CharacterType>(saved);
    return;
  }
  engine::LogWarning("[Characters] the profile's CurCharacterType {} names no character; Tessaly plays", saved);
  curCharacterType = CharacterType::Tessaly;
}

const std::vector<CharacterInfo>& CharactersManager::GetCharacterInfos() {
  static const std::vector<CharacterInfo> kNone;
  const CharactersManager* self = instance();
  return self ? self->characterInfos : kNone;
}

const engine::ObjectTemplate* CharactersManager::GetCharacter(CharacterType characterType) {
  CharactersManager* self = instance();
  if (!self) return nullptr;
  for (const CharacterInfo& info : self->characterInfos) {
    // The first row of the type decides: when its template fails to load, the result is null and
    // no later row is tried.
    if (info.characterType != characterType) continue;
    engine::World& world = self->world();
    try {
      return &world.assets().Template("Character/" + info.character, world.registry(), world.layers());
    } catch (const engine::AssetError& e) {
      engine::LogError("[Characters] {}", e.what());
      return nullptr;
    }
  }
  return nullptr;
}

// Falling back to the first row leaves `curCharacterType` as it was, so the warning comes again at
// the next call.
const CharacterInfo* CharactersManager::ChosenInfo() const {
  for (const CharacterInfo& info : characterInfos)
    if (info.characterType == curCharacterType) return &info;
  if (characterInfos.empty()) return nullptr;
  engine::LogWarning("[Characters] no character of type {}; spawning {}", static_cast<int>(curCharacterType),
                     characterInfos.front().character);
  return &characterInfos.front();
}

namespace {

// The first frame starts every registry; the character table is checked against them after it.
engine::Routine CheckAfterStart(engine::Handle<CharactersManager> self) {
  // The manager may be gone by the next frame, so the routine holds a handle and resolves it after
  // the wait.
  co_await engine::NextFrame{};
  if (CharactersManager* m = self.Get()) m->CheckCharacters();
}

}  // namespace

void CharactersManager::Start() { StartRoutine(CheckAfterStart(HandleAs<CharactersManager>())); }

void CharactersManager::CheckCharacters() {
  // A World without skills (a test of the spawn alone) has nothing to check the lists against.
  if (!SkillManager::Instance()) return;
  for (const CharacterInfo& info : characterInfos) {
    const engine::ObjectTemplate* character = GetCharacter(info.characterType);
    // `GetCharacter` has already logged a template that fails to load, so the row is passed over
    // without a second error.
    if (!character) continue;
    for (const auto& entry : character->root.components) {
      if (!entry.type || entry.type->id != typeid(SkillModelHandler)) continue;
      const auto list = entry.fields.find("skillList");
      if (list == entry.fields.end() || !list->is_array()) continue;
      for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& id = (*list)[i];
        // Anything but a string naming a known skill is reported, and the loop goes on so that one
        // run lists each bad entry. When the second of two ids is an unknown "b", the message ends
        // in `skillList[1]: no skill "b"`.
        if (id.is_string() && SkillManager::GetSkillModelData(id.get<std::string>())) continue;
        engine::LogError("[Characters] {}: {}.skillList[{}]: no skill {}", character->file, entry.fieldPath, i, id.dump());
      }
    }
  }
}

void CharactersManager::ReloadCharacter() {
  CharactersManager* self = instance();
  auto* session = engine::net::NetworkService::Current();
  if (!self || !session || !session->client().InRoom()) return;
  self->ReadChoiceFromProfile();
  const CharacterInfo* chosen = self->ChosenInfo();
  // The row is settled before anything is destroyed, so an empty table leaves the present
  // character in place.
  if (!chosen) return;
  engine::World& world = self->world();
  if (engine::GameObject* old = NetworkManager::GetMinePlayer()) DestroyNetworkObject(world, *old);
  engine::GameObject* character = session->Instantiate("Character/" + chosen->character, {}, 0);
  if (!character) return;
  NetworkManager::SetMinePlayer(character);
  // Its bars and the copies on the other clients (through the state sync) show the player's name.
  if (auto* entity = character->TryGet<Entity>())
    if (const NetworkManager* network = NetworkManager::instance()) entity->entityName = network->profileId;
  engine::GameObject* holder = world.Find("@Mine Player");
  if (!holder) {
    // The holder is created while the persistent scene is the active one, and the previous scene
    // is then made active again so that later objects do not land in the persistent scene. Later
    // reloads find the holder by name and reuse it.
    const int scene = world.activeScene();
    world.SetActiveScene(engine::World::kPersistentScene);
    holder = &world.CreateObject("@Mine Player");
    world.SetActiveScene(scene);
  }
  character->SetParent(holder);
  if (const SceneData* first = SceneLoadManager::GetFirstLoadScene())
    character->SetPosition({first->startLocation.x, first->startLocation.y, 0});
  // Reset only once a new character stands; the early returns above leave the death state as it
  // was.
  self->playerDeath = PlayerDeath::Normal;
  engine::LogInfo("重新生成角色");
}

void CharactersManager::MinePlayerDeath() {
  engine::GameObject* mine = NetworkManager::GetMinePlayer();
  if (!mine) return;
  auto* session = engine::net::NetworkService::Current();
  engine::net::NetworkView* view = NetworkManager::GetMineView();
  const bool online = view && session && session->client().InRoom();
  // The position is read and the hiding queued before the object is deactivated. Outside a room,
  // or without a view, nothing is queued.
  if (online) ObjectShowBatch::Of(mine->world()).QueueEntity(view->viewId(), false, mine->Position());
  mine->SetActive(false);
  NetworkManager* network = NetworkManager::instance();
  const std::string name = network ? network->profileId : std::string();
  if (UIManager* ui = UIManager::instance())
    if (MessageBarHandler* bar = ui->messageHandler.Get()) bar->SendMessages("<color=#cc5460>" + name + "倒下了...</color>", true);
  // The state is set before the game-over test, so `GetPlayerDeath` already answers `Death` while
  // `ForceGameover` runs.
  if (CharactersManager* self = instance()) self->playerDeath = PlayerDeath::Death;
  if (!NetworkManager::GetPlayers().empty()) return;
  engine::LogInfo("游戏结束");
  ForceGameover();
}

void CharactersManager::ForceGameover() {
  auto* session = engine::net::NetworkService::Current();
  engine::net::NetworkView* view = NetworkManager::GetMineView();
  // The call targets all clients, this one included, so the menu is not opened here as well; the
  // local path serves when there is no view or no room.
  if (view && session && session->client().InRoom()) view->RPC("SyncDeathMenu", engine::net::CallTarget::All);
  else if (FinishMenuHandler* finish = UIManager::GetFinishMenu()) finish->PlayOpenFinshAnimation();
}

CharactersManager::PlayerDeath CharactersManager::GetPlayerDeath() {
  CharactersManager* self = instance();
  return self ? self->playerDeath : PlayerDeath::Normal;
}

}  // namespace game
