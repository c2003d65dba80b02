/*
 * Binds the event listeners written in a file to reflected component methods and calls them when
 * the event runs. ReadFileListeners hands each JSON object to ReadOne, which settles the argument
 * kind and the target's type, has BindMethod choose the method, and then reads the argument's
 * value. The result stays in the FileListener, so RunFileListeners looks up no names: it resolves
 * handles, packs at most one argument and invokes. RemapFileListeners redirects the stored handles
 * to other objects and leaves the chosen method as it is. Mistakes in the file are reported while
 * reading, with scopes naming the place.
 */
#include "engine/ui/file_listener.h"

#include <cmath>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

namespace engine::ui::detail {
namespace {

using json = nlohmann::ordered_json;

// Pairs a key of the file with its argument kind. ReadOne searches it both ways: by key to find
// the kind, then by kind to name the key in errors.
struct ArgumentKey {
  const char* key;
  ListenerArgument kind;
};
// None and EventValue have no key: None is a listener that gives nothing, and BindMethod makes it
// EventValue when the chosen method takes the event's value.
constexpr ArgumentKey kArgumentKeys[] = {
    {"object", ListenerArgument::Object}, {"component", ListenerArgument::Component},
    {"int", ListenerArgument::Int},       {"float", ListenerArgument::Float},
    {"string", ListenerArgument::String}, {"bool", ListenerArgument::Bool},
};

// The component type a reference names, failing the read when it names none.
const reflect::Type& NamedComponent(const reflect::Registry& registry, const json& ref, reflect::ReadContext& ctx) {
  // The code relies on Fail not returning: the lines after a failed check read the name and
  // dereference the type without testing again.
  if (!ref.is_object() || !ref.contains("component") || !ref["component"].is_string())
    ctx.Fail("a listener's reference must name its component: {\"ref\": \"path\", \"component\": \"Type\"}");
  const std::string name = ref["component"].get<std::string>();
  const reflect::Type* type = registry.FindByName(name);
  if (!type || type->kind != reflect::Kind::Component) ctx.Fail("unknown component type " + name);
  return *type;
}

// Whether the one parameter of a method takes the listener's argument.
bool Takes(const reflect::Registry& registry, const reflect::Parameter& p, ListenerArgument kind,
           std::type_index eventValue, const reflect::Type* argumentComponent) {
  // Types must match exactly, with no conversion between numbers: an "int" argument does not fit a
  // float parameter.
  switch (kind) {
    case ListenerArgument::EventValue: return p.type == eventValue;
    case ListenerArgument::Object: return p.type == typeid(Handle<GameObject>);
    case ListenerArgument::Component: {
      const reflect::Type* handle = registry.Find(p.type);
      // A GameObject handle is refused here because the "object" key serves it.
      if (!handle || handle->kind != reflect::Kind::Handle || *handle->element == typeid(GameObject)) return false;
      // A parameter of the base type Component takes whatever component the file names, so no
      // inheritance test is needed.
      if (*handle->element == typeid(Component)) return argumentComponent != nullptr;
      const reflect::Type* wanted = registry.Find(*handle->element);
      // The named type may derive from the wanted one: "Button" fits a parameter of type
      // Handle<Control>.
      return wanted && argumentComponent && registry.IsA(*argumentComponent, *wanted);
    }
    case ListenerArgument::Int: return p.type == typeid(std::int32_t);
    case ListenerArgument::Float: return p.type == typeid(float);
    case ListenerArgument::String: return p.type == typeid(std::string);
    case ListenerArgument::Bool: return p.type == typeid(bool);
    case ListenerArgument::None: return false;
  }
  return false;
}

// Words for the error when no method fits. A component argument is described by the type the file
// names, not by the object it refers to.
std::string GivenName(const reflect::Registry& registry, ListenerArgument kind, std::type_index eventValue,
                      const reflect::Type* argumentComponent) {
  switch (kind) {
    case ListenerArgument::None: return "no argument";
    case ListenerArgument::EventValue: return "the event's " + registry.ShortName(eventValue);
    case ListenerArgument::Object: return "GameObject";
    case ListenerArgument::Component: return argumentComponent ? argumentComponent->name : "a component";
    case ListenerArgument::Int: return "Int32";
    case ListenerArgument::Float: return "Single";
    case ListenerArgument::String: return "String";
    case ListenerArgument::Bool: return "Boolean";
  }
  return "";
}

// Lists the parameter types for the same error; a method without parameters gives "()".
std::string Signature(const reflect::Registry& registry, const reflect::Method& m) {
  std::string out = "(";
  for (std::size_t i = 0; i < m.parameters.size(); ++i) out += (i ? ", " : "") + registry.ShortName(m.parameters[i].type);
  return out + ")";
}

void ReadArgumentValue(const reflect::Registry& registry, FileListener& l, const json& v, reflect::ReadContext& ctx) {
  switch (l.argument) {
    case ListenerArgument::Object: registry.Read(typeid(Handle<GameObject>), &l.objectArgument, v, ctx); return;
    case ListenerArgument::Component: registry.Read(typeid(Handle<Component>), &l.componentArgument, v, ctx); return;
    case ListenerArgument::Int:
      // The range is tested on 64 bits before narrowing, so 3000000000 is refused instead of
      // wrapping. A number written as 2.0 is not a whole number to the JSON library and fails too.
      if (!v.is_number_integer() || v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
          v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
        ctx.Fail("expected a whole number within Int32");
      l.intArgument = v.get<std::int32_t>();
      return;
    case ListenerArgument::Float:
      // Whole numbers are welcome here, so 2 and 2.0 both read as a float.
      if (!v.is_number() || !std::isfinite(v.get<double>())) ctx.Fail("expected a finite number");
      l.floatArgument = v.get<float>();
      return;
    case ListenerArgument::String: registry.Read(typeid(std::string), &l.stringArgument, v, ctx); return;
    case ListenerArgument::Bool:
      if (!v.is_boolean()) ctx.Fail("expected true or false");
      l.boolArgument = v.get<bool>();
      return;
    case ListenerArgument::None:
    case ListenerArgument::EventValue: return;
  }
}

void BindMethod(const reflect::Registry& registry, FileListener& l, const std::string& name,
                const reflect::Type& targetType, std::type_index eventValue, const reflect::Type* argumentComponent,
                reflect::ReadContext& ctx);

// The argument kind must be known before binding, since it decides which overload fits. The value
// is read only after a method has been found to take it, so a wrong kind is reported as a mismatch
// with the method.
void ReadOne(const reflect::Registry& registry, FileListener& l, const json& j, reflect::ReadContext& ctx,
             std::type_index eventValue) {
  if (!j.is_object()) ctx.Fail("expected a listener {\"target\": ..., \"method\": ...}");
  const json* argumentValue = nullptr;
  // Every key must be known, so a misspelt one fails instead of being ignored. A second argument
  // key fails as well: {"int": 1, "bool": true} stops at whichever comes second.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "target" || it.key() == "method") continue;
    const ArgumentKey* found = nullptr;
    for (const ArgumentKey& a : kArgumentKeys)
      if (it.key() == a.key) found = &a;
    reflect::ReadContext::Scope scope(ctx, it.key());
    if (!found) ctx.Fail("unknown listener key; expected target, method and at most one of object, component, int, "
                         "float, string, bool");
    if (argumentValue) ctx.Fail("a listener takes at most one argument");
    argumentValue = &it.value();
    l.argument = found->kind;
  }
  if (!j.contains("target")) ctx.Fail("a listener needs a \"target\"");
  if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
    ctx.Fail("a listener needs a \"method\" name");

  // The type comes from the name in the file, not from the object, so a method can be bound while
  // the target's handle is still waiting to be filled.
  const reflect::Type* targetType = nullptr;
  {
    reflect::ReadContext::Scope scope(ctx, "target");
    targetType = &NamedComponent(registry, j["target"], ctx);
    registry.Read(typeid(Handle<Component>), &l.target, j["target"], ctx);
  }
  const reflect::Type* argumentComponent = nullptr;
  if (argumentValue) {
    reflect::ReadContext::Scope scope(ctx, l.argument == ListenerArgument::Object ? "object"
                                           : l.argument == ListenerArgument::Component ? "component"
                                                                                        : "");
    // Takes checks this named type against the parameter, again without needing the component
    // itself.
    if (l.argument == ListenerArgument::Component) argumentComponent = &NamedComponent(registry, *argumentValue, ctx);
  }

  BindMethod(registry, l, j["method"].get<std::string>(), *targetType, eventValue, argumentComponent, ctx);
  if (argumentValue) {
    for (const ArgumentKey& a : kArgumentKeys) {
      if (a.kind != l.argument) continue;
      reflect::ReadContext::Scope valueScope(ctx, a.key);
      ReadArgumentValue(registry, l, *argumentValue, ctx);
    }
  }
}

// Finds the method by name on the type or its bases, taking what the listener gives.
void BindMethod(const reflect::Registry& registry, FileListener& l, const std::string& name,
                const reflect::Type& targetType, std::type_index eventValue, const reflect::Type* argumentComponent,
                reflect::ReadContext& ctx) {
  reflect::ReadContext::Scope scope(ctx, "method");
  // The first method of that name, fitting or not. It tells an unknown name from a wrong argument,
  // and its signature is the one shown in the error.
  const reflect::Method* anyNamed = nullptr;
  // The search goes from the target's type up through its bases and stops at the first fit, so a
  // derived type's method is preferred to a base's.
  for (const reflect::Type* t = &targetType; t && !l.method; t = t->base ? registry.Find(*t->base) : nullptr) {
    for (const reflect::Method& m : t->methods) {
      // Static methods are passed over because the call supplies an instance.
      if (m.name != name || m.isStatic) continue;
      if (!anyNamed) anyNamed = &m;
      // With no argument given, a parameterless method and one taking the event's value both fit,
      // and the one registered first on the type wins.
      if (m.parameters.empty() && l.argument == ListenerArgument::None) {
        l.method = &m;
      } else if (m.parameters.size() == 1) {
        // For an event that carries a float, a method with one float parameter receives that
        // value. typeid(void) marks an event without a value. Once the kind is switched, Takes
        // compares the same two types and accepts, so the switch cannot affect a later candidate.
        if (l.argument == ListenerArgument::None && eventValue != typeid(void) && m.parameters[0].type == eventValue)
          l.argument = ListenerArgument::EventValue;
        if (Takes(registry, m.parameters[0], l.argument, eventValue, argumentComponent)) l.method = &m;
      }
      if (l.method) break;
    }
  }
  if (!anyNamed) ctx.Fail(targetType.name + " has no registered method \"" + name + "\"");
  if (!l.method)
    ctx.Fail("method \"" + name + "\" of " + targetType.name + " takes " + Signature(registry, *anyNamed) +
             "; the listener gives " + GivenName(registry, l.argument, eventValue, argumentComponent));
  // Kept for RunFileListeners, which must build a handle of exactly this parameter type.
  if (l.argument == ListenerArgument::Component) l.componentParameter = registry.Find(l.method->parameters[0].type);
}

}  // namespace

// Replaces what `out` held, and an empty list leaves it empty. The vector must not grow or move
// while references are still pending.
void ReadFileListeners(const reflect::Registry& registry, std::vector<FileListener>& out, const json& j,
                       reflect::ReadContext& ctx, std::type_index eventValue) {
  if (!j.is_array()) ctx.Fail("expected a list of listeners");
  // Sized first: a pending reference keeps the address of the handle it fills.
  out.assign(j.size(), FileListener{});
  for (std::size_t i = 0; i < j.size(); ++i) {
    reflect::ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
    ReadOne(registry, out[i], j[i], ctx, eventValue);
  }
}

// All three handles are remapped whatever the argument kind. Both handle types must be registered,
// as the lookups are used directly. The method and the parameter type describe types, not objects,
// so they need no change.
void RemapFileListeners(const reflect::Registry& registry, std::vector<FileListener>& listeners,
                        const reflect::HandleRemap& remap) {
  const reflect::Type* components = registry.Find(typeid(Handle<Component>));
  const reflect::Type* objects = registry.Find(typeid(Handle<GameObject>));
  for (FileListener& l : listeners) {
    components->remapHandles(registry, &l.target, remap);
    components->remapHandles(registry, &l.componentArgument, remap);
    objects->remapHandles(registry, &l.objectArgument, remap);
  }
}

// Runs the listeners in list order. The list must not change during the run, since the loop holds
// iterators into it. `eventValue` must hold the type the listeners were bound with, because it is
// passed on as it stands.
void RunFileListeners(const std::vector<FileListener>& listeners, const std::any& eventValue) {
  for (const FileListener& l : listeners) {
    Component* target = l.target.Get();
    // A listener whose target is gone is skipped, and the ones after it still run.
    if (!target || !l.method) continue;
    // Holds one value or none, matching the parameter count BindMethod accepted.
    std::vector<std::any> args;
    switch (l.argument) {
      case ListenerArgument::None: break;
      case ListenerArgument::EventValue: args.push_back(eventValue); break;
      case ListenerArgument::Object: args.emplace_back(l.objectArgument); break;
      // std::any gives a value back only as the exact type stored, so a Handle<Component> would
      // not serve a method that takes a Handle<Button>. The index and generation carry over, and
      // the new handle refers to the same component.
      case ListenerArgument::Component:
        // The method's own handle type; null when the referenced component is gone.
        args.push_back(l.componentArgument.Get()
                           ? l.componentParameter->makeHandle(l.componentArgument.index(), l.componentArgument.generation())
                           : l.componentParameter->makeDefault());
        break;
      case ListenerArgument::Int: args.emplace_back(l.intArgument); break;
      case ListenerArgument::Float: args.emplace_back(l.floatArgument); break;
      case ListenerArgument::String: args.emplace_back(l.stringArgument); break;
      case ListenerArgument::Bool: args.emplace_back(l.boolArgument); break;
    }
    // Instance methods take the component's own storage, as the reflected fields do.
    l.method->invoke(static_cast<void*>(target), args);
  }
}

}  // namespace engine::ui::detail
