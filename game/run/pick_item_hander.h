#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/combat/item_rarity.h"

namespace engine {
class World;
}
namespace engine::net {
struct RemoteCallInfo;
template <class T>
class RemoteCallTable;
}  // namespace engine::net

namespace game {

/// The pooled, networked item pickup: the ids of the items it offers, the first deciding its
/// look. Made by drops on the master; the others show it when it is initialised.
class PickItemHander : public engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Room/Interactables/Item_物品对象";
  /// A drop offers this many items at most.
  static constexpr std::size_t kMaxItems = 3;

  std::vector<std::string> itemID;

  /// The component type and "SyncInitializeItem".
  static void Register(engine::World& world);
  static void RemoteCalls(engine::net::RemoteCallTable<PickItemHander>& calls);

  /// Refreshes the look and sends "SyncInitializeItem" (the ids) to the others on its view.
  void Initialize();
  /// Receiver of the ids on the others, from the pickup's owner: at most three ids the item
  /// registry knows, else dropped with a log line. The copy shows with them.
  void SyncInitializeItem(const engine::net::RemoteCallInfo& info, std::vector<std::string> ids);

  /// The ids a drop of `rarity` may offer, in the registry's order: the items of that rarity
  /// without the unlock tag, or with it and unlocked.
  static std::vector<std::string> Candidates(ItemRarity rarity);
  /// Up to three distinct candidates, each drawn from the shared random stream over those left.
  static std::vector<std::string> DrawItems(ItemRarity rarity);
  /// A drop at `position`: a pickup of the drawn ids, initialised and tossed up. None, with one
  /// log line, when the rarity has no candidate; null then and without the template.
  static PickItemHander* CreateItem(ItemRarity rarity, engine::Vec3 position);

 private:
  void RefreshLook();
};

}  // namespace game
