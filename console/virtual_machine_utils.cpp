/*
 * Reads and writes single elements of a boxed container whose type is known only through the
 * registry. Each access opens the box into a type and a raw pointer, then picks a route by kind: a
 * map by its key, a list or array by a bounds-checked integer, and last an indexer found on the
 * type. Stores pass key and value through the registry's conversions before the container is
 * touched, so a refused value throws with the element unchanged. The two type queries look for a
 * matching route without writing.
 */
#include "console/virtual_machine_utils.h"

#include "console/command_system_exception.h"
#include "console/csharp_utils.h"
#include "console/messages.h"
#include "engine/reflect/registry.h"

namespace console {

using engine::reflect::Kind;
using engine::reflect::Registry;
using engine::reflect::Type;

namespace {

bool IsSequence(const Type& type) { return type.kind == Kind::List || type.kind == Kind::Array; }

// The pointer reaches into what the opened std::any holds, so a Target is used only inside the
// call that opened it.
struct Target {
  const Type* type;
  void* object;
};

// The container's runtime type and storage; a destroyed object cannot be indexed.
Target Open(const Registry& registry, std::any& container) {
  const Type* type = registry.TypeOf(container);
  void* object = registry.AddressOf(container);
  if (type == nullptr || object == nullptr) {
    // The name comes from the any's own type because type may be null here; an empty container
    // ends up here as void.
    throw CommandExecuteException(Message(messages::kCannotIndexType, registry.FullName(container.type())));
  }
  return {type, object};
}

// Valid indices run from 0 to size - 1: with size 3, index 2 passes while 3 and -1 throw, and an
// empty container refuses every index. The sign is tested first, so the cast to the unsigned size
// type never sees a negative number.
std::size_t CheckedIndex(const Type& type, const void* object, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= type.size(object)) {
    throw CommandExecuteException(Message(messages::kIndexOutOfRange, index));
  }
  return static_cast<std::size_t>(index);
}

// The value rules shared by every store: null only into a nullable element, otherwise a value the
// element type accepts, converted to exactly that type.
std::any ElementValue(const Registry& registry, const Type& container, std::type_index element, const std::any& value) {
  if (!value.has_value()) {
    if (!CSharpUtils::IsNullable(registry, element)) {
      throw CommandExecuteException(Message(messages::kSetNullElement, container.fullName));
    }
  } else if (!registry.Accepts(element, value.type())) {
    throw CommandExecuteException(
        Message(messages::kSetWrongElement, registry.FullName(value.type()), container.fullName));
  }
  // A permitted null takes this path too, so the registry decides how null looks for the element
  // type.
  return registry.CoerceOrThrow(value, element);
}

// No value means "not an integer key" rather than an error, which lets the callers go on to look
// for an indexer.
std::optional<std::int32_t> AsIndex(const Registry& registry, const std::any& key) {
  if (!key.has_value() || !registry.Accepts(typeid(std::int32_t), key.type())) return std::nullopt;
  // The any_cast needs exactly int32, so a key of another accepted type must be coerced before it
  // is unboxed.
  return std::any_cast<std::int32_t>(registry.CoerceOrThrow(key, typeid(std::int32_t)));
}

}  // namespace

std::any VirtualMachineUtils::GetElement(const Registry& registry, std::any& arrlike, std::int32_t index) {
  const Target t = Open(registry, arrlike);
  if (IsSequence(*t.type)) return t.type->getAt(t.object, CheckedIndex(*t.type, t.object, index));
  if (const auto* indexer = CSharpUtils::GetGetterMethod<std::int32_t>(registry, *t.type)) {
    // The indexer found for an int32 may declare another key type, so the index is converted to
    // the declared one before the call.
    return indexer->get(t.object, registry.CoerceOrThrow(index, indexer->key));
  }
  throw CommandExecuteException(Message(messages::kCannotIndexType, t.type->fullName));
}

std::any VirtualMachineUtils::GetElement(const Registry& registry, std::any& dictlike, const std::any& key) {
  // Tested before any lookup, since the routes below choose by key.type() and an empty any has no
  // useful type.
  if (!key.has_value()) throw CommandExecuteException(std::string(messages::kIndexByNull));
  const Target t = Open(registry, dictlike);
  if (t.type->kind == Kind::Map) {
    if (!registry.Accepts(*t.type->key, key.type())) {
      throw CommandExecuteException(
          Message(messages::kCannotIndexTypeBy, t.type->fullName, registry.FullName(key.type())));
    }
    std::optional<std::any> found = t.type->find(t.object, registry.CoerceOrThrow(key, *t.type->key));
    // An absent key and an entry holding null both come back as an empty any; the caller cannot
    // tell them apart.
    return found ? *found : std::any();
  }
  if (IsSequence(*t.type)) {
    // The unboxed int32 selects the integer overload, which does the bounds check; passing key
    // again would recurse into this one.
    if (auto index = AsIndex(registry, key)) return GetElement(registry, dictlike, *index);
  }
  if (const auto* indexer = CSharpUtils::GetGetterMethod(registry, *t.type, key.type())) {
    return indexer->get(t.object, registry.CoerceOrThrow(key, indexer->key));
  }
  throw CommandExecuteException(Message(messages::kCannotIndexType, t.type->fullName));
}

void VirtualMachineUtils::SetElement(const Registry& registry, std::any& arrlike, std::int32_t index,
                                     const std::any& value) {
  const Target t = Open(registry, arrlike);
  if (IsSequence(*t.type)) {
    // The index is checked before the value, so a store that is wrong in both ways reports the
    // index.
    const std::size_t at = CheckedIndex(*t.type, t.object, index);
    t.type->setAt(t.object, at, ElementValue(registry, *t.type, *t.type->element, value));
    return;
  }
  if (const auto* indexer = CSharpUtils::GetSetterMethod<std::int32_t>(registry, *t.type)) {
    // Both conversions finish before set runs, but C++ does not fix which of them goes first, so
    // either error may be the one reported.
    indexer->set(t.object, registry.CoerceOrThrow(index, indexer->key),
                 ElementValue(registry, *t.type, indexer->element, value));
    return;
  }
  throw CommandExecuteException(Message(messages::kCannotSetElement, t.type->fullName));
}

void VirtualMachineUtils::SetElement(const Registry& registry, std::any& dictlike, const std::any& key,
                                     const std::any& value) {
  const Target t = Open(registry, dictlike);
  if (t.type->kind == Kind::Map) {
    if (!registry.Accepts(*t.type->key, key.type())) {
      throw CommandExecuteException(
          Message(messages::kKeyCannotBeIndex, registry.FullName(key.type()), t.type->fullName));
    }
    // Key and value are both converted to the map's declared types before put, so a failed
    // conversion leaves the map as it was.
    t.type->put(t.object, registry.CoerceOrThrow(key, *t.type->key),
                ElementValue(registry, *t.type, *t.type->element, value));
    return;
  }
  if (IsSequence(*t.type)) {
    if (auto index = AsIndex(registry, key)) return SetElement(registry, dictlike, *index, value);
  }
  // Reached by types that are neither map nor sequence, and by a sequence whose key is not an
  // integer.
  if (const auto* indexer = CSharpUtils::GetSetterMethod(registry, *t.type, key.type())) {
    indexer->set(t.object, registry.CoerceOrThrow(key, indexer->key),
                 ElementValue(registry, *t.type, indexer->element, value));
    return;
  }
  throw CommandExecuteException(Message(messages::kCannotSetElement, t.type->fullName));
}

std::optional<std::type_index> VirtualMachineUtils::GetElementTypeOfArray(const Registry& registry,
                                                                          const std::any& instance) {
  const Type* type = registry.TypeOf(instance);
  if (type == nullptr) return std::nullopt;
  if (IsSequence(*type)) return type->element;
  // The setter is looked up, not the getter, because the answer is for a store: a type with a
  // read-only indexer gives none.
  if (const auto* indexer = CSharpUtils::GetSetterMethod<std::int32_t>(registry, *type)) return indexer->element;
  return std::nullopt;
}

std::optional<std::type_index> VirtualMachineUtils::GetElementTypeOfDict(const Registry& registry,
                                                                         const std::any& instance,
                                                                         std::type_index indexType) {
  const Type* type = registry.TypeOf(instance);
  if (type == nullptr) return std::nullopt;
  if (type->kind == Kind::Map) {
    // The key type must be accepted before the element type is given, so a caller learns nothing
    // about a value it could not store under that key.
    if (registry.Accepts(*type->key, indexType)) return type->element;
  } else if (IsSequence(*type) && registry.Accepts(typeid(std::int32_t), indexType)) {
    return type->element;
  }
  if (const auto* indexer = CSharpUtils::GetSetterMethod(registry, *type, indexType)) return indexer->element;
  return std::nullopt;
}

}  // namespace console
