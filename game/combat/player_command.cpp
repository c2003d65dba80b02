#include "game/combat/player_command.h"

#include <array>
#include <span>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/entity_command.h"
#include "game/combat/entity_registry.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/core/entity_link.h"
#include "game/core/network_manager.h"

namespace game {
namespace {

// More characters than a room holds, with room to spare.
constexpr std::size_t kInlinePlayers = 8;

}  // namespace

engine::Handle<engine::GameObject> PlayerCommand::GetMinePlayer() {
  engine::GameObject* player = NetworkManager::GetMinePlayer();
  return player ? player->handle() : engine::Handle<engine::GameObject>{};
}

engine::Handle<engine::GameObject> PlayerCommand::GetNearPlayer(engine::Handle<engine::GameObject> target,
                                                                std::int32_t index) {
  const engine::GameObject* self = EntityCommand::ResolveTarget(target);
  // Enemies ask this all the time: a room's few characters fit on the stack, and only a crowd
  // beyond that takes a heap list.
  std::array<engine::GameObject*, kInlinePlayers> fixed{};
  std::vector<engine::GameObject*> crowd;
  std::size_t count = 0;
  const auto add = [&](engine::GameObject& o) {
    if (count == fixed.size()) crowd.assign(fixed.begin(), fixed.end());
    if (count < fixed.size())
      fixed[count] = &o;
    else
      crowd.push_back(&o);
    ++count;
  };
  engine::GameObject* mine = NetworkManager::GetMinePlayer();
  if (mine) add(*mine);
  // The other characters as NetworkManager::ForEachPlayer lists them, from the registry's
  // entities instead of every tagged object: a player character is an entity.
  if (engine::World* world = engine::World::Current())
    EntityRegistry::Of(*world).ForEachPlayer(*world, [&](engine::GameObject& o) {
      if (&o != mine && EntityCommand::IsTaggedLive(o) && o.TryGet<PlayerMoveLink>()) add(o);
    });
  const std::span<engine::GameObject*> list = count <= fixed.size() ? std::span(fixed.data(), count) : std::span(crowd);
  if (self) EntityCommand::EntityNearBubbleSort(*self, list);
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
  return list[static_cast<std::size_t>(index)]->handle();
}

void PlayerCommand::GetGiveItem(std::string itemID, std::int32_t amount) {
  engine::GameObject* player = NetworkManager::GetMinePlayer();
  // Plain log lines, so that the console shows why nothing was given.
  if (!player) {
    engine::LogInfo("[Item] giveItem: no local player");
    return;
  }
  auto* items = player->TryGet<ItemHandler>();
  if (!items) {
    engine::LogInfo("[Item] giveItem: the local player has no ItemHandler");
    return;
  }
  auto data = ItemManager::GetItemData(itemID);
  if (!data) {
    engine::LogInfo("[Item] giveItem: no item {}", itemID);
    return;
  }
  items->GiveItem(ItemInfo(std::move(data), player->handle()), amount);
}

}  // namespace game
