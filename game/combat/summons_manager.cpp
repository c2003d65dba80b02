/*
 * Spawns a summon for a creator and first parks the creator's oldest summon of the same name when
 * the cap is reached. CreateSummon reads the entity name from the template, lets IsSummonAmount
 * make room under that name, then takes an object from the network pool, sets it up and links it.
 * The lists being counted live in the creator's Entity, so a creator without one gets no summon.
 * Entering the new summon in its list is the handler's work, not done here.
 */
#include "game/combat/summons_manager.h"

#include <exception>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/expr/numeric_cast.h"
#include "engine/reflect/registry.h"
#include "game/combat/entity.h"
#include "game/combat/summon_handler.h"
#include "game/core/network_manager.h"
#include "game/run/coeff_manager.h"

namespace game {

namespace {

// The authored `entityName` of the template's root Entity; none when the template is missing
// or has no Entity.
std::optional<std::string> TemplateEntityName(engine::World& world, const std::string& path) {
  const auto* entityType = world.registry().Get<Entity>();
  try {
    const auto& tpl = world.assets().Template(path, world.registry(), world.layers());
    for (const auto& c : tpl.root.components) {
      if (c.type != entityType) continue;
      const auto it = c.fields.find("entityName");
      // An Entity that does not author the field yields an empty name rather than none, so
      // CreateSummon goes on; a missing template or Entity stops it.
      return it != c.fields.end() && it->is_string() ? it->get<std::string>() : std::string();
    }
  } catch (const std::exception& e) {
    engine::LogError("[Summon] no template {}: {}", path, e.what());
    return std::nullopt;
  }
  engine::LogError("[Summon] template {} has no Entity", path);
  return std::nullopt;
}

}  // namespace

engine::GameObject* SummonsManager::CreateSummon(engine::GameObject* creator, std::string_view templateName,
                                                 engine::Vec3 location) {
  engine::World* world = engine::World::Current();
  if (!world || !creator || creator->isDestroyPending() || !creator->TryGet<Entity>()) {
    engine::LogWarning("[Summon] {} summoned without a creator: nothing spawned", templateName);
    return nullptr;
  }
  const std::string path = std::string(kTemplateFolder) + std::string(templateName);
  // Read from the template because the cap is checked before there is a spawned object to ask.
  const auto name = TemplateEntityName(*world, path);
  if (!name) return nullptr;
  if (IsSummonAmount(*creator, *name)) engine::LogInfo("{} 已经达到了最大上限, 删除旧的召唤新的", templateName);
  engine::GameObject* summon = NetworkManager::GetNetworkObject(path);
  if (!summon) return nullptr;
  auto* entity = summon->TryGet<Entity>();
  auto* handler = summon->TryGet<SummonHandler>();
  if (!entity || !handler) {
    engine::LogError("[Summon] {} lacks an Entity or a SummonHandler: not spawned", path);
    // The object has already left the pool, so it is handed back instead of being left out with no
    // creator.
    NetworkManager::PushObject(*summon);
    return nullptr;
  }
  summon->SetPosition(location);
  // The enemy level grows without bound over a long run; a plain cast past the int range is undefined.
  entity->SetEntityLevel(engine::expr::TruncateToInt32(CoeffManager::statics().EnemyLevel));
  entity->Initialize(location);
  // Must be set before the handler's Initialize, which inherits from the creator and parks a
  // summon that has none.
  handler->creator = creator->handle();
  handler->Initialize();
  return summon;
}

bool SummonsManager::IsSummonAmount(engine::GameObject& creator, const std::string& name) {
  auto* owner = creator.TryGet<Entity>();
  if (!owner) return false;
  for (auto& [key, info] : owner->summonDictionary) {
    auto& list = info.activeSummons;
    // Walks from the back, so an erase shifts only entries that were already looked at.
    for (auto i = list.size(); i-- > 0;) {
      const engine::GameObject* o = list[i].Get();
      if (!o || o->isDestroyPending()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  auto it = owner->summonDictionary.find(name);
  if (it == owner->summonDictionary.end() || it->second.activeSummons.empty()) return false;
  auto& list = it->second.activeSummons;
  // The sweep above dropped the entries whose object is gone, so the front handle still resolves.
  engine::GameObject& oldest = *list.front().Get();
  const auto* oldestHandler = oldest.TryGet<SummonHandler>();
  const std::int32_t cap = oldestHandler ? oldestHandler->maxAmount : SummonHandler::kDefaultMaxAmount;
  engine::LogInfo("当前数量: {} 最大数量: {}", list.size(), cap);
  // Compared as signed numbers, so a negative cap counts as reached instead of turning into a huge
  // unsigned value. With a cap of 3, two live summons return false, while three make this call
  // park the oldest.
  if (static_cast<std::int64_t>(list.size()) < cap) return false;
  if (auto* entity = oldest.TryGet<Entity>()) entity->PushEntity();
  // Whatever did not take itself off the list on its way to the pool is taken off here.
  if (!list.empty() && list.front() == oldest.handle()) list.erase(list.begin());
  return true;
}

}  // namespace game
