#include "game/combat/bullet_manager.h"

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
#include "game/core/network_manager.h"

namespace game {

namespace {

std::string TemplatePath(const BulletData& data) { return std::string(BulletManager::kTemplateFolder) + data.prefab; }

}  // namespace

std::shared_ptr<const BulletData> BulletManager::GetBulletData(std::string_view id) {
  BulletManager* m = instance();
  return m ? FindRecordById(m->BulletDatasList, id) : nullptr;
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

void BulletManager::Start() {
  // The hook lists name modifiers, so their registry loads first.
  if (auto* modifiers = EntityStatsManager::instance()) modifiers->Load();
  const engine::reflect::Registry& registry = world().registry();
  const ActionModuleResolver modules = ActionModuleResolver::Default();
  auto loaded = LoadRecordFiles<BulletData>(
      world(), kDataKind, "Bullet",
      [&](const nlohmann::ordered_json& json, BulletData& record, engine::reflect::ReadContext& ctx) {
        ReadBulletData(json, record, registry, modules, world().assets(), ctx);
      });
  BulletDatasList.insert(BulletDatasList.end(), loaded.begin(), loaded.end());
}

engine::GameObject* BulletManager::CreateBullet(engine::GameObject* creator, std::shared_ptr<const BulletData> bulletData,
                                                engine::Vec3 position, engine::Vec2 direction, engine::GameObject* target,
                                                float accumulation) {
  if (!bulletData) {
    engine::LogWarning("[Bullet] no bullet record: nothing spawned");
    return nullptr;
  }
  const Entity* owner = creator && !creator->isDestroyPending() ? creator->TryGet<Entity>() : nullptr;
  if (!owner || !creator->activeInHierarchy()) {
    engine::LogWarning("[Bullet] {} fired without a creator: nothing spawned", bulletData->id);
    return nullptr;
  }
  engine::World* world = engine::World::Current();
  const std::string path = TemplatePath(*bulletData);
  if (!world || !world->assets().Exists(path + ".json")) {
    engine::LogError("[Bullet] {}: no template {}: nothing spawned", bulletData->id, path);
    return nullptr;
  }
  BulletInfo info(std::move(bulletData), creator->handle());
  info.bulletMovement.direction = direction;
  info.bulletMovement.curSpeed = info.bulletData->moveSpeed;
  info.bulletMovement.followingTarget = target ? target->handle() : engine::Handle<engine::GameObject>();
  info.bulletMovement.accumulation = accumulation;

  engine::GameObject* bullet = NetworkManager::GetNetworkObject(path);
  if (!bullet) return nullptr;
  auto* handler = bullet->TryGet<BulletHandler>();
  auto* entity = bullet->TryGet<Entity>();
  if (!handler || !entity) {
    engine::LogError("[Bullet] {} lacks a BulletHandler or an Entity: not spawned", path);
    NetworkManager::PushObject(*bullet);
    return nullptr;
  }
  bullet->SetPosition(position);
  handler->bulletInfo = std::move(info);
  entity->factionsType = owner->factionsType;
  if (auto* outline = bullet->TryGet<EffectSpriteOutline>()) {
    outline->outline = false;
    if (const auto* source = creator->TryGet<EffectSpriteOutline>()) {
      outline->color = source->color;
      outline->outline = source->outline;
    }
  }
  handler->Initialize();
  return bullet;
}

}  // namespace game
