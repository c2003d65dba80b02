/*
 * Connects tree files, task types and tree components. The constructor registers the JSON readers,
 * the built-in tasks and the component itself. Tree parses a file once and keeps it as a template,
 * which each component copies before running. FixedStep then ticks the registered components
 * through handles, so a destroyed one is dropped instead of dereferenced.
 */
#include "engine/bt/behavior_tree_service.h"

#include <algorithm>
#include <cassert>

#include "engine/bt/behavior_tree.h"
#include "engine/bt/composite.h"
#include "engine/bt/decorator.h"
#include "engine/core/world.h"
#include "engine/physics/physics_service.h"

namespace engine::bt {

namespace {

template <class T>
void RegisterShared(reflect::Registry& registry, const std::string& name) {
  // Installs the reader that tells a binding from a constant. `{"shared": "Speed"}` stores only
  // the name, to be bound to a slot when the tree is built; other JSON is read as a T.
  registry.Record<Shared<T>>(name).type().readJson = [](const reflect::Registry& r, void* dst,
                                                        const nlohmann::ordered_json& j, reflect::ReadContext& ctx) {
    auto& field = *static_cast<Shared<T>*>(dst);
    if (j.is_object() && j.contains("shared")) {
      // An extra member beside "shared" is refused, so a binding cannot also carry a constant that
      // would be ignored.
      if (j.size() != 1 || !j["shared"].is_string() || j["shared"].get<std::string>().empty())
        ctx.Fail("expected {\"shared\": \"<variable name>\"}");
      field.SetVariableName(j["shared"].get<std::string>());
      return;
    }
    // Going through ReadSharedValue gives constants the same rules as variables, such as a
    // GameObject accepting only null.
    SharedValue value{std::in_place_type<T>};
    ReadSharedValue(value, j, r, ctx);
    field.constant() = std::get<T>(value);
  };
}

// Registers "SharedBool", "SharedInt" and so on, one per alternative. The cast from index to
// VariableType needs the enum and the variant to keep the same order.
template <std::size_t... I>
void RegisterSharedTypes(reflect::Registry& registry, std::index_sequence<I...>) {
  (RegisterShared<std::variant_alternative_t<I, SharedValue>>(
       registry, std::string("Shared") + VariableTypeName(static_cast<VariableType>(I))),
   ...);
}

}  // namespace

BehaviorTreeService::BehaviorTreeService(World& world) : world_(world), registry_(world.registry()) {
  assert(!physics::PhysicsService::Find(world) &&
         "BehaviorTreeService: add it before the physics service, so that tasks act in the same step");
  RegisterSharedTypes(registry_, std::make_index_sequence<std::variant_size_v<SharedValue>>{});
  RegisterTask<Sequence>("Sequence", ChildRule::Any);
  RegisterTask<Selector>("Selector", ChildRule::Any);
  RegisterTask<Parallel>("Parallel", ChildRule::Any);
  RegisterTask<Inverter>("Inverter", ChildRule::One);
  RegisterTask<Repeat>("Repeat", ChildRule::One)
      .Field("count", &Repeat::count)
      .Field("endOnFailure", &Repeat::endOnFailure);

  // Keeps an override's value as raw JSON: its type is known only once BehaviorTree::Load has
  // found the variable it names.
  auto& json = registry_.Record<nlohmann::ordered_json>("JsonValue").type();
  json.readJson = [](const reflect::Registry&, void* dst, const nlohmann::ordered_json& j, reflect::ReadContext&) {
    *static_cast<nlohmann::ordered_json*>(dst) = j;
  };
  registry_.Record<SharedVariableOverride>("SharedVariableOverride")
      .Field("name", &SharedVariableOverride::name)
      .Field("value", &SharedVariableOverride::value);
  registry_.Component<BehaviorTree>("BehaviorTree")
      .Field("tree", &BehaviorTree::tree)
      .Field("tickWhenOwnedOnly", &BehaviorTree::tickWhenOwnedOnly)
      .Field("variables", &BehaviorTree::variables);
}

BehaviorTreeService* BehaviorTreeService::Find(World& world) { return world.FindService<BehaviorTreeService>(); }

const TreeInstance& BehaviorTreeService::Tree(std::string_view name) {
  // Only a successful load is stored. A file that throws is read again when the next component
  // asks for it.
  if (auto it = loaded_.find(name); it != loaded_.end()) return *it->second;
  const std::string file = "BehaviorTree/" + std::string(name) + ".json";
  if (name.empty() || !Assets::IsSafePath(file)) throw AssetError(file, "", "not a tree name");
  auto tree = TreeInstance::Load(world_.assets().ReadJson(file), file, taskTypes_, registry_);
  return *loaded_.emplace(std::string(name), std::move(tree)).first->second;
}

void BehaviorTreeService::FixedStep() {
  // By index over the trees present now: a tree that wakes during the pass joins next step.
  const std::size_t n = trees_.size();
  // Null handles are erased after the loop, since erasing inside it would shift the indexes still
  // to be visited. The order of the remaining trees is kept.
  bool gone = false;
  for (std::size_t i = 0; i < n; ++i) {
    BehaviorTree* tree = trees_[i].Get();
    if (!tree) {
      gone = true;
      continue;
    }
    if (tree->isActiveAndEnabled() && !tree->isDestroyPending()) tree->Tick();
  }
  if (gone) std::erase_if(trees_, [](Handle<BehaviorTree> h) { return h.IsNull(); });
}

}  // namespace engine::bt
