/*
 * Owns the skill records: it registers the types and kinds that skill data can name, loads the
 * record files, and hands out records, targets and a shared hit buffer through static calls. Awake
 * registers, Start loads, and CheckIds later drops the loaded records that name unknown ids, so it
 * belongs after the other registries have loaded. Static calls that need the manager go through
 * instance() and fall back to null, an empty value or a default name when there is none.
 */
#include "game/skills/skill_manager.h"

#include "engine/reflect/registry.h"
#include "engine/timeline/timeline_service.h"
#include <algorithm>

#include "game/combat/action_module_resolver.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/buff_manager.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/particle_manager.h"
#include "game/core/audio_manager.h"
#include "game/combat/record_files.h"
#include "game/core/network_service_access.h"
#include "game/skills/charge_kinds.h"
#include "game/skills/condition_kinds.h"
#include "game/skills/movement_kinds.h"
#include "game/skills/skill_clip_kinds.h"
#include "game/skills/skill_id_check.h"
#include "game/skills/skill_kinds.h"
#include "game/skills/skill_model_handler.h"
#include "game/skills/skill_types.h"
#include "game/skills/new_playable_asset.h"
#include "game/skills/interface_skill_kinds.h"
#include "game/skills/presentation_skill_kinds.h"
#include "game/skills/run_skill_kinds.h"
#include "game/skills/time_line_model.h"
#include "game/skills/world_kinds.h"

namespace game {
namespace {

// Takes the type either as a number, checked here, or in whatever form the registry reads for the
// enum.
SkillModelType ReadSkillModelType(const nlohmann::ordered_json& j, const engine::reflect::Registry& registry,
                                  engine::reflect::ReadContext& ctx) {
  if (j.is_number_integer()) {
    // An unsigned number too large for int64 turns negative here, so the test below refuses it
    // too: 18446744073709551615 becomes -1.
    const auto v = j.get<std::int64_t>();
    // ReloadAmmo is the upper bound, so a member added with a higher number needs this test
    // changed as well. Numbers inside the range are not compared with the members one by one.
    if (v < 0 || v > static_cast<std::int64_t>(SkillModelType::ReloadAmmo))
      ctx.Fail("no member of SkillModelType has the number " + std::to_string(v));
    return static_cast<SkillModelType>(v);
  }
  SkillModelType out = SkillModelType::None;
  registry.Read(typeid(SkillModelType), &out, j, ctx);
  return out;
}

std::shared_ptr<const engine::timeline::TimelineAsset> ReadTimeLine(const nlohmann::ordered_json& j,
                                                                    const engine::reflect::Registry& registry,
                                                                    engine::timeline::TimelineService& timelines,
                                                                    engine::reflect::ReadContext& ctx) {
  // An explicit null leaves the skill without a timeline, and StartSkillTimeLine then starts
  // nothing for it.
  if (j.is_null()) return nullptr;
  if (j.is_object()) return engine::timeline::TimelineAsset::Read(j, ctx.file, timelines.kinds(), registry, ctx.path);
  if (!j.is_string()) ctx.Fail("expected a timeline object or the id of a timeline file");
  const std::string& id = j.get_ref<const std::string&>();
  // The id is relative to the timeline folder: "a/b" loads "TimeLine/a/b".
  auto asset = timelines.Load("TimeLine/" + id);
  if (!asset) ctx.Fail("no timeline 'TimeLine/" + id + "' loads");
  return asset;
}

// Refuses a clip that its kind says lies wrongly on the timeline, naming the clip.
void CheckClipPlacement(const engine::timeline::TimelineAsset& timeline, const SkillKinds& kinds,
                        engine::reflect::ReadContext& ctx) {
  for (std::size_t t = 0; t < timeline.tracks.size(); ++t)
    for (std::size_t c = 0; c < timeline.tracks[t].clips.size(); ++c) {
      const engine::timeline::TimelineClip& clip = timeline.tracks[t].clips[c];
      // Clips whose settings belong to no skill kind, and kinds without a placement check, are
      // passed over.
      const SkillKind* kind = clip.kind ? kinds.FindBySettings(clip.kind->settingsType) : nullptr;
      if (!kind || !kind->checkClip) continue;
      if (auto bad = kind->checkClip(clip.settings.get(), clip.start, clip.duration)) {
        // ReadSkillModelData already has the "timeLine" scope open, so this adds only the track
        // and clip, and only for the failure.
        engine::reflect::ReadContext::Scope scope(ctx, "tracks[" + std::to_string(t) + "].clips[" + std::to_string(c) + "]");
        ctx.Fail(clip.kind->name + ": " + *bad);
      }
    }
}

}  // namespace

// The caller shares ownership, so a record it holds stays valid even if CheckIds later takes it
// off the list.
std::shared_ptr<const SkillModelData> SkillManager::GetSkillModelData(std::string_view id) {
  SkillManager* m = instance();
  return m ? FindRecordById(m->SkillDatasList, id) : nullptr;
}

// Makes the value that stands for a skill id on the network. Follow is given the list on every
// call because Load and CheckIds change it; without a manager the id itself is used as text.
engine::net::Value SkillManager::SkillRef(std::string_view id) {
  SkillManager* m = instance();
  return m ? m->skillNumbers_.Follow(m->SkillDatasList).Ref(id) : engine::net::Value(std::string(id));
}

// The reverse of SkillRef. The result is null when the reference resolves to no id or the list
// holds no record of that id.
std::shared_ptr<const SkillModelData> SkillManager::FindSkillRef(const engine::net::Value& ref) {
  SkillManager* m = instance();
  const std::string* id = m ? m->skillNumbers_.Follow(m->SkillDatasList).Resolve(ref) : nullptr;
  return id ? GetSkillModelData(*id) : nullptr;
}

// Builds a new list on each call; callers that run often can keep one list and use
// FillSkillTarget, as SkillKindBehaviour does.
std::vector<engine::Handle<engine::GameObject>> SkillManager::GetSkillTarget(SkillTargetType type,
                                                                             const TimeLineModel& timeLine) {
  std::vector<engine::Handle<engine::GameObject>> targets;
  FillSkillTarget(type, timeLine, targets);
  return targets;
}

// Replaces the contents of `targets` but keeps its storage, so a list with room enough does not
// allocate. `targets` must not be the time line's own `target` or `trackTarget`, because assign
// may not read from the vector it overwrites.
void SkillManager::FillSkillTarget(SkillTargetType type, const TimeLineModel& timeLine,
                                   std::vector<engine::Handle<engine::GameObject>>& targets) {
  switch (type) {
    // This gives one entry even when the creator's handle no longer resolves, so users of the list
    // still have to test each handle.
    case SkillTargetType::Creator: targets.assign(1, timeLine.creator); return;
    case SkillTargetType::Target: targets.assign(timeLine.target.begin(), timeLine.target.end()); return;
    case SkillTargetType::Track: targets.assign(timeLine.trackTarget.begin(), timeLine.trackTarget.end()); return;
  }
  // A type with no case above gives no targets, rather than those left from the last use.
  targets.clear();
}

// Moves the shared buffer out, so a second query started before ReturnHits gets an empty list of
// its own and leaves the first one's hits alone. The list may still hold hits from its last use,
// as ReturnHits does not clear it.
std::vector<engine::physics::RaycastHit2D> SkillManager::TakeHits() {
  SkillManager* m = instance();
  return m ? std::move(m->hits_) : std::vector<engine::physics::RaycastHit2D>{};
}

// Takes back a buffer from TakeHits. When nested queries return capacities of 16 and 64, the one
// of 64 is kept whichever comes back first.
void SkillManager::ReturnHits(std::vector<engine::physics::RaycastHit2D> hits) {
  // The larger of two buffers is the one worth keeping.
  if (SkillManager* m = instance(); m && hits.capacity() >= m->hits_.capacity()) m->hits_ = std::move(hits);
}

// The view points into the manager's own string, so it must not outlive the manager or a change of
// that name. The same holds for the two getters below.
std::string_view SkillManager::GetMainAnimator() {
  SkillManager* m = instance();
  return m ? std::string_view(m->mainAnimator) : kMainAnimator;
}
std::string_view SkillManager::GetGunAnimator() {
  SkillManager* m = instance();
  return m ? std::string_view(m->gunAnimator) : kGunAnimator;
}
std::string_view SkillManager::GetGunFirePoint() {
  SkillManager* m = instance();
  return m ? std::string_view(m->gunFirePoint) : kGunFirePoint;
}
engine::Handle<engine::GameObject> SkillManager::GetTimeLine() {
  SkillManager* m = instance();
  return m ? m->timeLine : engine::Handle<engine::GameObject>{};
}

// Fills a record from its JSON object. The four fields that need a reader of their own are handled
// first, each under a scope that puts its name in the error path; the registry reads the rest. A
// field that is absent leaves the record's value as it was.
void SkillManager::ReadSkillModelData(const nlohmann::ordered_json& json, SkillModelData& record,
                                      const engine::reflect::Registry& registry,
                                      engine::timeline::TimelineService& timelines, const SkillKinds& kinds,
                                      engine::reflect::ReadContext& ctx) {
  const auto* type = registry.Get<SkillModelData>();
  if (!type) ctx.Fail("SkillModelData is not registered");
  if (!json.is_object()) ctx.Fail("expected an object of SkillModelData");
  // The input is const, so the fields are struck from a copy. Each one is erased once read, or
  // ReadFields would meet it a second time.
  nlohmann::ordered_json plain = json;
  if (auto it = plain.find("skillModelType"); it != plain.end()) {
    engine::reflect::ReadContext::Scope scope(ctx, "skillModelType");
    record.skillModelType = ReadSkillModelType(*it, registry, ctx);
    plain.erase(it);
  }
  if (auto it = plain.find("timeLine"); it != plain.end()) {
    engine::reflect::ReadContext::Scope scope(ctx, "timeLine");
    record.timeLine = ReadTimeLine(*it, registry, timelines, ctx);
    if (record.timeLine) CheckClipPlacement(*record.timeLine, kinds, ctx);
    plain.erase(it);
  }
  if (auto it = plain.find("conditions"); it != plain.end()) {
    engine::reflect::ReadContext::Scope scope(ctx, "conditions");
    record.conditions = kinds.ReadConditions(*it, ctx);
    plain.erase(it);
  }
  if (auto it = plain.find("skills"); it != plain.end()) {
    engine::reflect::ReadContext::Scope scope(ctx, "skills");
    record.skills = kinds.ReadSkills(*it, ctx);
    plain.erase(it);
  }
  // Keys not matched exactly above end up here too, for instance "timeline" in place of
  // "timeLine".
  registry.ReadFields(*type, &record, plain, ctx);
}

// Registers everything skill data may refer to. All of it has to be in place before Load reads the
// first record, because kinds and fields are looked up while reading.
void SkillManager::Awake() {
  BoundManager<SkillManager>::Awake();
  RegisterSkillTypes(world().registry());
  NetworkServiceOf(world()).RegisterRemoteCalls<TimeLineModel>();
  AddSkillClipKinds(world());
  if (auto* timelines = engine::timeline::TimelineService::Find(world())) {
    // SkillKinds::AddKind adds the same track type when a kind is registered first, hence the
    // test.
    if (!timelines->kinds().FindTrackType(kTrackType))
      timelines->kinds().AddTrackType({std::string(kTrackType), engine::timeline::BindingKind::Object, {}});
    AddNewPlayableAsset(timelines->kinds(), world().registry());
  }
  AddConditionKinds(world());
  AddMovementKinds(world());
  AddPresentationSkillKinds(world());
  AddChargeKinds(world());
  AddRunSkillKinds(world());
  AddInterfaceSkillKinds(world());
  AddWorldKinds(world());
  // Hook lists of buffs, bullets and areas fire skills by id: the skills load first, whichever
  // registry starts first.
  ActionModuleResolver::Of(world()).AddKind("SkillModel", [](std::string_view id) -> std::shared_ptr<const BaseActionModule> {
    // The manager is looked up on each call instead of captured, so the resolver's entry never
    // holds a pointer to one that is gone.
    SkillManager* m = instance();
    if (!m) return nullptr;
    // A hook that asks before Start has run loads the skills at this point; after that the call
    // returns at once.
    m->Load();
    return FindRecordById(m->SkillDatasList, id);
  });
}

void SkillManager::Start() { Load(); }

// Starts the timeline that has waited longest. Its handle leaves the queue before Initialize runs,
// so a nested call would take the next one. An entry whose object is gone is used up without
// starting another in its place.
void SkillManager::DequeueTimeLineQueue() {
  SkillManager* m = instance();
  if (!m || m->timeLineQueue.empty()) return;
  const engine::Handle<engine::GameObject> next = m->timeLineQueue.front();
  m->timeLineQueue.erase(m->timeLineQueue.begin());
  if (engine::GameObject* object = next.Get())
    if (auto* model = object->TryGet<TimeLineModel>()) model->Initialize();
}

void SkillManager::Load() {
  if (loaded_) return;
  // Set before the work, so a call that comes back here during loading returns at once. It also
  // means that a load which stops for lack of a timeline service is not tried again.
  loaded_ = true;
  auto* timelines = engine::timeline::TimelineService::Find(world());
  if (!timelines) {
    engine::LogError("[Skill] no timeline service: no skills loaded");
    return;
  }
  const engine::reflect::Registry& registry = world().registry();
  const SkillKinds& kinds = SkillKinds::Of(world());
  auto loaded = LoadRecordFiles<SkillModelData>(
      world(), kDataKind, "Skill",
      [&](const nlohmann::ordered_json& json, SkillModelData& record, engine::reflect::ReadContext& ctx) {
        ReadSkillModelData(json, record, registry, *timelines, kinds, ctx);
        // The record's address is the key, and CheckIds searches with the pointer held in the
        // list, so the record has to stay where it was read.
        files_[&record] = ctx.file;
      });
  SkillDatasList.insert(SkillDatasList.end(), loaded.begin(), loaded.end());
}

// Removes the loaded records that name an unknown id and logs the file of each. Only the first
// call does anything, so it must come after Load and after the other registries have their data;
// an earlier call would use up the single run.
void SkillManager::CheckIds() {
  if (idsChecked_) return;
  idsChecked_ = true;
  // A registry that is not running here cannot be asked; its ids pass.
  const std::vector<std::shared_ptr<const SkillModelData>> skills = SkillDatasList;
  const SkillIdKnown known = [&skills](SkillIdRegistry registry, std::string_view id) {
    switch (registry) {
      case SkillIdRegistry::Buff: return !BuffManager::instance() || BuffManager::GetBuffData(id) != nullptr;
      case SkillIdRegistry::Bullet: return !BulletManager::instance() || BulletManager::GetBulletData(id) != nullptr;
      case SkillIdRegistry::Aoe: return !AoeManager::instance() || AoeManager::GetAoeData(id) != nullptr;
      case SkillIdRegistry::Particle:
        return !ParticleManager::instance() || ParticleManager::GetParticleData(id) != nullptr;
      case SkillIdRegistry::Sound: {
        AudioManager* audio = AudioManager::instance();
        return !audio || audio->FindSEAduio(id) != nullptr;
      }
      // The search uses the copy because erase_if is moving entries of the real list meanwhile.
      // The outcome then does not depend on order: a skill that names another one passes even if
      // that other one is dropped in the same run.
      case SkillIdRegistry::Skill: return FindRecordById(skills, id) != nullptr;
    }
    return true;
  };
  const SkillKinds& kinds = SkillKinds::Of(world());
  std::erase_if(SkillDatasList, [&](const std::shared_ptr<const SkillModelData>& record) {
    auto file = files_.find(record.get());
    // A record that was not read from a file by Load has no entry here and is kept unchecked.
    if (file == files_.end()) return false;
    auto bad = FindUnknownSkillId(*record, kinds, known);
    if (bad) engine::LogError("[Skill] record not loaded: {}: {}", file->second, *bad);
    return bad.has_value();
  });
}

}  // namespace game
