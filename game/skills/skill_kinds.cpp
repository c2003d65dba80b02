/*
 * Keeps the skill element kinds of a World and turns JSON module entries into modules. AddKind
 * stores what the Add template has built and opens the skill track to its clips. ReadConditions
 * and ReadSkills share ReadList, which has ReadEntry find the kind and fill its settings, then
 * passes those to the kind's module maker. A kind must be registered before a list that names it
 * is read, since an unknown stem fails the read.
 */
#include "game/skills/skill_kinds.h"

#include <algorithm>

#include "engine/reflect/read_context.h"

namespace game {

SkillKinds& SkillKinds::Of(engine::World& world) {
  if (auto* s = world.FindService<SkillKinds>()) return *s;
  return world.AddService<SkillKinds>(world);
}

void SkillKinds::AddKind(SkillKind kind, const SkillKindOptions& options) {
  if (options.onSkillTrack)
    if (auto* timelines = engine::timeline::TimelineService::Find(world_)) {
      auto& kinds = timelines->kinds();
      // Whichever kind comes first adds the track type, so kinds can be registered before anything
      // else has added it.
      if (!kinds.FindTrackType(SkillManager::kTrackType))
        kinds.AddTrackType({std::string(SkillManager::kTrackType), engine::timeline::BindingKind::Object, {}});
      // Add registers every alias as a clip kind of its own, so the track has to accept each of
      // them beside the stem.
      std::vector<std::string> stems = options.stemAliases;
      stems.push_back(kind.stem);
      kinds.AcceptClipKinds(SkillManager::kTrackType, stems);
    }
  // This copies the stem and so must come before the kind is moved from below.
  for (const auto& alias : options.stemAliases) stemAliases_.emplace_back(alias, kind.stem);
  auto shared = std::make_shared<const SkillKind>(std::move(kind));
  // Registering a stem again replaces the kind in its old place, which keeps the order of All(). A
  // pointer from Find is therefore good only until its stem is registered again.
  for (auto& k : kinds_)
    if (k->stem == shared->stem) {
      k = shared;
      return;
    }
  kinds_.push_back(std::move(shared));
}

const SkillKind* SkillKinds::Find(std::string_view stem) const {
  // An alias is followed one step only, and it wins over a kind whose own stem is the same text.
  for (const auto& [alias, to] : stemAliases_)
    if (alias == stem) {
      stem = to;
      break;
    }
  for (const auto& k : kinds_)
    if (k->stem == stem) return k.get();
  return nullptr;
}

const SkillKind* SkillKinds::FindBySettings(std::type_index settingsType) const {
  // If two kinds share a settings type, the one registered first is returned.
  for (const auto& k : kinds_)
    if (k->settingsType == settingsType) return k.get();
  return nullptr;
}

std::pair<const SkillKind*, std::shared_ptr<void>> SkillKinds::ReadEntry(const nlohmann::ordered_json& entry,
                                                                         bool condition,
                                                                         engine::reflect::ReadContext& ctx) const {
  const char* family = condition ? "condition" : "skill";
  if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
    ctx.Fail(std::string("a ") + family + " module entry needs a text \"type\"");
  const std::string& stem = entry["type"].get_ref<const std::string&>();
  const SkillKind* kind = Find(stem);
  // One message covers three cases: an unknown stem, a kind of the other family, and a kind
  // without an instant form, such as one with its own clip behaviour. The lines below rely on Fail
  // not returning, as they use `kind` unchecked.
  if (!kind || (kind->family == SkillFamily::Condition) != condition ||
      !(condition ? static_cast<bool>(kind->makeConditionModule) : static_cast<bool>(kind->makeSkillModule)))
    ctx.Fail("'" + stem + "' is not a kind of " + family + " module");
  const engine::reflect::Registry& registry = world_.registry();
  const engine::reflect::Type* type = registry.Find(kind->settingsType);
  if (!type) ctx.Fail("the settings of '" + stem + "' are not registered");
  // "type" picks the kind and is not one of its settings, so ReadFields gets a copy without it;
  // left in, it would count as an unknown field.
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  for (auto it = entry.begin(); it != entry.end(); ++it)
    if (it.key() != "type") settings[it.key()] = it.value();
  std::shared_ptr<void> record = kind->makeSettings();
  registry.ReadFields(*type, record.get(), settings, ctx);
  return {kind, std::move(record)};
}

template <class Module, class Make>
std::vector<std::shared_ptr<const Module>> SkillKinds::ReadList(const nlohmann::ordered_json& json, bool condition,
                                                                Make make, engine::reflect::ReadContext& ctx) const {
  if (!json.is_array()) ctx.Fail("expected an array of {\"type\", settings} entries");
  std::vector<std::shared_ptr<const Module>> out;
  for (std::size_t i = 0; i < json.size(); ++i) {
    engine::reflect::ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
    auto [kind, settings] = ReadEntry(json[i], condition, ctx);
    // The module copies the settings, so the record read for this entry may be released at the end
    // of the round.
    out.push_back(make(*kind, settings.get()));
  }
  return out;
}

std::vector<std::shared_ptr<const BaseConditionModule>> SkillKinds::ReadConditions(
    const nlohmann::ordered_json& json, engine::reflect::ReadContext& ctx) const {
  return ReadList<BaseConditionModule>(
      json, true, [](const SkillKind& k, const void* s) { return k.makeConditionModule(s); }, ctx);
}

std::vector<std::shared_ptr<const BaseSkillModule>> SkillKinds::ReadSkills(const nlohmann::ordered_json& json,
                                                                          engine::reflect::ReadContext& ctx) const {
  return ReadList<BaseSkillModule>(
      json, false, [](const SkillKind& k, const void* s) { return k.makeSkillModule(s); }, ctx);
}

}  // namespace game
