/*
 * Builds dump rows by walking a value's type chain from the root to its own type. GetDebugInfos
 * resolves the value to an object pointer and runs one Dump over the chain; Level gathers the
 * candidate members, and Member filters, reads and formats them. The levels of a Dump share one
 * key set, so a label appears once, at the first dumped level that sees it. A member whose type is
 * a debug object re-enters GetDebugInfos one depth deeper with a key set of its own.
 */
#include "console/debug_helper.h"

#include <algorithm>
#include <functional>
#include <set>

#include "console/debug_info_attribute.h"
#include "engine/reflect/registry.h"

namespace console {

using engine::reflect::Access;
using engine::reflect::Registry;
using engine::reflect::Type;

namespace {

// The namespace is the full name up to its last dot; a name without dot has none.
std::optional<std::string> NamespaceOf(const Type& type) {
  const auto dot = type.fullName.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  return type.fullName.substr(0, dot);
}

struct Dump {
  const Registry& registry;
  std::set<std::string> usedKeys;
  std::vector<DebugRow> rows;
  int depth;

  void Member(const Type& type, const std::vector<engine::reflect::Mark>& marks, const std::string& name,
              std::type_index declared, const std::function<std::any()>& read) {
    const auto attribute = DebugInfoAttribute::Find(marks);
    if (!attribute) return;
    const std::string key = attribute->Key.empty() ? name : attribute->Key;
    // The key is claimed before the value is read, so a getter that throws still blocks later
    // members with the same label.
    if (!usedKeys.insert(key).second) return;
    std::any value;
    try {
      value = read();
    } catch (const std::exception&) {
      value.reset();  // a getter that fails shows as an empty value; the dump goes on
    }
    const Type* declaredType = registry.Find(declared);
    if (declaredType && declaredType->HasMark(DebugObjectAttribute::kMarkName)) {
      // The nested dump has its own limit of 5 whatever the caller passed, and no namespace
      // filter. A member with an empty value adds no row here, not even a header.
      auto nested = DebugHelper::GetDebugInfos(registry, value, depth + 1, 5);
      rows.insert(rows.end(), nested.begin(), nested.end());
      return;
    }
    const std::string text = value.has_value() ? registry.TextOf(value) : std::string();
    // The type shown is the level's, even for an inherited member: at depth 1, key "health" at
    // level MyClass gives ">    MyClass.health: " and the value's text.
    rows.push_back({">" + std::string(static_cast<std::size_t>(depth) * 4, ' ') + type.name + "." + key + ": " + text,
                    attribute->Color});
  }

  // The rows of one level of the chain: the header, then the marked instance fields and properties
  // that `type` declares or inherits (a base's private members only at the base's own level).
  void Level(const Type& type, void* object) {
    rows.push_back({">" + std::string(static_cast<std::size_t>(depth) * 4, '-') + "[" + type.name + "]", "#ffffff"});
    std::vector<const Type*> levels;
    for (const Type* t = &type; t != nullptr; t = t->base ? registry.Find(*t->base) : nullptr) levels.push_back(t);
    for (const Type* t : levels) {
      for (const auto& field : t->fields) {
        if (field.isStatic || (t != &type && field.access == Access::Private)) continue;
        Member(type, field.marks, field.name, field.type,
               [&] { return registry.Box(field.type, field.address(object)); });
      }
    }
    for (const Type* t : levels) {
      for (const auto& property : t->properties) {
        if (property.isStatic || (t != &type && property.access == Access::Private)) continue;
        Member(type, property.marks, property.name, property.type,
               [&] { return property.get ? property.get(object) : std::any(); });
      }
    }
  }
};

}  // namespace

std::vector<const Type*> DebugHelper::GetParentTypes(const Registry& registry, const Type& type) {
  std::vector<const Type*> chain;
  const Type* root = registry.Find(typeid(std::any));
  for (const Type* t = type.base ? registry.Find(*type.base) : nullptr; t != nullptr;
       t = t->base ? registry.Find(*t->base) : nullptr) {
    chain.push_back(t);
  }
  // A chain that does not end at the registered root gets it appended while the direct base still
  // comes first; the reverse then puts it in front.
  if (root && &type != root && (chain.empty() || chain.back() != root)) chain.push_back(root);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::vector<DebugRow> DebugHelper::GetDebugInfos(const Registry& registry, const std::any& instance, int depth,
                                                 int depthLimit, const std::optional<std::string>& constraintNamespace) {
  if (depth >= depthLimit || !instance.has_value()) return {};
  const Type* type = registry.TypeOf(instance);
  if (type == nullptr) return {};
  // The object pointer is taken from this local copy, so the copy has to live until the last Level
  // call has read through it.
  std::any copy = instance;
  void* object = registry.AddressOf(copy);
  if (object == nullptr) return {};
  Dump dump{registry, {}, {}, depth};
  for (const Type* parent : GetParentTypes(registry, *type)) {
    if (constraintNamespace) {
      const auto ns = NamespaceOf(*parent);
      // A plain prefix test: the filter "game" also admits "gameplay". Non-private members of a
      // skipped base still show at a later level that inherits them.
      if (!ns || !ns->starts_with(*constraintNamespace)) continue;
    }
    dump.Level(*parent, object);
  }
  dump.Level(*type, object);
  return std::move(dump.rows);
}

}  // namespace console
