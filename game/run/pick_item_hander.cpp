/*
 * Builds item pickups and shows their contents on each client. CreateItem draws distinct ids of
 * one rarity, puts them on a pooled network object and calls Initialize, which colours the sprite
 * and sends the ids if this client owns the view. SyncInitializeItem takes them on the other side,
 * after checking the sender, and activates the copy there.
 */
#include "game/run/pick_item_hander.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/reflect/registry.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/item_data.h"
#include "game/combat/item_manager.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/random_manager.h"

namespace game {

namespace {

constexpr engine::Vec2 kToss{0, 10};
constexpr const char* kLookPath = "Sprite Main";

}  // namespace

void PickItemHander::Register(engine::World& world) {
  if (!world.registry().Get<PickItemHander>())
    world.registry().Component<PickItemHander>("PickItemHander", "game.PickItemHander").Field("itemID", &PickItemHander::itemID);
  NetworkServiceOf(world).RegisterRemoteCalls<PickItemHander>();
}

void PickItemHander::RemoteCalls(engine::net::RemoteCallTable<PickItemHander>& calls) {
  calls.Add("SyncInitializeItem", &PickItemHander::SyncInitializeItem);
}

void PickItemHander::RefreshLook() {
  // Front() needs a non-empty list, and a pickup has no ids until it is initialised or synced.
  if (itemID.empty()) return;
  const auto item = ItemManager::GetItemData(itemID.front());
  engine::GameObject* look = gameObject().FindChild(kLookPath);
  if (!item || !look) return;
  if (auto* sprite = look->TryGet<engine::render::SpriteRenderer>()) sprite->color = ItemManager::GetRarityColor(item->rarity);
}

void PickItemHander::Initialize() {
  RefreshLook();
  // Only the owner sends; without a view or on another client's copy, Initialize just refreshes
  // the look.
  if (auto* view = gameObject().TryGet<engine::net::NetworkView>(); view && view->isMine())
    view->RPC("SyncInitializeItem", engine::net::CallTarget::Others, itemID);
}

void PickItemHander::SyncInitializeItem(const engine::net::RemoteCallInfo& info, std::vector<std::string> ids) {
  // The check is all or nothing: one unknown id drops the whole call and leaves the pickup as it
  // was. For an empty list all_of gives true, hence the separate test for empty ids below.
  const bool known = std::all_of(ids.begin(), ids.end(), [](const std::string& id) { return ItemManager::GetItemData(id) != nullptr; });
  if (!info.senderControlsView || ids.empty() || ids.size() > kMaxItems || !known) {
    engine::LogWarning("[Item] SyncInitializeItem from actor {} with {} ids, not the owner's or unknown: dropped",
                       info.sender, ids.size());
    return;
  }
  itemID = std::move(ids);
  gameObject().SetActive(true);
  RefreshLook();
}

std::vector<std::string> PickItemHander::Candidates(ItemRarity rarity) {
  std::vector<std::string> out;
  for (const auto& item : ItemManager::GetItemDataList())
    if (item && item->rarity == rarity && (!ItemManager::IsExistTag(*item, ItemManager::kUnlockTag) || ItemManager::IsUnLookItem(*item)))
      out.push_back(item->id);
  return out;
}

std::vector<std::string> PickItemHander::DrawItems(ItemRarity rarity) {
  std::vector<std::string> candidates = Candidates(rarity);
  RandomManager* random = RandomManager::instance();
  std::vector<std::string> out;
  while (random && out.size() < kMaxItems && !candidates.empty()) {
    // The upper bound shrinks with the list: five candidates give bounds of 5, 4 and 3 for the
    // three draws. The clamp keeps the index valid whatever number the stream returns.
    const int i = std::clamp(random->Dequeue(0, static_cast<int>(candidates.size())), 0, static_cast<int>(candidates.size()) - 1);
    out.push_back(std::move(candidates[static_cast<std::size_t>(i)]));
    // Erasing the drawn entry makes the ids distinct. It also removes the string just moved from,
    // which must not be drawn again.
    candidates.erase(candidates.begin() + i);
  }
  return out;
}

PickItemHander* PickItemHander::CreateItem(ItemRarity rarity, engine::Vec3 position) {
  std::vector<std::string> ids = DrawItems(rarity);
  // Drawing comes before the pool request, so a rarity with nothing to offer takes no object.
  if (ids.empty()) {
    engine::LogWarning("[Item] no item of rarity {} can drop: no pickup", static_cast<int>(rarity));
    return nullptr;
  }
  engine::GameObject* object = NetworkManager::GetNetworkObject(kTemplatePath);
  auto* pickup = object ? object->TryGet<PickItemHander>() : nullptr;
  if (!pickup) return nullptr;
  // The ids must be in place before Initialize, which reads them for the colour and sends them to
  // the others.
  pickup->itemID = std::move(ids);
  object->SetPosition(position);
  pickup->Initialize();
  if (auto* body = object->TryGet<engine::physics::Rigidbody2D>()) body->AddForce(kToss, engine::physics::ForceMode2D::Impulse);
  return pickup;
}

}  // namespace game
