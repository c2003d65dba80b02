/*
 * Each collector sorts pointers to the catalog's entries by owner rank, then looks up the member
 * behind each entry in the registry and builds its object. The indices in the entries only have
 * meaning in the registry the catalog was built over. Entries with equal names are not merged
 * here.
 */
#include "console/command_creator.h"

#include <algorithm>
#include <map>

#include "console/csharp_utils.h"
#include "engine/reflect/registry.h"

namespace console {

using engine::reflect::MemberKind;

namespace {

// Rank of each owner type by first appearance, so that a type's members stay together.
template <class Entry>
std::map<std::type_index, std::size_t> OwnerRanks(const std::vector<Entry>& entries) {
  std::map<std::type_index, std::size_t> ranks;
  // emplace leaves an existing key alone, so owners A, B, A get ranks 0 and 1 and the repeat
  // changes nothing.
  for (const auto& e : entries) ranks.emplace(e.owner, ranks.size());
  return ranks;
}

}  // namespace

std::vector<std::shared_ptr<Command>> CommandCreator::CollectCommands(const engine::reflect::Registry& registry,
                                                                      const CommandCatalog& catalog) {
  std::vector<const CommandCatalog::CommandEntry*> ordered;
  for (const auto& e : catalog.commands) ordered.push_back(&e);
  const auto ranks = OwnerRanks(catalog.commands);
  // The sort must be stable to keep registration order within a type: A.x, B.y, A.z becomes A.x,
  // A.z, B.y.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const auto* a, const auto* b) { return ranks.at(a->owner) < ranks.at(b->owner); });
  std::vector<std::shared_ptr<Command>> out;
  for (const auto* e : ordered) {
    // The owner must be registered, since the lookup result is dereferenced directly.
    const engine::reflect::Method& method = registry.Find(e->owner)->methods.at(e->method);
    const CommandAttribute& a = e->attribute;
    out.push_back(std::make_shared<Command>(a.Name.value_or(method.name), a.Desc, a.Tag, registry, method));
  }
  return out;
}

std::vector<std::shared_ptr<StackProperty>> CommandCreator::CollectProperties(
    const engine::reflect::Registry& registry, const CommandCatalog& catalog) {
  std::vector<const CommandCatalog::VariableEntry*> ordered;
  for (const auto& e : catalog.variables) ordered.push_back(&e);
  const auto ranks = OwnerRanks(catalog.variables);
  std::stable_sort(ordered.begin(), ordered.end(), [&](const auto* a, const auto* b) {
    const auto ra = ranks.at(a->owner), rb = ranks.at(b->owner);
    if (ra != rb) return ra < rb;
    // Two entries of the same kind compare false both ways, so the stable sort leaves them as
    // registered.
    return a->kind == MemberKind::Property && b->kind == MemberKind::Field;
  });
  std::vector<std::shared_ptr<StackProperty>> out;
  for (const auto* e : ordered) {
    const engine::reflect::Type& owner = *registry.Find(e->owner);
    const CommandPropertyAttribute& a = e->attribute;
    std::shared_ptr<StackProperty> variable;
    // index counts within one kind of member, so kind decides which list it addresses.
    if (e->kind == MemberKind::Property) {
      const auto& property = owner.properties.at(e->index);
      variable = CSharpUtils::CreateStackProperty(registry, property, a.Name.value_or(property.name), a.Desc, a.Tag);
    } else {
      const auto& field = owner.fields.at(e->index);
      variable = CSharpUtils::CreateStackProperty(registry, field, a.Name.value_or(field.name), a.Desc, a.Tag);
    }
    if (variable) out.push_back(std::move(variable));
  }
  return out;
}

}  // namespace console
