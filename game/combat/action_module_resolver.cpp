/*
 * Turns JSON hook lists into lists of shared action modules, using a map from each kind's name to
 * a lookup function. A World keeps one resolver inside a service, created with the default kinds
 * on first request. Of returns it by reference, so a kind added through it serves later reads, and
 * has to be added before a list naming it is read.
 */
#include "game/combat/action_module_resolver.h"

#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/reflect/read_context.h"
#include "game/combat/entity_stats_manager.h"

namespace game {
namespace {

class WorldActionModules : public engine::Service {
 public:
  ActionModuleResolver resolver = ActionModuleResolver::Default();
};

}  // namespace

ActionModuleResolver& ActionModuleResolver::AddKind(std::string kind, Lookup lookup) {
  // Adding a kind that already exists replaces its lookup.
  kinds_[std::move(kind)] = std::move(lookup);
  return *this;
}

ActionModuleResolver ActionModuleResolver::Default() {
  ActionModuleResolver r;
  r.AddKind("ModifiedStats", [](std::string_view id) -> std::shared_ptr<const BaseActionModule> {
    return EntityStatsManager::GetModifiedStatsData(id);
  });
  return r;
}

ActionModuleResolver& ActionModuleResolver::Of(engine::World& world) {
  if (auto* s = world.FindService<WorldActionModules>()) return s->resolver;
  return world.AddService<WorldActionModules>().resolver;
}

ActionModuleList ActionModuleResolver::Read(const nlohmann::ordered_json& json, engine::reflect::ReadContext& ctx) const {
  // Fail throws, so the code after each check can rely on what was checked.
  if (!json.is_array()) ctx.Fail("expected an array of {\"type\", \"id\"} entries");
  ActionModuleList out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    // Adds the entry's index, such as "[2]" for the third, to the context while this entry is
    // read.
    engine::reflect::ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
    const auto& e = json[i];
    if (!e.is_object()) ctx.Fail("expected {\"type\", \"id\"}");
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "type" && it.key() != "id") ctx.Fail("unknown field '" + it.key() + "' of an action module entry");
    if (!e.contains("type") || !e["type"].is_string()) ctx.Fail("an action module entry needs a text \"type\"");
    if (!e.contains("id") || !e["id"].is_string()) ctx.Fail("an action module entry needs a text \"id\"");
    const std::string& kind = e["type"].get_ref<const std::string&>();
    const std::string& id = e["id"].get_ref<const std::string&>();
    auto k = kinds_.find(kind);
    if (k == kinds_.end()) ctx.Fail("'" + kind + "' is not a kind of action module");
    auto module = k->second(id);
    if (!module) ctx.Fail("no " + kind + " record has the id '" + id + "'");
    out.push_back(std::move(module));
  }
  return out;
}

}  // namespace game
