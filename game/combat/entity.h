#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/combat/combat_status.h"
#include "game/combat/entity_level.h"
#include "game/combat/entity_state_sync.h"
#include "game/combat/entity_threat.h"
#include "game/combat/factions_type.h"
#include "game/combat/group_stats.h"
#include "game/combat/summon_info.h"
#include "game/core/entity_link.h"
#include "game/run/coeff_manager.h"

namespace engine {
class GameObject;
}
namespace engine::net {
struct RemoteCallInfo;
template <class T>
class RemoteCallTable;
}  // namespace engine::net

namespace game {

struct ObjectShow;

struct DamageInfo;

/// The component of every fighting object, bullet and area effect: stat layers, level, threat,
/// faction and timers. On the client that owns it, it recomputes, clamps and regenerates every
/// physics step (0.02 s; the per-step amounts assume 50 steps a second) and applies the hits that
/// the damage manager hands it.
///
/// With a network view the view's owner runs it and sends its state to the others every 0.5 s;
/// without one (a local object) this client runs it.
class Entity : public engine::Component, public EntityLink {
 public:
  /// The receivers on the entity's own view: "SyncUpdateEntityStats", "SyncRequestEntityStats", "SyncShowEntity",
  /// "SyncSubmitDamage", "SyncSubmitDamageAction", "SyncSubmitRecovery", "SyncGiveExpOrGold",
  /// and on a player's character "SyncSendMessages", "SyncDeathMenu", "SyncEnemyItems", the relays
  /// "SyncLoadScene", "SyncRandomSeed" and "SyncPlayTransition", "SyncClearPool", and the run's
  /// "SyncCoeff", "SyncEditStatuePoint", "SyncUpdateDeathInfo" and "SyncRequestCreateItem".
  static void RemoteCalls(engine::net::RemoteCallTable<Entity>& calls);

  /// Seconds out of combat after which `combatStatus` turns `CombatFalse`.
  static constexpr float kCombatTime = 3.0f;
  /// Seconds without damage before the shield regenerates, before `shieldTimer` is added.
  static constexpr float kShieldDelay = 5.0f;

  float updateTimer = 0;      ///< countdown to the next recomputation
  float syncUpdateTimer = 0;  ///< countdown to the next state sync
  std::string entityName;
  FactionsType factionsType = FactionsType::Friendly;
  EntityThreat entityThreat;
  GroupStats groupStats;
  EntityLevel entityLevel;
  CombatStatus combatStatus = CombatStatus::CombatTrue;
  float combatTimer = 0;  ///< seconds since the entity last dealt or took a hit
  float beHurtTimer = 0;  ///< seconds since it last took damage
  /// Name of the effect clip played at the entity when it is hit; empty or unknown plays nothing.
  std::string beHitAudio;
  /// Name of the effect clip played at a player character when it starts a reload; empty for none.
  std::string reloadAmmoAudio;
  /// This entity's live summons by summon name (the summons' `entityName`); emptied by `Initialize`.
  std::map<std::string, SummonInfo> summonDictionary;

  void OnEnable() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;

  /// Sets `factionsType` and files the entity under it for the target searches at once (a
  /// direct write to the field is seen by them from the next fixed step or frame).
  void SetFactionsType(FactionsType faction);

  /// (Re)initializes the entity at a spawn position: threat emptied, buffs reset through the buff
  /// component, modifier maps cleared, stats recomputed, level checked, and hp, shield and ammo
  /// set from the base block (so a new enemy starts from its level-1 health).
  void Initialize(engine::Vec3 position);
  /// Spawners: the level before `Initialize` (1 at least, the cap at most).
  void SetEntityLevel(int level) override;
  /// Spawners: `Initialize` where the object stands.
  void InitializeEntity() override;
  /// Parks the entity: hidden on the others, back in the network pool here until a spawner
  /// takes it again; a summon leaves its creator's list.
  void PushEntity();
  /// Sends the state to the others ("SyncUpdateEntityStats", with the frame's others while this
  /// client has a character; see EntityStatsBatch): the name when it changed, the
  /// changed stats and buffs (all of them when a copy may lack them; see EntityStateSync).
  void StatsSyncUpdate();
  /// Receiver of the state sync on the copies: applied only when the sender controls the view.
  /// A null name keeps the copy's.
  void SyncUpdateEntityStats(const engine::net::RemoteCallInfo& info, engine::net::Value name,
                             engine::net::ValueMap stats, engine::net::ValueMap buffs);
  /// Receiver, on the sender's character, of a frame's state messages for the sender's entities
  /// (packed by EntityStatsBatch): each goes to its entity as "SyncUpdateEntityStats", checked
  /// against that entity's view. A list that does not unpack drops them all with one log line.
  void SyncUpdateEntitiesStats(const engine::net::RemoteCallInfo& info, engine::net::ValueArray packed);
  /// Receiver, on the owner, of a copy's request for a full state: the next state message is
  /// full. Any member may ask; it costs at most one full message per sync interval.
  void SyncRequestEntityStats(const engine::net::RemoteCallInfo& info);
  /// Receiver of a hit sent to the target's owner on the target's view: the target is this
  /// entity and the creator is looked up by its identity on its own, so a hit whose shooter is
  /// gone (or is its own target) still applies; only what needs the creator is skipped. A hit
  /// whose creator is found here but is not the sender's to attack with is dropped with a log
  /// line, as are malformed records.
  /// `creator` is an entity reference (see EntityRefOf); the hit is a DamageMessage.
  void SyncSubmitDamage(const engine::net::RemoteCallInfo& info, engine::net::Value creator,
                        engine::net::ValueArray numbers, std::int32_t flags, std::string color);
  /// Receiver, on the attacker's owner, of one of the attacker's hooks (`BuffHook` OnHit,
  /// OnBeHurt, OnKill, OnBeKill or OnCrit as a number; any other runs nothing). The client that
  /// applied the hit sends it, so a target found here that is not the sender's drops it with a
  /// log line. `target` is an entity reference; the hit is a DamageMessage.
  void SyncSubmitDamageAction(const engine::net::RemoteCallInfo& info, engine::net::Value target, std::int32_t hook,
                              engine::net::ValueArray numbers, std::int32_t flags, std::string color);
  /// Receiver of a frame's hooks for this attacker, packed by DamageActionBatch: each is taken
  /// as "SyncSubmitDamageAction" takes it, in order. A list that does not unpack drops them all
  /// with one log line.
  void SyncSubmitDamageActions(const engine::net::RemoteCallInfo& info, engine::net::ValueArray packed);
  /// Receiver of a heal sent to the target's owner on the target's view: the target is this
  /// entity and the healer is looked up by its identity on its own, so a self-heal finds both.
  /// Dropped with a log line when the healer is unknown or not the sender's to heal with, or
  /// the map is malformed.
  void SyncSubmitRecovery(const engine::net::RemoteCallInfo& info, std::string creatorId, std::string targetId,
                          engine::net::ValueMap recovery, bool hasRecoveryInfo);
  /// Receiver of a kill reward on the receiver's view; acts on the receiver's owner. The flag
  /// says whether to compute the full reward from the killed entity or give `value` as it is.
  /// Only the owner of the killed or giving entity may pay (the master for a room object).
  /// `killed` is an entity reference (see EntityRefOf); the receiver is the call's view.
  void SyncGiveExpOrGold(const engine::net::RemoteCallInfo& info, engine::net::Value killed, std::int32_t giveType,
                         bool computeFromKilled, float value);
  /// Receiver of a message-bar line sent on the sender's character: queued on this client's bar.
  void SyncSendMessages(const engine::net::RemoteCallInfo& info, std::string message);
  /// Receiver of the end of the run, sent on the sender's character: the score screen opens.
  void SyncDeathMenu(const engine::net::RemoteCallInfo& info);
  /// Receiver of the master's scene change on the sender's character: handed to
  /// `SceneLoadManager.SyncLoadScene`, which checks that the sender is the master.
  void SyncLoadScene(const engine::net::RemoteCallInfo& info, std::string uuid, std::string sceneID);
  /// Receiver of the master's enemy item table on the sender's character: handed to
  /// `ItemManager.SyncEnemyItems`, which checks that the sender is the master.
  void SyncEnemyItems(const engine::net::RemoteCallInfo& info, engine::net::ValueMap items);
  /// Receiver of the master's new seed on the sender's character: the shared stream is rebuilt
  /// from it without relay. Dropped with a log line from any other sender, and for a seed of 0
  /// or less, which would make this client draw a stream of its own.
  void SyncRandomSeed(const engine::net::RemoteCallInfo& info, std::string uuid, std::int32_t seed);
  /// Receiver of the master's return to the hub on the sender's character: the copy is shown
  /// and the transition screen's arrow wipe-in plays. Only from the master.
  void SyncPlayTransition(const engine::net::RemoteCallInfo& info, std::string text);
  /// Receiver of a pool clearing: this client empties its own pools. Only from the master.
  void SyncClearPool(const engine::net::RemoteCallInfo& info);
  /// Receiver of the master's level or boss-fight start on the sender's character: the camera
  /// follows the local player at size 9 within 0.5 s and looks ahead toward the aim. Only from
  /// the master.
  void SyncSetCameraTrace(const engine::net::RemoteCallInfo& info);
  /// Receiver of the master's new quest on the sender's character: the HUD's quest text with
  /// its fade, not relayed again. Only from the master; the text is bounded.
  void SyncChangeQuest(const engine::net::RemoteCallInfo& info, std::string quest);
  /// Receiver of the master's quest set at once, likewise.
  void SyncSetQuest(const engine::net::RemoteCallInfo& info, std::string quest);
  /// Receiver of the boss bar's entity, from a sender that controls the view: the HUD's boss
  /// bar follows the entity of that identity; an unknown one changes nothing.
  void SyncBossBar(const engine::net::RemoteCallInfo& info, std::string targetId);
  /// Receiver of the master's stage count after a boss kill: the run's `StagesCompleted`, the
  /// whole part of the value. Only from the master, and only a finite value of at least 1.
  void SyncStageFactor(const engine::net::RemoteCallInfo& info, float stagesCompleted);
  /// Receiver of the master's run state every 3 s (`CoeffManager::ApplyCoeff`): keys not taken
  /// are logged in one line. Only from the master.
  void SyncCoeff(const engine::net::RemoteCallInfo& info, engine::net::ValueMap coeff);
  /// Receiver of the statue points and gate flags after an edit: overwrites the run's three
  /// fields, and sends nothing on. Only from the master.
  void SyncEditStatuePoint(const engine::net::RemoteCallInfo& info, std::int32_t curStatue, bool isDoorOpen,
                           bool isBossKill);
  /// Receiver of the master's run sheet from its score screen: stored row by row as it is, then
  /// the score screen is refreshed. Only from the master; an entry naming no row or holding a
  /// long or non-text value drops the sheet with a log line.
  void SyncUpdateDeathInfo(const engine::net::RemoteCallInfo& info, engine::net::ValueMap sheet);
  /// Receiver, on the master, of another client's item drop (rarity, drop points) sent on the
  /// sender's character: the master draws and makes the pickups. A rarity out of range, no or
  /// more than eight points, or a point not finite drops the request with a log line.
  void SyncRequestCreateItem(const engine::net::RemoteCallInfo& info, std::int32_t rarity, std::vector<engine::Vec3> points);
  /// Receiver of an off-screen marker for an object, from a sender that controls the view: the
  /// colour must be four finite floats and the position finite.
  void SyncAddTrack(const engine::net::RemoteCallInfo& info, std::string id, engine::Vec3 position,
                    std::vector<float> color, std::string icon, std::string name);
  /// Receiver of a marker's removal, from a sender that controls the view: every marker of
  /// that name, or by the object's identity for an empty name.
  void SyncRemoveTrack(const engine::net::RemoteCallInfo& info, std::string id, std::string name);
  /// Receiver, on the entity's owner, of a skill's push of this entity made on another client:
  /// one impulse on its body. The identity must be this entity's and the impulse finite.
  void SyncSkillPush(std::string id, engine::Vec2 impulse);
  /// Receiver, on the entity's owner, of a skill's teleport of this entity made on another
  /// client: its place becomes (x, y, 0). The identity must be this entity's and x, y finite.
  void SyncSkillTeleport(std::string id, float x, float y);
  /// Receiver, on the master, of a guest's enemy spawn on the guest's character: `count` of
  /// entry `index` of the stage's kinds, once the director has checked the bounds.
  void SyncRequestSpawnEntity(const engine::net::RemoteCallInfo& info, std::int32_t index, std::int32_t count);
  /// Receiver, on the master, of a guest's enemy wave of `credits` on the guest's character.
  void SyncRequestEnemyDirector(const engine::net::RemoteCallInfo& info, std::int32_t credits);
  /// Receiver of the master's finished level on the master's character: this client builds its
  /// own. Only from the master, and never passed on.
  void SyncRandomRoomGenRoom(const engine::net::RemoteCallInfo& info);
  /// Receiver, on the master, of a client's built level on that client's character: each
  /// client counts once per level, and the arrival check runs as a routine of this entity.
  void SyncRandomRoomLoadComplete(const engine::net::RemoteCallInfo& info);
  /// Receivers of a gate used by the sender's player, on the sender's character: the object
  /// with that identity is looked up (and logged) and only its owner acts. A door opens once
  /// per stage ("大门启动"), a teleporter starts once the boss is dead ("传送启动"), a statue
  /// takes its activation buff once ("激活雕像"). Only from a sender that controls the view.
  void SyncOpenBossDoor(const engine::net::RemoteCallInfo& info, std::string id);
  void SyncOpenTeleporter(const engine::net::RemoteCallInfo& info, std::string id);
  void SyncOpenStatue(const engine::net::RemoteCallInfo& info, std::string id);
  /// The buff an activated statue holds.
  static constexpr const char* kStatueBuff = "雕像_通用效果";
  /// The object of the entity with that identity, inactive ones included; null for none or "".
  static engine::Handle<engine::GameObject> FindEntityObject(const std::string& id);
  /// The owner's entity shows and hides of a frame (see ObjectShowBatch), on the first one's
  /// view. Every named view must be the sender's and an entity; a bad entry drops the whole call
  /// with one log line.
  void SyncShowEntity(const engine::net::RemoteCallInfo& info, std::string shows);
  /// Shows (at its place) or hides this copy as the owner said (one entry of SyncShowEntity).
  void TakeShow(const ObjectShow& show);

  void TotalStatsCheck();
  void EntityStatsCheck();
  /// Experience to levels; runs the buffs' OnLevelUp hooks on a level gained. Capped at 40.
  void LevelCheck();
  /// Orders the threat table, highest first; skipped for player characters.
  void ThreatUpdate();
  /// Clamps and decays the current values (one physics step).
  void CurrentStatsCheck();
  /// One physics step of shield regeneration (half of maxShield a second).
  void OnShieldRecovery();
  /// One physics step of health regeneration (healing a second, times the healing bonus).
  void OnHealingRecovery();
  EntityStats GetLevelStats() const { return groupStats.GetLevelStats(entityLevel.level); }

  /// Whether the object has an Entity of this entity's faction.
  bool IsMyFaction(const engine::GameObject* other) const;
  /// Whether the object has an Entity and an entry in the threat table.
  bool HasExist(const engine::GameObject* other) const;
  void AddThreat(const engine::GameObject* other, float value);
  void TakeThreat(const engine::GameObject* other, float value);
  void OnComBatStatus() { combatTimer = 0; }

  /// Receives a kill reward on its owner. With `computeFromKilled` the full reward is computed
  /// from the killed entity's final `value` through the run state (nothing when it is gone);
  /// otherwise `amount` is truncated and given, and an amount of 0 or less gives nothing.
  /// Experience saturates; money is clamped at the next step.
  void ApplyExpOrGold(const Entity* killed, GiveType type, bool computeFromKilled, float amount);

  /// Whether this entity is a player character (its object has a player-character role).
  bool IsPlayerCharacter() const;
  /// Whether this client runs the entity: the owner of its network view, or any client for an
  /// object without one.
  bool IsMine() const;

  /// Takes a hit: the damage number, the run sheet, threat, then temporary health, shield and
  /// health in that order. The amount is taken as at least 0. True when health reached 0.
  bool OnDamageHandle(DamageInfo& info);
  /// Applies a hit (`isOnDamage`) or confirms a death after the OnBeKill hooks (not
  /// `isOnDamage`); true when the entity dies. See DamageManager for the order around it.
  bool isCanBeKill(DamageInfo& info, bool isOnDamage);

  /// The revive item, and the buff a revival gives.
  static constexpr const char* kReviveItem = "复苏的岚缇湖神秘石";
  static constexpr const char* kReviveBuff = "复苏的岚缇湖神秘石_无敌";

 private:
  // One received hook on this attacker, which is owned here.
  void RunDamageAction(const engine::net::RemoteCallInfo& info, const engine::net::Value& target, std::int32_t hook,
                       const engine::net::ValueArray& numbers, std::int32_t flags, const std::string& color);
  void RunLevelUpHooks();
  void DeathHandling();
  /// A lethal hit on a holder of the revive item: one is used, the revive buff added, and
  /// health set to 0.5 and healed by 0.4 of maxHp at once. False without the item.
  bool Revive();
  void SendShow(bool isShow);

  EntityStateSync stateSync_;
  // The other players a kill pays, gathered before any is paid; kept for its storage.
  std::vector<engine::Handle<engine::GameObject>> payees_;
};

}  // namespace game
