/*
 * Turns an effect type into an animation-state name, sends it out through NetworkManager, and
 * plays received names on pooled objects. The two halves meet in BroadcastSinks: CreateEffect only
 * sends, and the picture appears when the `showEffect` slot, filled by Start, calls
 * ShowLocalEffect. After a successful Play the object belongs to its EffectAutoDestroy, which
 * returns it to the pool; on failure ShowLocalEffect returns it itself. OnDestroy empties the
 * slots again, so effects are shown between those two calls.
 */
#include "game/combat/effect_manager.h"

#include <array>

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/utf8_cut.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/combat/effect_auto_destroy.h"
#include "game/combat/effect_collapse_handler.h"
#include "game/combat/effect_shock_wave_handler.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/network_manager.h"

namespace game {

namespace {

struct EffectName {
  EffectType type;
  std::string_view state;
};
// The one source of state names: FindEffect searches it, and Start hands its states to the sinks
// in row order. The enum list in RegisterEffectTypes is kept separately, so a new type needs an
// entry in both. None has no row here, which is why it resolves to an empty name.
constexpr EffectName kEffectNames[] = {
    {EffectType::EntityDeath, "Effect_Entity Death"},
    {EffectType::EntitySpawn, "Effect_Entity Spawn"},
    {EffectType::EntityHit, "Effect_Entity Hit"},
    {EffectType::EntityRun, "Effect_Entity Run"},
    {EffectType::EntityJump, "Effect_Entity Jump"},
    {EffectType::Explosion1, "Effect_Explosion1"},
    {EffectType::Explosion2, "Effect_Explosion2"},
    {EffectType::MirtuGunFire, "Effect_Mirtu Gun Fire"},
    {EffectType::MirtuHitSmall, "Effect_Mirtu Hit Small"},
    {EffectType::MirtuHit, "Effect_Mirtu Hit"},
    {EffectType::MirtuShieldBounce, "Effect_Mirtu Shield"},
    {EffectType::TessalyGunFire, "Effect_Tessaly Gun Fire"},
    {EffectType::TessalyHit, "Effect_Tessaly Hit"},
    {EffectType::TessalyGrenadeExp, "Effect_Tessaly Grenade Exp"},
    {EffectType::TessalyDroneFire, "Effect_Tessaly Drone Fire"},
    {EffectType::UnknownGuardianFFire, "Effect_UnknownGuardianF Fire"},
    {EffectType::EntityChestEffect1, "Effect_Chest Effect1"},
    {EffectType::EntityChestEffect2, "Effect_Chest Effect2"},
};

constexpr std::size_t kMaxLoggedNameBytes = 64;

}  // namespace

void EffectManager::Start() {
  auto& sinks = BroadcastSinks::Of(world());
  // The slot holds a handle rather than `this`, so a call that arrives after the manager is gone
  // does nothing.
  sinks.showEffect = [self = HandleAs<EffectManager>()](const std::string& id, engine::Vec3 p, float angle, bool flip) {
    if (EffectManager* m = self.Get()) m->ShowLocalEffect(id, p, angle, flip);
  };
  std::vector<std::string> states;
  for (const EffectName& e : kEffectNames) states.emplace_back(e.state);
  sinks.effectStates.Assign(states);
  // An entity without an outline component is skipped, so the sender need not know which entities
  // can flash.
  sinks.flashWhite = [](engine::GameObject& entity) {
    if (auto* outline = entity.TryGet<EffectSpriteOutline>()) outline->FlashWhite();
  };
}

void EffectManager::OnDestroy() {
  // Start uses Of, while this lookup may find no sinks, in which case there is nothing to empty.
  if (auto* sinks = world().FindService<BroadcastSinks>()) {
    sinks->showEffect = {};
    sinks->effectStates = {};
    sinks->flashWhite = {};
  }
  BoundManager::OnDestroy();
}

// Plays nothing directly. A type without a row is passed on as an empty name, which
// ShowLocalEffect ignores.
void EffectManager::CreateEffect(engine::Vec3 position, EffectType effectType, float angle, bool isFlip) {
  NetworkManager::SyncCreateEffect(FindEffect(effectType), position, angle, isFlip);
}

const std::string& EffectManager::FindEffect(EffectType effectType) {
  // Made once, as the text the effect event carries: a shot shows one on every hit.
  static const std::array<std::string, std::size(kEffectNames)> kStates = [] {
    std::array<std::string, std::size(kEffectNames)> states;
    for (std::size_t i = 0; i < states.size(); ++i) states[i] = std::string(kEffectNames[i].state);
    return states;
  }();
  static const std::string kNone;
  // `kStates` has the same order as `kEffectNames`, so an index found in one is used in the other:
  // EntityHit is found at index 2 and gives "Effect_Entity Hit". The reference returned is to a
  // static string and stays valid after the call.
  for (std::size_t i = 0; i < kStates.size(); ++i)
    if (kEffectNames[i].type == effectType) return kStates[i];
  return kNone;
}

// Without a manager instance the result is an empty name. Otherwise the reference points into the
// manager, so it must not be kept beyond the manager's life.
const std::string& EffectManager::GetEffectGameobject() {
  static const std::string kNone;
  const EffectManager* m = instance();
  return m ? m->effectGameobject : kNone;
}

void EffectManager::ShowLocalEffect(const std::string& stateName, engine::Vec3 position, float angle, bool isFlip) {
  if (stateName.empty()) return;
  engine::GameObject* effect = NetworkManager::GetObject(effectGameobject);
  if (!effect) return;
  effect->SetPosition(position);
  effect->SetRotation(angle);
  // A pooled object keeps the transform of its last use, so the scale is written for unflipped
  // effects too; otherwise an earlier mirroring would carry over.
  effect->transform().localScale = {isFlip ? -1.0f : 1.0f, 1, 1};
  // The animator is taken from EffectAutoDestroy because that component watches the same one for
  // its end. Playing on another animator would leave the return to the pool tied to the wrong
  // animation.
  auto* destroy = effect->TryGet<EffectAutoDestroy>();
  auto* animator = destroy ? destroy->animator.Get() : nullptr;
  // A state this template lacks would leave the object out of its pool for good.
  if (!animator || !animator->Play(stateName)) {
    // Cut on a copy, since `stateName` is const and CutUtf8 shortens its argument in place.
    std::string shown = stateName;
    // The name comes from a peer; a message needs no more of it than this.
    engine::CutUtf8(shown, kMaxLoggedNameBytes);
    engine::LogWarning("[Effect] {} has no state \"{}\"", effectGameobject, shown);
    NetworkManager::PushObject(*effect);
  }
}

void RegisterEffectTypes(engine::reflect::Registry& registry) {
  // One component stands for the whole set, which makes a second call a no-op. Registering
  // EffectSpriteOutline elsewhere beforehand would make this function skip all the others.
  if (registry.Get<EffectSpriteOutline>()) return;
  engine::anim::RegisterAnimTypes(registry);
  registry.Enum<EffectType>("EffectType",
                            {{"None", EffectType::None},
                             {"EntityDeath", EffectType::EntityDeath},
                             {"EntitySpawn", EffectType::EntitySpawn},
                             {"EntityHit", EffectType::EntityHit},
                             {"EntityRun", EffectType::EntityRun},
                             {"EntityJump", EffectType::EntityJump},
                             {"Explosion1", EffectType::Explosion1},
                             {"Explosion2", EffectType::Explosion2},
                             {"MirtuGunFire", EffectType::MirtuGunFire},
                             {"MirtuHitSmall", EffectType::MirtuHitSmall},
                             {"MirtuHit", EffectType::MirtuHit},
                             {"MirtuShieldBounce", EffectType::MirtuShieldBounce},
                             {"TessalyGunFire", EffectType::TessalyGunFire},
                             {"TessalyHit", EffectType::TessalyHit},
                             {"TessalyGrenadeExp", EffectType::TessalyGrenadeExp},
                             {"TessalyDroneFire", EffectType::TessalyDroneFire},
                             {"UnknownGuardianFFire", EffectType::UnknownGuardianFFire},
                             {"EntityChestEffect1", EffectType::EntityChestEffect1},
                             {"EntityChestEffect2", EffectType::EntityChestEffect2}},
                            "game.EffectType");
  registry.Component<EffectManager>("EffectManager", "game.EffectManager")
      .Field("effectGameobject", &EffectManager::effectGameobject);
  registry.Component<EffectAutoDestroy>("EffectAutoDestroy", "game.EffectAutoDestroy");
  registry.Component<EffectSpriteOutline>("EffectSpriteOutline", "game.EffectSpriteOutline")
      .Field("color", &EffectSpriteOutline::color)
      .Field("outline", &EffectSpriteOutline::outline);
  registry.Component<EffectShockWaveHandler>("EffectShockWaveHandler", "game.EffectShockWaveHandler")
      .Field("creator", &EffectShockWaveHandler::creator)
      .Field("size", &EffectShockWaveHandler::size)
      .Field("duration", &EffectShockWaveHandler::duration);
  registry.Component<EffectCollapseHandler>("EffectCollapseHandler", "game.EffectCollapseHandler")
      .Field("collapseStart", &EffectCollapseHandler::collapseStart)
      .Field("collapseRecover", &EffectCollapseHandler::collapseRecover)
      .Field("timeWaiting", &EffectCollapseHandler::timeWaiting)
      .Field("timeRecover", &EffectCollapseHandler::timeRecover)
      .Field("effectCamera", &EffectCollapseHandler::effectCamera);
}

}  // namespace game
