#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/timeline/timeline_service.h"
#include "game/skills/skill_kind_behaviour.h"

namespace game {

/// The registries whose ids skill settings may name.
enum class SkillIdRegistry { Buff, Bullet, Aoe, Particle, Sound, Skill };

/// A setting of a kind that holds ids of one registry: its field name in data and the ids it
/// holds in a settings record (in list order; empty entries are not ids).
struct SkillIdField {
  std::string field;
  SkillIdRegistry registry = SkillIdRegistry::Skill;
  std::function<std::vector<std::string>(const void* settings)> ids;
  /// A list of ids (paths name the entry) rather than one.
  bool list = true;
};

/// The id field of a text or list-of-texts member of settings record S.
template <class S, class M>
SkillIdField IdField(std::string field, SkillIdRegistry registry, M S::*member) {
  return {std::move(field), registry, [member](const void* s) -> std::vector<std::string> {
            const M& v = static_cast<const S*>(s)->*member;
            if constexpr (std::is_same_v<M, std::string>) return {v};
            else return {v.begin(), v.end()};
          },
          !std::is_same_v<M, std::string>};
}

/// One kind of skill element, registered once: its stem (the clip kind in timelines and the
/// "type" of a module entry), family, settings record and the module made from settings.
struct SkillKind {
  std::string stem;
  SkillFamily family = SkillFamily::Action;
  std::type_index settingsType = typeid(void);
  std::function<std::shared_ptr<void>()> makeSettings;
  /// For actions and targets that have an instant form.
  std::function<std::shared_ptr<const BaseSkillModule>(const void* settings)> makeSkillModule;
  /// For conditions.
  std::function<std::shared_ptr<const BaseConditionModule>(const void* settings)> makeConditionModule;
  /// Its settings that name records of other registries, checked once every registry has loaded.
  std::vector<SkillIdField> idFields;
  /// For a kind whose clips must lie so on their timeline: what is wrong with a clip of these
  /// settings, start and duration (seconds), or nothing.
  std::function<std::optional<std::string>(const void* settings, double start, double duration)> checkClip;
};

/// Options of a kind's registration.
struct SkillKindOptions {
  /// Skill tracks take the kind's clips; false for a clip that only other tracks may hold.
  bool onSkillTrack = true;
  /// Other stems the data may name the kind by (a setting spelt otherwise in data is a second
  /// field name bound to the same member in the kind's `Bind`).
  std::vector<std::string> stemAliases;
  /// Its settings that hold ids.
  std::vector<SkillIdField> idFields;
};

/// The skill element kinds of one World. Registering a kind registers its settings record, its
/// clip kind (taken by the "Skill" track unless told otherwise) and its module twin, so a skill
/// record's timeline and its `conditions` and `skills` lists read the same settings.
class SkillKinds : public engine::Service {
 public:
  explicit SkillKinds(engine::World& world) : world_(world) {}
  static SkillKinds& Of(engine::World& world);

  template <class K>
  void Add(std::string stem, SkillKindOptions options = {});

  /// The kind of that stem or alias, or null.
  const SkillKind* Find(std::string_view stem) const;
  /// The kind whose settings record has that type, or null.
  const SkillKind* FindBySettings(std::type_index settingsType) const;
  /// Every registered kind, in registration order.
  const std::vector<std::shared_ptr<const SkillKind>>& All() const { return kinds_; }

  /// Reads a `conditions` list: [{"type": stem, ...settings}]. Throws AssetError naming the
  /// entry and field for a value that is not such a list, an unknown or wrong-family kind, an
  /// unknown field or enum member.
  std::vector<std::shared_ptr<const BaseConditionModule>> ReadConditions(const nlohmann::ordered_json& json,
                                                                        engine::reflect::ReadContext& ctx) const;
  /// Reads a `skills` list of action and target kinds, likewise.
  std::vector<std::shared_ptr<const BaseSkillModule>> ReadSkills(const nlohmann::ordered_json& json,
                                                                engine::reflect::ReadContext& ctx) const;

 private:
  void AddKind(SkillKind kind, const SkillKindOptions& options);
  template <class Module, class Make>
  std::vector<std::shared_ptr<const Module>> ReadList(const nlohmann::ordered_json& json, bool condition, Make make,
                                                      engine::reflect::ReadContext& ctx) const;
  /// The kind and the settings of one entry, read.
  std::pair<const SkillKind*, std::shared_ptr<void>> ReadEntry(const nlohmann::ordered_json& entry, bool condition,
                                                               engine::reflect::ReadContext& ctx) const;

  engine::World& world_;
  std::vector<std::shared_ptr<const SkillKind>> kinds_;
  std::vector<std::pair<std::string, std::string>> stemAliases_;
};

template <class K>
void SkillKinds::Add(std::string stem, SkillKindOptions options) {
  using S = typename K::Settings;
  engine::reflect::Registry& registry = world_.registry();
  if (!registry.Get<S>()) {
    auto builder = registry.Record<S>(stem + "Settings");
    if constexpr (HasTargetType<K>) builder.Field("skillTargetType", &S::skillTargetType);
    if constexpr (HasSync<K>) builder.Field("isSync", &S::isSync);
    if constexpr (K::kFamily == SkillFamily::Condition) builder.Field("skillConditionType", &S::skillConditionType);
    S::Bind(builder);
  }
  SkillKind kind;
  kind.stem = stem;
  kind.family = K::kFamily;
  kind.settingsType = typeid(S);
  kind.idFields = options.idFields;
  kind.makeSettings = [] { return std::static_pointer_cast<void>(std::make_shared<S>()); };
  if constexpr (ChecksClip<K>)
    kind.checkClip = [](const void* s, double start, double duration) {
      return K::CheckClip(*static_cast<const S*>(s), start, duration);
    };
  if constexpr (HasOwnBehaviour<K>) {
    // A clip of its own behaviour has no instant twin.
  } else if constexpr (K::kFamily == SkillFamily::Condition)
    kind.makeConditionModule = [](const void* s) -> std::shared_ptr<const BaseConditionModule> {
      return std::make_shared<SkillKindConditionModule<K>>(*static_cast<const S*>(s));
    };
  else
    kind.makeSkillModule = [](const void* s) -> std::shared_ptr<const BaseSkillModule> {
      return std::make_shared<SkillKindModule<K>>(*static_cast<const S*>(s));
    };
  if (auto* timelines = engine::timeline::TimelineService::Find(world_)) {
    timelines->kinds().AddClipKind<S, ClipBehaviourOf<K>>(stem);
    for (const auto& alias : options.stemAliases) timelines->kinds().AddClipKind<S, ClipBehaviourOf<K>>(alias);
  }
  AddKind(std::move(kind), options);
}

}  // namespace game
