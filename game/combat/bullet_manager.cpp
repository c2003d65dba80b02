#include "game/combat/bullet_manager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/combat/action_module_resolver.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/bullet_info.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/entity.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/record_files.h"
#include "game/combat/shot_record_reading.h"
#include "game/combat/shot_spawn.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

std::string TemplatePath(const BulletData& data) { return std::string(BulletManager::kTemplateFolder) + data.prefab; }

}  // namespace

std::shared_ptr<const BulletData> BulletManager::GetBulletData(std::string_view id) {
  BulletManager* m = instance();
  return m ? FindRecordById(m->BulletDatasList, id) : nullptr;
}

void BulletManager::TrackLive(engine::GameObject& bullet, bool live) {
  BulletManager* m = instance();
  if (!m) return;
  auto& list = m->liveBullets_;
  const auto it = std::find(list.begin(), list.end(), bullet.handle());
  if (live && it == list.end()) list.push_back(bullet.handle());
  if (!live && it != list.end()) {
    *it = list.back();
    list.pop_back();
  }
}

const std::vector<engine::Handle<engine::GameObject>>* BulletManager::LiveBullets() {
  BulletManager* m = instance();
  if (!m) return nullptr;
  auto& list = m->liveBullets_;
  list.erase(std::remove_if(list.begin(), list.end(), [](engine::Handle<engine::GameObject> b) { return !b.Get(); }),
             list.end());
  return &list;
}

void BulletManager::ReadBulletData(const nlohmann::ordered_json& json, BulletData& record,
                                   const engine::reflect::Registry& registry, const ActionModuleResolver& modules,
                                   const engine::Assets& assets, engine::reflect::ReadContext& ctx) {
  const auto* type = registry.Get<BulletData>();
  if (!type) ctx.Fail("BulletData is not registered");
  if (!json.is_object()) ctx.Fail("expected an object of BulletData");
  nlohmann::ordered_json plain = json;
  TakeHookLists<BulletData>(
      plain, record, {{"OnCreate", &BulletData::OnCreate}, {"OnRemove", &BulletData::OnRemove}, {"OnHit", &BulletData::OnHit}},
      modules, ctx);
  if (auto it = plain.find("bulletTween"); it != plain.end()) {
    engine::reflect::ReadContext::Scope scope(ctx, "bulletTween");
    record.bulletTween = BulletTween::Read(*it, registry, ctx);
    plain.erase(it);
  }
  registry.ReadFields(*type, &record, plain, ctx);
  CheckPrefab(record.prefab, kTemplateFolder, assets, ctx);
  {
    engine::reflect::ReadContext::Scope scope(ctx, "bulletTween");
    if (!record.bulletTween) ctx.Fail("a bullet needs a movement strategy");
  }
  {
    engine::reflect::ReadContext::Scope scope(ctx, "damageRatio");
    record.damageRatioExpression = CompiledExpression::Compile(record.damageRatio, ctx);
  }
  engine::reflect::ReadContext::Scope scope(ctx, "duration");
  record.durationExpression = CompiledExpression::Compile(record.duration, ctx);
}

void BulletManager::Start() { LoadShotRecords<BulletData>(world(), kDataKind, "Bullet", BulletDatasList, &ReadBulletData); }

engine::GameObject* BulletManager::CreateBullet(engine::GameObject* creator, std::shared_ptr<const BulletData> bulletData,
                                                engine::Vec3 position, engine::Vec2 direction, engine::GameObject* target,
                                                float accumulation) {
  if (!bulletData) {
    engine::LogWarning("[Bullet] no bullet record: nothing spawned");
    return nullptr;
  }
  const auto shot = TakeShotObject<BulletHandler>(creator, bulletData->id, TemplatePath(*bulletData), "Bullet");
  if (!shot.object) return nullptr;
  BulletInfo info(std::move(bulletData), creator->handle());
  info.bulletMovement.direction = direction;
  info.bulletMovement.curSpeed = info.bulletData->moveSpeed;
  info.bulletMovement.followingTarget = target ? target->handle() : engine::Handle<engine::GameObject>();
  info.bulletMovement.accumulation = accumulation;

  // The last life's hit list lends its storage to this one.
  if (shot.handler->bulletInfo) {
    info.bulletHits = std::move(shot.handler->bulletInfo->bulletHits);
    info.bulletHits.clear();
  }
  engine::GameObject* bullet = shot.object;
  bullet->SetPosition(position);
  shot.handler->bulletInfo = std::move(info);
  shot.entity->factionsType = shot.owner->factionsType;
  if (auto* outline = bullet->TryGet<EffectSpriteOutline>()) {
    outline->outline = false;
    if (const auto* source = creator->TryGet<EffectSpriteOutline>()) {
      outline->color = source->color;
      outline->outline = source->outline;
    }
  }
  shot.handler->Initialize();
  return bullet;
}

}  // namespace game
