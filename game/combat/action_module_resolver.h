#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/combat/base_action_module.h"

namespace engine {
class World;
}
namespace engine::reflect {
struct ReadContext;
}

namespace game {

/// How records name action modules: each entry of a hook list is {"type": kind, "id": record id},
/// resolved against the registry of that kind when the record loads. Kinds: "ModifiedStats"
/// (`EntityStatsManager`); a registry outside combat adds its own to the World's resolver
/// ("SkillModel", added by the skill registry as it wakes).
class ActionModuleResolver {
 public:
  /// The record of that id, or null when the registry has none.
  using Lookup = std::function<std::shared_ptr<const BaseActionModule>(std::string_view id)>;

  ActionModuleResolver& AddKind(std::string kind, Lookup lookup);
  /// The resolver with every kind that exists so far.
  static ActionModuleResolver Default();
  /// The resolver of `world`: the default kinds and those its registries added. Made on first use.
  static ActionModuleResolver& Of(engine::World& world);

  /// Reads one hook list. Throws AssetError naming the file and the entry (through `ctx`) for a
  /// value that is not an array, an entry without a text "type" and "id", an unknown kind, an
  /// unknown field or an id the kind's registry lacks.
  ActionModuleList Read(const nlohmann::ordered_json& json, engine::reflect::ReadContext& ctx) const;

 private:
  std::map<std::string, Lookup, std::less<>> kinds_;
};

}  // namespace game
