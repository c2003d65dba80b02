#include "game/combat/aoe_manager.h"

#include <string>
#include <utility>

#include "engine/core/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/aoe_handler.h"
#include "game/combat/aoe_info.h"
#include "game/combat/entity.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/record_files.h"
#include "game/combat/shot_record_reading.h"
#include "game/core/network_manager.h"

namespace game {

std::shared_ptr<const AoeData> AoeManager::GetAoeData(std::string_view id) {
  AoeManager* m = instance();
  return m ? FindRecordById(m->AoeDatasList, id) : nullptr;
}

void AoeManager::ReadAoeData(const nlohmann::ordered_json& json, AoeData& record, const engine::reflect::Registry& registry,
                             const ActionModuleResolver& modules, const engine::Assets& assets,
                             engine::reflect::ReadContext& ctx) {
  const auto* type = registry.Get<AoeData>();
  if (!type) ctx.Fail("AoeData is not registered");
  if (!json.is_object()) ctx.Fail("expected an object of AoeData");
  nlohmann::ordered_json plain = json;
  TakeHookLists<AoeData>(plain, record,
                         {{"OnCreate", &AoeData::OnCreate},
                          {"OnRemove", &AoeData::OnRemove},
                          {"OnTick", &AoeData::OnTick},
                          {"OnEntityEnter", &AoeData::OnEntityEnter},
                          {"OnEntityLeave", &AoeData::OnEntityLeave},
                          {"OnBulletEnter", &AoeData::OnBulletEnter},
                          {"OnBulletLeave", &AoeData::OnBulletLeave}},
                         modules, ctx);
  if (auto it = plain.find("aoeTween"); it != plain.end()) {
    engine::reflect::ReadContext::Scope scope(ctx, "aoeTween");
    record.aoeTween = AoeTween::Read(*it, registry, ctx);
    plain.erase(it);
  }
  registry.ReadFields(*type, &record, plain, ctx);
  CheckPrefab(record.prefab, kTemplateFolder, assets, ctx);
  engine::reflect::ReadContext::Scope scope(ctx, "aoeTween");
  if (!record.aoeTween) ctx.Fail("an area needs a movement strategy");
}

void AoeManager::Start() {
  // The hook lists name modifiers, so their registry loads first.
  if (auto* modifiers = EntityStatsManager::instance()) modifiers->Load();
  const engine::reflect::Registry& registry = world().registry();
  const ActionModuleResolver modules = ActionModuleResolver::Default();
  auto loaded = LoadRecordFiles<AoeData>(world(), kDataKind, "Aoe",
                                         [&](const nlohmann::ordered_json& json, AoeData& record,
                                             engine::reflect::ReadContext& ctx) {
                                           ReadAoeData(json, record, registry, modules, world().assets(), ctx);
                                         });
  AoeDatasList.insert(AoeDatasList.end(), loaded.begin(), loaded.end());
}

engine::GameObject* AoeManager::CreateAoe(engine::GameObject* creator, std::shared_ptr<const AoeData> aoeData,
                                          engine::Vec3 position, engine::Vec2 direction, bool isDeath) {
  if (!aoeData) {
    engine::LogWarning("[Aoe] no area record: nothing spawned");
    return nullptr;
  }
  const Entity* owner = creator && !creator->isDestroyPending() ? creator->TryGet<Entity>() : nullptr;
  if (!owner || !creator->activeInHierarchy()) {
    engine::LogWarning("[Aoe] {} made without a creator: nothing spawned", aoeData->id);
    return nullptr;
  }
  engine::World* world = engine::World::Current();
  const std::string path = std::string(kTemplateFolder) + aoeData->prefab;
  if (!world || !world->assets().Exists(path + ".json")) {
    engine::LogError("[Aoe] {}: no template {}: nothing spawned", aoeData->id, path);
    return nullptr;
  }
  AoeInfo info(std::move(aoeData), creator->handle());
  info.aoeMovement.direction = direction;
  info.aoeMovement.curSpeed = info.aoeData->moveSpeed;

  engine::GameObject* area = NetworkManager::GetNetworkObject(path);
  if (!area) return nullptr;
  auto* handler = area->TryGet<AoeHandler>();
  auto* entity = area->TryGet<Entity>();
  if (!handler || !entity) {
    engine::LogError("[Aoe] {} lacks an AoeHandler or an Entity: not spawned", path);
    NetworkManager::PushObject(*area);
    return nullptr;
  }
  area->SetPosition(position);
  handler->aoeInfo = std::move(info);
  entity->factionsType = owner->factionsType;
  const EntityStats& from = owner->groupStats.entityStats;
  EntityStats& into = entity->groupStats.baseStats;
  into.attack = from.attack;
  into.criticalRate = from.criticalRate;
  into.criticalDamage = from.criticalDamage;
  handler->Initialize(isDeath);
  return area;
}

}  // namespace game
