/*
 * Answers questions about reflected types and wraps their members as stack objects the evaluator
 * can use. Lookups walk from a type through its bases in the registry and stop at the first match,
 * so a type's own member wins over an inherited one. The factories come in pairs: the form with a
 * target hands over to the static form when the target holds no instance, and the static form
 * returns null for an instance member. Results of lookups point into the registry's descriptions
 * and own nothing.
 */
#include "console/csharp_utils.h"

#include "engine/reflect/registry.h"

namespace console {

using engine::reflect::Field;
using engine::reflect::Indexer;
using engine::reflect::MemberKind;
using engine::reflect::Method;
using engine::reflect::Property;
using engine::reflect::Registry;
using engine::reflect::Type;

namespace {

// Takes the first indexer that fits, not the closest one, so declaration order matters when
// several accept the key. The walk ends when a type has no base or the registry does not find it.
const Indexer* FindIndexer(const Registry& registry, const Type& type, std::type_index keyType, bool forWrite) {
  for (const Type* t = &type; t != nullptr; t = t->base ? registry.Find(*t->base) : nullptr) {
    for (const Indexer& indexer : t->indexers) {
      // An indexer lacking the needed accessor is passed over without ending the search. If a type
      // has a read-only indexer and its base a writable one for the same key, a write finds the
      // base's.
      if ((forWrite ? !indexer.set : !indexer.get)) continue;
      if (registry.Accepts(indexer.key, keyType)) return &indexer;
    }
  }
  return nullptr;
}

// Keeps the argument order of the three property classes in one place; they must all share this
// constructor signature.
template <class Kind>
std::shared_ptr<StackProperty> PropertyByAccessors(const Registry& registry, const Property& property,
                                                   MemberTarget target, std::string name, std::string description,
                                                   std::optional<std::string> tag) {
  return std::make_shared<Kind>(std::move(name), std::move(description), std::move(tag), registry, std::move(target),
                                property);
}

std::shared_ptr<StackProperty> ForAccessors(const Registry& registry, const Property& property, MemberTarget target,
                                            std::string name, std::string description,
                                            std::optional<std::string> tag) {
  // Both accessors are tested first, because a property that reads and writes would also pass
  // either of the single tests below and lose half of its access.
  if (property.get && property.set) {
    return PropertyByAccessors<StackPropertyProperty>(registry, property, std::move(target), std::move(name),
                                                      std::move(description), std::move(tag));
  }
  if (property.get) {
    return PropertyByAccessors<StackPropertyPropertyOnlyGetter>(registry, property, std::move(target), std::move(name),
                                                                std::move(description), std::move(tag));
  }
  if (property.set) {
    return PropertyByAccessors<StackPropertyPropertyOnlySetter>(registry, property, std::move(target), std::move(name),
                                                                std::move(description), std::move(tag));
  }
  // With neither accessor there is nothing to wrap, so callers must be ready for null.
  return nullptr;
}

}  // namespace

// Passes false for forWrite, so only indexers with a getter are considered; GetSetterMethod passes
// true.
const Indexer* CSharpUtils::GetGetterMethod(const Registry& registry, const Type& type, std::type_index keyType) {
  return FindIndexer(registry, type, keyType, false);
}

const Indexer* CSharpUtils::GetSetterMethod(const Registry& registry, const Type& type, std::type_index keyType) {
  return FindIndexer(registry, type, keyType, true);
}

bool CSharpUtils::IsNullable(const Registry& registry, std::type_index type) { return !registry.IsValueType(type); }

// Does not filter by access or by static, so callers that care must check the result themselves.
// Of several methods with the same name, the first one listed is returned.
std::optional<FoundMember> CSharpUtils::GetDefaultMember(const Registry& registry, const Type& type,
                                                         std::string_view memberName) {
  for (const Type* t = &type; t != nullptr; t = t->base ? registry.Find(*t->base) : nullptr) {
    for (const auto& ref : t->members) {
      FoundMember found;
      // The owner is the type where the member was found, which may be a base of the type asked
      // about.
      found.owner = t;
      found.kind = ref.kind;
      // The index counts within the list of its own kind, so the kind must select the list. One
      // pointer is set and the other two stay null, which the name lookup below relies on.
      switch (ref.kind) {
        case MemberKind::Field: found.field = &t->fields[ref.index]; break;
        case MemberKind::Property: found.property = &t->properties[ref.index]; break;
        case MemberKind::Method: found.method = &t->methods[ref.index]; break;
      }
      const std::string& name =
          found.field ? found.field->name : found.property ? found.property->name : found.method->name;
      if (name == memberName) return found;
    }
  }
  return std::nullopt;
}

// The kind decides which pointer is read, so it has to agree with the one that is set. Methods
// show no parameters, so overloads with the same return type read alike.
std::string CSharpUtils::GetMemberTypeName(const Registry& registry, const FoundMember& member) {
  switch (member.kind) {
    case MemberKind::Field: return registry.ShortName(member.field->type);
    case MemberKind::Property: return registry.ShortName(member.property->type);
    case MemberKind::Method: return "(..) -> " + registry.ShortName(member.method->returnType);
  }
  // Reached only by a kind outside the three cases, and gives an empty text.
  return {};
}

std::shared_ptr<StackProperty> CSharpUtils::CreateStackProperty(const Registry& registry, const Property& property,
                                                                std::string name, std::string description,
                                                                std::optional<std::string> tag) {
  // An instance property needs an object to act on, and this form has none to give.
  if (!property.isStatic) return nullptr;
  return ForAccessors(registry, property, {}, std::move(name), std::move(description), std::move(tag));
}

std::shared_ptr<StackProperty> CSharpUtils::CreateStackProperty(const Registry& registry, const Property& property,
                                                                MemberTarget target, std::string name,
                                                                std::string description,
                                                                std::optional<std::string> tag) {
  // Tested before the target is moved from. The static check happens only in the form called here;
  // with an instance present, the property is wrapped together with its target whether static or
  // not.
  if (!target.instance.has_value()) {
    return CreateStackProperty(registry, property, std::move(name), std::move(description), std::move(tag));
  }
  return ForAccessors(registry, property, std::move(target), std::move(name), std::move(description), std::move(tag));
}

// Unlike a property, a field has no accessors to choose by, so a single class serves them all.
std::shared_ptr<StackProperty> CSharpUtils::CreateStackProperty(const Registry& registry, const Field& field,
                                                                std::string name, std::string description,
                                                                std::optional<std::string> tag) {
  if (!field.isStatic) return nullptr;
  return std::make_shared<StackPropertyField>(std::move(name), std::move(description), std::move(tag), registry,
                                              MemberTarget{}, field);
}

std::shared_ptr<StackProperty> CSharpUtils::CreateStackProperty(const Registry& registry, const Field& field,
                                                                MemberTarget target, std::string name,
                                                                std::string description,
                                                                std::optional<std::string> tag) {
  // The same fallback as for properties: an instance field without an instance ends up as null.
  if (!target.instance.has_value()) {
    return CreateStackProperty(registry, field, std::move(name), std::move(description), std::move(tag));
  }
  return std::make_shared<StackPropertyField>(std::move(name), std::move(description), std::move(tag), registry,
                                              std::move(target), field);
}

// Takes no name, description or tag, unlike the property factories; the wrapper gets just the
// registry, an empty target and the method.
std::shared_ptr<StackCallable> CSharpUtils::CreateStackCallable(const Registry& registry, const Method& method) {
  if (!method.isStatic) return nullptr;
  return std::make_shared<StackMethod>(registry, MemberTarget{}, method);
}

std::shared_ptr<StackCallable> CSharpUtils::CreateStackCallable(const Registry& registry, const Method& method,
                                                                MemberTarget target) {
  // An instance method with an empty target therefore gives null instead of a callable without an
  // object.
  if (!target.instance.has_value()) return CreateStackCallable(registry, method);
  return std::make_shared<StackMethod>(registry, std::move(target), method);
}

}  // namespace console
