/*
 * Reads and writes variables that are bound to a reflected property or field. A store first asks
 * CheckWritable whether it would last, then finds the storage with Resolve, changes it and calls
 * WriteBack. When the storage is a copy, WriteBack passes it to the owner's SetValue, so a change
 * can climb through several nested copies.
 */
#include "console/stack_property.h"

#include "console/command_system_exception.h"
#include "console/messages.h"
#include "engine/reflect/registry.h"

namespace console {

StackPropertyMember::StackPropertyMember(std::string name, std::string description, std::optional<std::string> tag,
                                         const engine::reflect::Registry& registry, MemberTarget target, bool isStatic)
    : StackProperty(std::move(name), std::move(description), std::move(tag)),
      registry(registry),
      target(std::move(target)),
      isStatic(isStatic) {}

void* StackPropertyMember::Resolve() const {
  if (isStatic) return nullptr;
  // For a copy the address has to lie inside target.instance itself, because WriteBack later hands
  // on that same value.
  void* object = target.instance.has_value() ? registry.AddressOf(target.instance) : nullptr;
  if (object == nullptr) throw CommandExecuteException(Message(messages::kObjectDestroyed, name));
  return object;
}

void StackPropertyMember::CheckWritable() const {
  // The static test comes first since a static member has an empty instance. For a copy an owner
  // is enough; whether that owner can be written shows only when WriteBack calls its SetValue.
  if (isStatic || target.owner || registry.IsReference(target.instance)) return;
  throw CommandExecuteException(
      Message(messages::kWriteToCopy, name, registry.FullName(target.instance.type())));
}

void StackPropertyMember::WriteBack() {
  // For @player.pos.x = 5, x is set in the copy of pos, then the SetValue of pos stores that copy
  // into player. A reference skips this, as the live object has already changed.
  if (!isStatic && target.owner && !registry.IsReference(target.instance)) target.owner->SetValue(target.instance);
}

StackPropertyProperty::StackPropertyProperty(std::string name, std::string description, std::optional<std::string> tag,
                                             const engine::reflect::Registry& registry, MemberTarget target,
                                             const engine::reflect::Property& property)
    : StackPropertyMember(std::move(name), std::move(description), std::move(tag), registry, std::move(target),
                          property.isStatic),
      propertyInfo(property) {}

std::any StackPropertyProperty::GetValue() const {
  if (!propertyInfo.get) {
    throw CommandExecuteException(Message(messages::kNoGetter, propertyInfo.name, registry.FullName(propertyInfo.type)));
  }
  return propertyInfo.get(Resolve());
}

void StackPropertyProperty::SetValue(const std::any& value) {
  if (!propertyInfo.set) {
    throw CommandExecuteException(
        Message(messages::kNoSetter, propertyInfo.name, registry.FullName(propertyInfo.type)));
  }
  CheckWritable();
  // Conversion and address lookup both finish before the setter runs, so a failure in either
  // leaves the property unchanged.
  propertyInfo.set(Resolve(), registry.CoerceOrThrow(value, propertyInfo.type));
  WriteBack();
}

// Throws without looking at propertyInfo.set, so the variable stays read-only even if a setter
// exists.
void StackPropertyPropertyOnlyGetter::SetValue(const std::any&) {
  throw CommandExecuteException(Message(messages::kNoSetter, propertyInfo.name, registry.FullName(propertyInfo.type)));
}

std::any StackPropertyPropertyOnlySetter::GetValue() const {
  throw CommandExecuteException(Message(messages::kNoGetter, propertyInfo.name, registry.FullName(propertyInfo.type)));
}

StackPropertyField::StackPropertyField(std::string name, std::string description, std::optional<std::string> tag,
                                       const engine::reflect::Registry& registry, MemberTarget target,
                                       const engine::reflect::Field& field)
    : StackPropertyMember(std::move(name), std::move(description), std::move(tag), registry, std::move(target),
                          field.isStatic),
      fieldInfo(field) {}

std::type_index StackPropertyField::ValueType() const { return fieldInfo.type; }

std::any StackPropertyField::GetValue() const { return registry.Box(fieldInfo.type, fieldInfo.address(Resolve())); }

void StackPropertyField::SetValue(const std::any& value) {
  CheckWritable();
  registry.Assign(fieldInfo.type, fieldInfo.address(Resolve()), value);
  WriteBack();
}

}  // namespace console
