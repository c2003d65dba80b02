/*
 * Turns a tree file into a flat list of nodes plus its variables, and makes per-object copies of
 * the result. Load reads the variables, then builds the nodes recursively, then links child
 * pointers from the parent indexes. Copy repeats this from the finished tree without touching
 * JSON. Checks report through a ReadContext, whose nested scopes build the path to the faulty
 * element, and the code after each check relies on Fail not returning.
 */
#include "engine/bt/tree_instance.h"

#include <fmt/format.h>

namespace engine::bt {

using Json = nlohmann::ordered_json;
using reflect::ReadContext;

// Visits the alternative `value` already holds, so the caller picks the type beforehand and
// reading cannot change it.
void ReadSharedValue(SharedValue& value, const Json& json, const reflect::Registry& registry, ReadContext& ctx) {
  std::visit(
      [&](auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Handle<GameObject>>) {
          // A file has no means of naming a scene object here, so null is the one value accepted
          // and the handle stays as it is.
          if (!json.is_null()) ctx.Fail("a GameObject variable starts as null");
        } else {
          registry.Read(typeid(V), &v, json, ctx);
        }
      },
      value);
}

void TreeInstance::ReadVariables(const Json& list, const reflect::Registry& registry, ReadContext& ctx) {
  if (!list.is_array()) ctx.Fail("expected an array of variables");
  for (std::size_t i = 0; i < list.size(); ++i) {
    ReadContext::Scope at(ctx, "[" + std::to_string(i) + "]");
    const Json& v = list[i];
    if (!v.is_object()) ctx.Fail("expected {\"name\", \"type\", \"value\"}");
    // Unknown members are refused, so a misspelt "vale" is reported instead of leaving the
    // variable at its default.
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it.key() != "name" && it.key() != "type" && it.key() != "value") {
        ReadContext::Scope field(ctx, it.key());
        ctx.Fail("unknown field of a shared variable");
      }
    if (!v.contains("name") || !v["name"].is_string() || v["name"].get<std::string>().empty())
      ctx.Fail("a shared variable needs a text \"name\"");
    const std::string name = v["name"].get<std::string>();
    // Lookup returns the first match, so a second variable of the same name could never be reached
    // by name.
    if (variables_.IndexOf(name) >= 0) ctx.Fail("shared variable '" + name + "' is declared twice");
    if (!v.contains("type") || !v["type"].is_string()) ctx.Fail("a shared variable needs a \"type\"");
    const std::string typeName = v["type"].get<std::string>();
    int type = -1;
    // Finds the index whose type name matches: "Float" gives 2. The index serves directly as the
    // VariableType, and -1 remains when nothing matches.
    for (std::size_t t = 0; t < std::variant_size_v<SharedValue>; ++t)
      if (typeName == VariableTypeName(static_cast<VariableType>(t))) type = static_cast<int>(t);
    if (type < 0) {
      ReadContext::Scope field(ctx, "type");
      ctx.Fail("'" + typeName + "' is not a variable type");
    }
    // Starts from the type's default, which stays when "value" is absent. It also selects the
    // alternative that ReadSharedValue reads into.
    SharedVariable variable{name, DefaultValue(static_cast<VariableType>(type))};
    if (v.contains("value")) {
      ReadContext::Scope field(ctx, "value");
      ReadSharedValue(variable.value, v["value"], registry, ctx);
    }
    variables_.all().push_back(std::move(variable));
  }
}

// Adds one task and then its subtree, so a parent comes before its children in nodes_ and siblings
// keep their authored order. The variables must have been read already, because shared fields are
// bound here.
void TreeInstance::Build(const Json& node, int parent, int depth, const TaskTypes& types,
                         const reflect::Registry& registry, ReadContext& ctx) {
  // Checked before descending, which bounds the recursion. The root has depth 1, so a tree of
  // exactly kMaxTreeDepth levels passes.
  if (depth > kMaxTreeDepth) ctx.Fail(fmt::format("the tree is deeper than {} levels", kMaxTreeDepth));
  if (static_cast<int>(nodes_.size()) >= kMaxTreeNodes)
    ctx.Fail(fmt::format("the tree has more than {} nodes", kMaxTreeNodes));
  if (!node.is_object() || !node.contains("type") || !node["type"].is_string())
    ctx.Fail("a task needs a text \"type\"");
  const std::string typeName = node["type"].get<std::string>();
  const TaskType* type = types.Find(typeName);
  if (!type) ctx.Fail("unknown task type '" + typeName + "'");
  const reflect::Type* reflected = registry.Find(type->type);
  if (!reflected) ctx.Fail("task type '" + typeName + "' has no registered fields");

  Node made{type->make(), type, reflected, parent};
  Task& task = *made.task;
  task.typeName_ = typeName;
  // The remaining members are the task's own fields. "type" and "children" are taken out first, so
  // a task cannot have authored fields with those names.
  Json fields = Json::object();
  for (auto it = node.begin(); it != node.end(); ++it)
    if (it.key() != "type" && it.key() != "children") fields[it.key()] = it.value();
  registry.ReadFields(*reflected, &task, fields, ctx);
  // Binding follows ReadFields because that is what sets the variable names. A missing variable or
  // a type mismatch thus fails the load instead of a later tick.
  for (const reflect::Field* f : registry.AllFields(*reflected)) {
    VariableType variableType{};
    if (SharedBinding* binding = AsSharedField(f->type, f->address(&task), variableType)) {
      if (std::string error = binding->Bind(variableType, variables_); !error.empty()) {
        ReadContext::Scope field(ctx, f->name);
        ctx.Fail(error);
      }
    }
  }
  // The parent is passed on as an index, since the recursive calls grow nodes_ and may move its
  // elements.
  const int self = static_cast<int>(nodes_.size());
  nodes_.push_back(std::move(made));

  // Static, so that a leaf without "children" can refer to an empty array that outlives the
  // expression.
  static const Json kNone = Json::array();
  const Json& children = node.contains("children") ? node["children"] : kNone;
  ReadContext::Scope list(ctx, "children");
  if (!children.is_array()) ctx.Fail("expected an array of tasks");
  if (type->children == ChildRule::None && !children.empty()) ctx.Fail(typeName + " takes no children");
  // A missing "children" counts as zero here and is refused too.
  if (type->children == ChildRule::One && children.size() != 1)
    ctx.Fail(fmt::format("decorator {} needs exactly one child, not {}", typeName, children.size()));
  for (std::size_t i = 0; i < children.size(); ++i) {
    ReadContext::Scope at(ctx, "[" + std::to_string(i) + "]");
    Build(children[i], self, depth + 1, types, registry, ctx);
  }
}

// Rebuilds the child pointers from the parent indexes. With the root at 0, its children at 1 and
// 3, and a grandchild at 2, the root gets 1 then 3 and node 1 gets 2. Clearing first means a
// second call adds no duplicates.
void TreeInstance::LinkChildren() {
  for (auto& n : nodes_) n.task->children_.clear();
  for (auto& n : nodes_)
    if (n.parent >= 0) nodes_[n.parent].task->children_.push_back(n.task.get());
}

std::unique_ptr<TreeInstance> TreeInstance::Load(const Json& json, const std::string& file, const TaskTypes& types,
                                                 const reflect::Registry& registry) {
  auto tree = std::make_unique<TreeInstance>();
  ReadContext ctx{file, "", false, {}};
  if (!json.is_object()) ctx.Fail("expected {\"variables\": [...], \"root\": {...}}");
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "variables" && it.key() != "root") {
      ReadContext::Scope field(ctx, it.key());
      ctx.Fail("unknown field of a tree");
    }
  // Read before the root whatever their order in the file, because Build binds task fields to
  // these variables by name.
  if (json.contains("variables")) {
    ReadContext::Scope field(ctx, "variables");
    tree->ReadVariables(json["variables"], registry, ctx);
  }
  if (!json.contains("root")) ctx.Fail("a tree needs a \"root\" task");
  {
    ReadContext::Scope field(ctx, "root");
    // The parent index -1 marks the root, which LinkChildren then attaches to nothing.
    tree->Build(json["root"], -1, 1, types, registry, ctx);
  }
  tree->LinkChildren();
  return tree;
}

std::unique_ptr<TreeInstance> TreeInstance::Copy(const reflect::Registry& registry, Handle<BehaviorTree> owner) const {
  auto copy = std::make_unique<TreeInstance>();
  // Copied whole and in order, so a slot number bound in the source tree means the same variable
  // in the copy.
  copy->variables_ = variables_;
  copy->nodes_.reserve(nodes_.size());
  for (const Node& n : nodes_) {
    Node made{n.type->make(), n.type, n.reflected, n.parent};
    // Only registered fields are carried over; other members keep the values that make() gave
    // them.
    registry.CopyFields(*n.reflected, made.task.get(), n.task.get());
    made.task->typeName_ = n.task->typeName_;
    made.task->tree_ = owner;
    for (const reflect::Field* f : registry.AllFields(*n.reflected)) {
      VariableType variableType{};
      // Points the field at this copy's variables. Otherwise objects running the same tree would
      // not each read and write their own values.
      if (SharedBinding* binding = AsSharedField(f->type, f->address(made.task.get()), variableType))
        if (binding->isShared()) binding->Attach(copy->variables_);
    }
    copy->nodes_.push_back(std::move(made));
  }
  // Child pointers must lead to the new tasks, so they are derived again from the copied parent
  // indexes.
  copy->LinkChildren();
  return copy;
}

}  // namespace engine::bt
