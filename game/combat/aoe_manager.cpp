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
#include "game/combat/bullet_manager.h"
#include "game/combat/entity.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/record_files.h"
#include "game/combat/shot_record_reading.h"
#include "game/combat/shot_spawn.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

constexpr const char* kEntityTag = "Entity";

}  // namespace

std::shared_ptr<const AoeData> AoeManager::GetAoeData(std::string_view id) {
  AoeManager* m = instance();
  return m ? FindRecordById(m->AoeDatasList, id) : nullptr;
}

const std::vector<AoeManager::BulletSpot>* AoeManager::OwnedBulletsThisStep() {
  AoeManager* m = instance();
  if (!m) return nullptr;
  const engine::Time& time = m->world().time();
  if (time.frameCount == m->spotsFrame_ && time.fixedTime == m->spotsTime_) return &m->bulletSpots_;
  m->spotsFrame_ = time.frameCount;
  m->spotsTime_ = time.fixedTime;
  m->bulletSpots_.clear();
  if (const auto* live = BulletManager::LiveBullets())
    for (const auto bullet : *live) {
      const engine::GameObject* o = bullet.Get();
      if (o->isDestroyPending() || !o->activeInHierarchy() || o->tag() != kEntityTag) continue;
      const engine::Vec3 p = o->Position();
      m->bulletSpots_.push_back({bullet, {p.x, p.y}});
    }
  return &m->bulletSpots_;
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

void AoeManager::Start() { LoadShotRecords<AoeData>(world(), kDataKind, "Aoe", AoeDatasList, &ReadAoeData); }

engine::GameObject* AoeManager::CreateAoe(engine::GameObject* creator, std::shared_ptr<const AoeData> aoeData,
                                          engine::Vec3 position, engine::Vec2 direction, bool isDeath) {
  if (!aoeData) {
    engine::LogWarning("[Aoe] no area record: nothing spawned");
    return nullptr;
  }
  const auto shot =
      TakeShotObject<AoeHandler>(creator, aoeData->id, std::string(kTemplateFolder) + aoeData->prefab, "Aoe");
  if (!shot.object) return nullptr;
  AoeInfo info(std::move(aoeData), creator->handle());
  info.aoeMovement.direction = direction;
  info.aoeMovement.curSpeed = info.aoeData->moveSpeed;

  shot.object->SetPosition(position);
  shot.handler->aoeInfo = std::move(info);
  shot.entity->factionsType = shot.owner->factionsType;
  const EntityStats& from = shot.owner->groupStats.entityStats;
  EntityStats& into = shot.entity->groupStats.baseStats;
  into.attack = from.attack;
  into.criticalRate = from.criticalRate;
  into.criticalDamage = from.criticalDamage;
  shot.handler->Initialize(isDeath);
  return shot.object;
}

}  // namespace game
