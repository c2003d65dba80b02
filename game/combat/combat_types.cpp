/*
 * Tells the reflection registry about the combat enums, records and components, and the network
 * service which components have remote calls. The two are separate steps because they fill
 * different objects. Type registration runs once per registry, guarded by a check for one type
 * that it adds itself. Within it, value types come before the components that hold them, and data
 * types before their handlers.
 */
#include "game/combat/combat_types.h"

#include "engine/net/network_service.h"
#include "engine/reflect/registry.h"
#include "game/combat/buff_data.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"
#include "game/combat/bullet_data.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/combat_status.h"
#include "game/combat/effect_manager.h"
#include "game/combat/elite_info.h"
#include "game/combat/entity.h"
#include "game/combat/entity_level.h"
#include "game/combat/factions_type.h"
#include "game/combat/group_stats.h"
#include "game/combat/item_data.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/ui/entity_ui_handler.h"
#include "game/combat/modified_stats_data.h"
#include "game/combat/modified_stats_handler.h"
#include "game/combat/platform.h"
#include "game/combat/player_animation.h"
#include "game/combat/player_rotate_gun.h"
#include "game/combat/player_input.h"
#include "game/combat/player_move_controller.h"
#include "game/combat/player_move_so.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/summon_handler.h"
#include "game/combat/summons_manager.h"

namespace game {

void RegisterCombatTypes(engine::reflect::Registry& registry) {
  // EntityStats stands for the whole set, so a second call, such as the one made when the combat
  // commands are registered, returns here and registers nothing twice. The same test means that a
  // registry given EntityStats by other code beforehand would get none of the types below.
  if (registry.Get<EntityStats>()) return;
  RegisterEntityStats(registry);
  RegisterEffectTypes(registry);
  // CurrentStats comes before GroupStats, which has it as a field, just as EntityStats was
  // registered above.
  registry.Record<CurrentStats>("CurrentStats", "game.CurrentStats")
      .Field("hp", &CurrentStats::hp)
      .Field("shield", &CurrentStats::shield)
      .Field("tempHp", &CurrentStats::tempHp)
      .Field("ammo", &CurrentStats::ammo)
      .Field("money", &CurrentStats::money);
  // The modifier maps are filled at run time only, so templates author the other layers.
  registry.Record<GroupStats>("GroupStats", "game.GroupStats")
      .Field("currentStats", &GroupStats::currentStats)
      .Field("entityStats", &GroupStats::entityStats)
      .Field("totalStats", &GroupStats::totalStats)
      .Field("baseStats", &GroupStats::baseStats)
      .Field("levelStats", &GroupStats::levelStats);
  // The strings are the registered names of the values. A new enumerator needs its own pair here
  // to be known by name.
  registry.Enum<LevelType>("LevelType", {{"Level", LevelType::Level}, {"World", LevelType::World}}, "game.LevelType");
  registry.Record<EntityLevel>("EntityLevel", "game.EntityLevel")
      .Field("levelType", &EntityLevel::levelType)
      .Field("level", &EntityLevel::level)
      .Field("exp", &EntityLevel::exp)
      .Field("nextExp", &EntityLevel::nextExp);
  registry.Enum<FactionsType>("FactionsType", {{"Friendly", FactionsType::Friendly}, {"Hostile", FactionsType::Hostile}},
                              "game.FactionsType");
  registry.Enum<CombatStatus>("CombatStatus",
                              {{"CombatTrue", CombatStatus::CombatTrue}, {"CombatFalse", CombatStatus::CombatFalse}},
                              "game.CombatStatus");
  registry.Record<EliteInfo>("EliteInfo", "game.EliteInfo")
      .Field("itemID", &EliteInfo::itemID)
      .Field("costMultiple", &EliteInfo::costMultiple);
  // Entity brings together types registered above: its faction, its stats and its level. From here
  // on the components are mixed in with the data types they work on.
  registry.Component<Entity>("Entity", "game.Entity")
      .Field("entityName", &Entity::entityName)
      .Field("factionsType", &Entity::factionsType)
      .Field("groupStats", &Entity::groupStats)
      .Field("entityLevel", &Entity::entityLevel)
      .Field("beHitAudio", &Entity::beHitAudio)
      .Field("reloadAmmoAudio", &Entity::reloadAmmoAudio);
  // This component comes from the UI folder but is registered with the combat types, so code that
  // needs it has to go through this function as well.
  registry.Component<EntityUIHandler>("EntityUIHandler", "game.EntityUIHandler").Field("showTimer", &EntityUIHandler::showTimer);
  // These types list their own fields in a static Register, so a new field of theirs is added
  // there and not here.
  ModifiedStats::Register(registry);
  ModifiedStatsData::Register(registry);
  BuffData::Register(registry);
  registry.Component<BuffHandler>("BuffHandler", "game.BuffHandler")
      .Field("spawnBuffList", &BuffHandler::spawnBuffList)
      .Field("updateTick", &BuffHandler::updateTick);
  // With no Field calls, the registry knows this component by name but none of its members. The
  // same goes for the other bare entries below, so a member that is to be authored needs a Field
  // line added.
  registry.Component<ModifiedStatsHandler>("ModifiedStatsHandler", "game.ModifiedStatsHandler");
  registry.Component<BuffManager>("BuffManager", "game.BuffManager");
  registry.Component<EntityStatsManager>("EntityStatsManager", "game.EntityStatsManager");
  ItemData::Register(registry);
  registry.Component<ItemHandler>("ItemHandler", "game.ItemHandler").Field("spawnItemList", &ItemHandler::spawnItemList);
  registry.Component<ItemManager>("ItemManager", "game.ItemManager").Field("unlookAudio", &ItemManager::unlookAudio);
  registry.Component<SummonHandler>("SummonHandler", "game.SummonHandler")
      .Field("inheritHp", &SummonHandler::inheritHp)
      .Field("inheritAttack", &SummonHandler::inheritAttack)
      .Field("maxAmount", &SummonHandler::maxAmount)
      .Field("isInheritLevel", &SummonHandler::isInheritLevel)
      .Field("isInheritItem", &SummonHandler::isInheritItem);
  registry.Component<SummonsManager>("SummonsManager", "game.SummonsManager");
  PlayerMoveSO::Register(registry);
  registry.Component<PlayerInput>("PlayerInput", "game.PlayerInput");
  // The field names repeat the members letter for letter, including the capital in `Stats` and the
  // leading underscores. They are separate strings, so renaming a member does not rename its
  // field, and changing a string changes the name that authored data has to use.
  registry.Component<PlayerMoveController>("PlayerMoveController", "game.PlayerMoveController")
      .Field("Stats", &PlayerMoveController::Stats)
      .Field("_groundCheckPoint", &PlayerMoveController::_groundCheckPoint)
      .Field("_groundCheckSize", &PlayerMoveController::_groundCheckSize)
      .Field("_slopeDistance", &PlayerMoveController::_slopeDistance);
  registry.Component<Platform>("Platform", "game.Platform").Field("fallTimer", &Platform::fallTimer);
  registry.Component<PlayerRotateGun>("PlayerRotateGun", "game.PlayerRotateGun")
      .Field("offsetMouse", &PlayerRotateGun::offsetMouse)
      .Field("offsetGamepad", &PlayerRotateGun::offsetGamepad)
      .Field("offsetFilp", &PlayerRotateGun::offsetFilp)
      .Field("path", &PlayerRotateGun::path)
      .Field("frontSightSpeed", &PlayerRotateGun::frontSightSpeed)
      .Field("lerpGun", &PlayerRotateGun::lerpGun)
      .Field("reloadAmmoTimer", &PlayerRotateGun::reloadAmmoTimer);
  registry.Component<PlayerAnimation>("PlayerAnimation", "game.PlayerAnimation")
      .Field("playerController", &PlayerAnimation::playerController);
  BulletData::Register(registry);
  // `friendlyAnimator` and `hostileAnimator` are two separate fields, so each faction's animator
  // is authored on its own.
  registry.Component<BulletHandler>("BulletHandler", "game.BulletHandler")
      .Field("friendlyAnimator", &BulletHandler::friendlyAnimator)
      .Field("hostileAnimator", &BulletHandler::hostileAnimator)
      .Field("updateTimer", &BulletHandler::updateTimer);
  registry.Component<BulletManager>("BulletManager", "game.BulletManager");
}

}  // namespace game

namespace game {

// Unlike RegisterCombatTypes this has no guard, so each call hands all the types to the service
// again. The types named here are components that are also registered above; the manager
// components are not among them. A further component with remote calls needs its own line here,
// since registering it as a type does not reach the service.
void RegisterCombatRemoteCalls(engine::net::NetworkService& service) {
  service.RegisterRemoteCalls<Entity>();
  service.RegisterRemoteCalls<BuffHandler>();
  service.RegisterRemoteCalls<ModifiedStatsHandler>();
  service.RegisterRemoteCalls<ItemHandler>();
  service.RegisterRemoteCalls<SummonHandler>();
  service.RegisterRemoteCalls<BulletHandler>();
}

}  // namespace game
