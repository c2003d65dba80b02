#pragma once
#include <any>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace engine::reflect {
class Registry;
struct Method;
struct Type;
struct ReadContext;
struct HandleRemap;
}  // namespace engine::reflect

namespace engine::ui {

/// What a file listener hands its method.
enum class ListenerArgument { None, EventValue, Object, Component, Int, Float, String, Bool };

/// A listener authored in a panel file: a registered method of a component, called with at most
/// one argument. In the file:
///   {"target": {"ref": "Path", "component": "Type"}, "method": "Name", "int": 3}
/// with at most one of "object" or "component" (references, as "target"), "int", "float",
/// "string", "bool". Without one, a method taking the event's own value (a slider's float, a
/// toggle's bool) receives it. The method is checked against the target's type when the file is
/// read, so a wrong name or argument is a load error, not a silent no-op on the first click.
struct FileListener {
  Handle<Component> target;
  /// Bound at load from the World's registry, whose types live as long as the World.
  const reflect::Method* method = nullptr;
  ListenerArgument argument = ListenerArgument::None;
  Handle<GameObject> objectArgument;
  Handle<Component> componentArgument;
  /// The handle type the method takes for a component argument.
  const reflect::Type* componentParameter = nullptr;
  int intArgument = 0;
  float floatArgument = 0;
  std::string stringArgument;
  bool boolArgument = false;
};

namespace detail {

/// Reads a JSON list of listeners for an event whose value has type `eventValue` (void for an
/// event without one). Fails the read, naming the field, on anything it cannot call.
void ReadFileListeners(const reflect::Registry& registry, std::vector<FileListener>& out,
                       const nlohmann::ordered_json& json, reflect::ReadContext& ctx, std::type_index eventValue);
/// Points the listeners' references into a copied tree.
void RemapFileListeners(const reflect::Registry& registry, std::vector<FileListener>& listeners,
                        const reflect::HandleRemap& remap);
/// Calls each listener whose target still exists, in order. `eventValue` is empty for an event
/// without a value.
void RunFileListeners(const std::vector<FileListener>& listeners, const std::any& eventValue);

}  // namespace detail
}  // namespace engine::ui
