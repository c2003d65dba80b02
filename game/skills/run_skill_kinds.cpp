/*
 * Gives each run skill kind its two halves: Bind names the settings read from data, and Act
 * carries out the effect for the targets handed to it. Effects on statue points, rewards, quest
 * text, sound and messages go through CurrentRunServices, where a test can record them; the saved
 * profile, item drops, buffs and skill stacks are reached directly. AddRunSkillKinds ties the
 * kinds to their data names for one World, after the enums that their settings use.
 */
#include "game/skills/run_skill_kinds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/expr/numeric_cast.h"
#include "engine/net/network_view.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/placeholder_manager.h"
#include "game/combat/placeholder_type.h"
#include "game/core/archive_manager.h"
#include "game/core/network_manager.h"
#include "game/run/pick_item_hander.h"
#include "game/skills/run_services.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/skill_model_handler.h"

namespace game {

namespace {

// Replaces the first "{0}" only: "got {0} of {0}" with 5 becomes "got 5 of {0}". Text without the
// slot comes back unchanged.
std::string Format(std::string text, std::int32_t value) {
  static constexpr std::string_view kSlot = "{0}";
  if (const auto at = text.find(kSlot); at != std::string::npos) text.replace(at, kSlot.size(), std::to_string(value));
  return text;
}

void RegisterRunKindEnums(engine::reflect::Registry& registry) {
  RegisterRunEnums(registry);
  // The lookup keeps a second call on the same registry from adding the enum twice.
  if (!registry.Get<PullBackName>())
    registry.Enum<PullBackName>("PullBackName", {{"OnMissile", PullBackName::OnMissile}}, "game.PullBackName");
}

}  // namespace

void AddDataPointSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("value", &Settings::value); }

void AddDataPointSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets&) {
  ArchiveManager* archive = ArchiveManager::instance();
  ArchiveData* profile = archive ? archive->GetArchiveData() : nullptr;
  // Without a profile the clip ends here, so the player sees no pickup line for points that were
  // never stored.
  if (!profile) {
    engine::LogWarning("[Skill] AddDataPoint: no saved profile to pay {} points", s.value);
    return;
  }
  // The sum is formed in double, which holds it exactly where 32 bits would overflow: 2147483647 +
  // 1 reaches the conversion as 2147483648.
  profile->point = engine::expr::TruncateToInt32(double(profile->point) + s.value);
  archive->SaveArchiveData();
  CurrentRunServices().SendMessages(Format(kMessage, s.value), false);
}

void AddDataStatisticsSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("id", &Settings::id); }

void AddDataStatisticsSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets&) {
  if (ArchiveManager* archive = ArchiveManager::instance()) archive->AddStatistics(s.id);
}

void CreateItemSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("itemRarity", &Settings::itemRarity).Field("offset", &Settings::offset);
}

void CreateItemSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  // The drop points are gathered before the master check, so both branches work from the same
  // list. Targets that no longer exist are left out, and the offset moves x and y only, keeping
  // the target's z.
  std::vector<engine::Vec3> points;
  for (const auto& t : targets)
    if (const engine::GameObject* target = t.Get()) points.push_back(target->Position() + engine::Vec3{s.offset.x, s.offset.y, 0});
  // Also spares the network a request that carries no positions.
  if (points.empty()) return;
  // The draws come from the shared stream, which stays in step only while one client draws.
  if (NetworkManager::IsMasterClient()) {
    for (const engine::Vec3& at : points) PickItemHander::CreateItem(s.itemRarity, at);
    return;
  }
  // Any other client sends the rarity and all the points in one call instead of drawing itself. If
  // it has no view of its own, the request is dropped.
  if (engine::net::NetworkView* mine = NetworkManager::GetMineView())
    mine->RPC("SyncRequestCreateItem", engine::net::CallTarget::Others, static_cast<std::int32_t>(s.itemRarity), points);
}

void EditStatuePointSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("statuePointType", &Settings::statuePointType).Field("value", &Settings::value);
}

void EditStatuePointSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets&) {
  CurrentRunServices().EditStatuePoint(s.statuePointType, s.value);
}

void StatueAddValueSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("value", &Settings::value).Field("audioClip", &Settings::audioClip);
}

void StatueAddValueSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets&) {
  RunServices& run = CurrentRunServices();
  run.EditStatuePoint(StatuePointType::Add, s.value);
  // Looked at after the edit, so points that were added at once already count. With kDoorPoints at
  // 3, a curStatue of 2 returns here and 3 goes on. Nothing remembers that the limit was reached:
  // every later call that finds 3 or more sets the quest and plays the sound again.
  const CoeffManager* state = CoeffManager::instance();
  if (!state || state->curStatue < kDoorPoints) return;
  run.ChangeQuest(kDoorQuest);
  if (const engine::GameObject* caster = context.creator.Get()) run.CreateAudio(caster->Position(), s.audioClip);
}

void GiveExpOrGoldSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("isKillTarget", &Settings::isKillTarget).Field("giveType", &Settings::giveType).Field("value", &Settings::value);
}

void GiveExpOrGoldSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  const engine::GameObject* creator = context.creator.Get();
  if (!creator) return;
  // A copy, because isKillTarget replaces the list rather than adding to it. If the caster has no
  // Entity or the recorded object is gone, the list stays empty and nobody is paid.
  SkillTargets receivers = targets;
  if (s.isKillTarget) {
    const auto* entity = creator->TryGet<Entity>();
    receivers.clear();
    if (entity && entity->entityThreat.lastDamageTarget.Get()) receivers.push_back(entity->entityThreat.lastDamageTarget);
  }
  // The default of -1 therefore asks for a computed reward, as does 0; from 1 up, the value itself
  // is the amount. It is passed on in both cases, next to the flag that tells which applies.
  const bool computeHere = s.value <= 0;
  RunServices& run = CurrentRunServices();
  for (const auto& t : receivers) {
    engine::GameObject* target = t.Get();
    if (!target) continue;
    // The flags are tested one by one, experience first. A giveType of 6 holds bits 2 and 4 and
    // makes two calls per receiver; 4 makes the gold call alone, and 0 makes none.
    for (const GiveType type : {GiveType::Exp, GiveType::Gold})
      if (s.giveType & static_cast<std::int32_t>(type)) run.GiveExpOrGold(*creator, *target, type, computeHere, float(s.value));
  }
}

void OnBuffPullBackSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("pullBackName", &Settings::pullBackName);
}

// The settings are not read, since the enum offers a single hook. Targets that are gone or carry
// no BuffHandler are passed over.
void OnBuffPullBackSkill::Act(const Settings&, TimeLineModel&, const SkillTargets& targets) {
  for (const auto& t : targets)
    if (engine::GameObject* target = t.Get())
      if (auto* buffs = target->TryGet<BuffHandler>()) buffs->RunHook(BuffHook::OnMissile, nullptr);
}

void SetSkillStackSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("skillID", &Settings::skillID).Field("value", &Settings::value);
}

int SetSkillStackSkill::StackOf(float value, int maxStack) {
  // Must come before the conversion, because a NaN has no whole part to clamp.
  if (std::isnan(value)) return 0;
  // The inner max keeps the upper bound from falling below 0, as std::clamp is undefined when its
  // bounds are reversed. With maxStack 5, 3.9 gives 3, 7.2 gives 5 and -2.5 gives 0; with maxStack
  // -1 every value gives 0.
  return std::clamp(engine::expr::TruncateToInt32(value), 0, std::max(maxStack, 0));
}

void SetSkillStackSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  // Null when the clip's context carries no buff; otherwise it points into the context, which
  // outlives the loop.
  const BuffInfo* buff = context.buffInfo ? &*context.buffInfo : nullptr;
  for (const auto& t : targets) {
    engine::GameObject* target = t.Get();
    auto* handler = target ? target->TryGet<SkillModelHandler>() : nullptr;
    SkillModelInfo* record = handler ? handler->FindSkillModel(s.skillID) : nullptr;
    if (!record) continue;
    // Built anew for each target, so one expression can give different stacks depending on the
    // target's entity. An expression that yields no value leaves the current stack as it was.
    const PlaceholderType at(target->TryGet<Entity>(), buff);
    if (const auto v = PlaceholderManager::Expression(s.value, &at)) record->curStack = StackOf(*v, record->maxStack);
  }
}

// The string given to Add is the name the kind is registered under, apart from the C++ type's
// name, so renaming a struct leaves it alone. The idFields entries state which id registry a
// string setting belongs to, sound or skill here.
void AddRunSkillKinds(engine::World& world) {
  RegisterRunKindEnums(world.registry());
  PickItemHander::Register(world);
  SkillKinds& kinds = SkillKinds::Of(world);
  kinds.Add<AddDataPointSkill>("AddDataPoint");
  kinds.Add<AddDataStatisticsSkill>("AddDataStatistics");
  kinds.Add<CreateItemSkill>("CreateItem");
  kinds.Add<EditStatuePointSkill>("EditStatuePointSkill", {.stemAliases = {"EditStatuePoint"}});
  kinds.Add<StatueAddValueSkill>(
      "StatueAddValue", {.idFields = {IdField("audioClip", SkillIdRegistry::Sound, &StatueAddValueSkill::Settings::audioClip)}});
  kinds.Add<GiveExpOrGoldSkill>("GiveExpOrGold");
  kinds.Add<OnBuffPullBackSkill>("OnBuffPullBack", {.stemAliases = {"OnOnBuffPullBackPullBackSkillModule"}});
  kinds.Add<SetSkillStackSkill>("SetSkillStack", {.idFields = {IdField("skillID", SkillIdRegistry::Skill, &SetSkillStackSkill::Settings::skillID)}});
}

}  // namespace game
