/*
 * Turns a JSON object description into a tree of TemplateNode, then checks the references between
 * its nodes. ParseTemplateNode refuses unknown keys and resolves layer and component type names at
 * once, but keeps component fields as raw JSON. CheckTemplateRefs needs the finished tree, because
 * a reference may name any node in it; it reads the raw fields into throwaway components to
 * collect the references. Errors go through ReadContext::Fail, and the code after each call counts
 * on it not returning.
 */
#include "engine/core/object_template.h"

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/reflect/registry.h"

namespace engine {

using json = nlohmann::ordered_json;

namespace {

// The caller picks the z for two-number input: 0 for a position, 1 for a scale, so a scale of [2,
// 3] becomes (2, 3, 1).
Vec3 ReadVec(const json& j, reflect::ReadContext& ctx, float defaultZ) {
  if (!j.is_array() || (j.size() != 2 && j.size() != 3)) ctx.Fail("expected [x, y] or [x, y, z]");
  for (const auto& v : j)
    if (!v.is_number()) ctx.Fail("expected numbers");
  return {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : defaultZ};
}

// Fields absent from the JSON keep the values t already holds.
void ReadTransform(const json& j, Transform& t, reflect::ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    reflect::ReadContext::Scope s(ctx, it.key());
    if (it.key() == "position") {
      t.localPosition = ReadVec(it.value(), ctx, 0);
    } else if (it.key() == "rotation") {
      if (!it.value().is_number()) ctx.Fail("expected a number of degrees");
      t.localRotation = it.value().get<float>();
    } else if (it.key() == "scale") {
      t.localScale = ReadVec(it.value(), ctx, 1);
    } else {
      ctx.Fail("unknown transform field");
    }
  }
}

// The path starts below the root, whose own name is not part of it, and an empty path gives the
// root itself. "Body/Hand" takes the root's child Body, then Body's child Hand. Among siblings of
// the same name the first wins.
const TemplateNode* FindNode(const TemplateNode& root, std::string_view path) {
  const TemplateNode* node = &root;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const TemplateNode* next = nullptr;
    for (const auto& c : node->children)
      if (c.name == part) {
        next = &c;
        break;
      }
    if (!next) return nullptr;
    node = next;
    // Without the npos test, slash + 1 would wrap to 0 and the last part would be looked up again
    // one level further down.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return node;
}

void CheckNodeRefs(const TemplateNode& root, const TemplateNode& node, const std::string& file,
                   const reflect::Registry& registry) {
  for (const auto& entry : node.components) {
    if (!entry.type->createComponent) continue;
    // The component exists only so that ReadFields has somewhere to write; what matters here is
    // the list of references left in ctx.refs.
    auto scratch = entry.type->createComponent();
    reflect::ReadContext ctx{file, entry.fieldPath, true, {}};
    registry.ReadFields(*entry.type, scratch.get(), entry.fields, ctx);
    for (const auto& ref : ctx.refs) {
      // A separate context for each reference makes an error name that reference's field, not the
      // component's fields as a whole.
      reflect::ReadContext at{file, ref.fieldPath, true, {}};
      const TemplateNode* target = FindNode(root, ref.ref["ref"].get<std::string>());
      if (!target) at.Fail("reference to a missing object '" + ref.ref["ref"].get<std::string>() + "'");
      // A handle to a GameObject needs only the object to exist, so the component checks below do
      // not apply.
      if (ref.target == std::type_index(typeid(GameObject))) continue;
      const reflect::Type* wanted = registry.Find(ref.target);
      const reflect::Type* named = nullptr;
      if (ref.ref.contains("component")) {
        if (!ref.ref["component"].is_string()) at.Fail("\"component\" must be a type name");
        named = registry.FindByName(ref.ref["component"].get<std::string>());
        if (!named || named->kind != reflect::Kind::Component) at.Fail("unknown component type in reference");
        if (wanted && !registry.IsA(*named, *wanted)) at.Fail("referenced component is not a " + wanted->name);
      }
      // A handle to any component (the base type is not registered) takes the named type, or
      // whatever the object has.
      const reflect::Type* need = named ? named : wanted;
      bool found = false;
      for (const auto& c : target->components)
        if (!need || registry.IsA(*c.type, *need)) found = true;
      // A target that uses another template may get the component from there, which this tree
      // cannot show, so it is let through.
      if (!found && target->templatePath.empty())
        at.Fail("referenced object has no " + (need ? need->name : std::string("such")) + " component");
    }
  }
  // The root is passed on unchanged, since references in a child are also resolved from the top of
  // the tree.
  for (const auto& child : node.children) CheckNodeRefs(root, child, file, registry);
}

}  // namespace

// Each level of children calls this again with depth + 1, so the check against kMaxTemplateDepth
// bounds the recursion.
TemplateNode ParseTemplateNode(const json& j, const std::string& file, const std::string& path,
                               const reflect::Registry& registry, const LayerTable& layers, int depth) {
  reflect::ReadContext ctx{file, path, false, {}};
  if (depth > kMaxTemplateDepth) ctx.Fail("objects nest too deeply");
  if (!j.is_object()) ctx.Fail("expected an object");
  TemplateNode node;
  for (auto it = j.begin(); it != j.end(); ++it) {
    reflect::ReadContext::Scope s(ctx, it.key());
    const std::string& key = it.key();
    const json& v = it.value();
    if (key == "name") {
      if (!v.is_string()) ctx.Fail("expected a text");
      node.name = v.get<std::string>();
    } else if (key == "tag") {
      if (!v.is_string()) ctx.Fail("expected a text");
      node.tag = v.get<std::string>();
    } else if (key == "layer") {
      // Layers are accepted by name only: a number becomes -1 here and is refused like an unknown
      // name.
      int layer = v.is_string() ? layers.NameToLayer(v.get<std::string>()) : -1;
      if (layer < 0) ctx.Fail("unknown layer");
      node.layer = layer;
    } else if (key == "active") {
      if (!v.is_boolean()) ctx.Fail("expected true or false");
      node.active = v.get<bool>();
    } else if (key == "transform") {
      ReadTransform(v, node.transform, ctx);
      // Set even for an empty transform object, so it records that the key was present, not that a
      // value changed.
      node.hasTransform = true;
    } else if (key == "template") {
      if (!v.is_string() || v.get<std::string>().empty()) ctx.Fail("expected a template path");
      node.templatePath = v.get<std::string>();
    } else if (key == "components") {
      if (!v.is_array()) ctx.Fail("expected an array");
      for (std::size_t i = 0; i < v.size(); ++i) {
        reflect::ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
        const json& cj = v[i];
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) ctx.Fail("expected {\"type\": ...}");
        for (auto cit = cj.begin(); cit != cj.end(); ++cit)
          if (cit.key() != "type" && cit.key() != "fields") {
            reflect::ReadContext::Scope sk(ctx, cit.key());
            ctx.Fail("unknown component entry");
          }
        const reflect::Type* type = registry.FindByName(cj["type"].get<std::string>());
        if (!type || type->kind != reflect::Kind::Component) {
          reflect::ReadContext::Scope st(ctx, "type");
          ctx.Fail("unknown component type '" + cj["type"].get<std::string>() + "'");
        }
        if (!type->createComponent) ctx.Fail("component type " + type->name + " cannot be made from a template");
        TemplateNode::ComponentEntry entry;
        entry.type = type;
        // A component without "fields" gets an empty object, so CheckNodeRefs can read each entry
        // in the same way.
        entry.fields = cj.contains("fields") ? cj["fields"] : json::object();
        reflect::ReadContext::Scope sf(ctx, "fields");
        // Saved while the "fields" scope is open, because CheckNodeRefs later starts its context
        // from this path.
        entry.fieldPath = ctx.path;
        node.components.push_back(std::move(entry));
      }
    } else if (key == "children") {
      if (!v.is_array()) ctx.Fail("expected an array");
      for (std::size_t i = 0; i < v.size(); ++i) {
        reflect::ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
        // The child starts from the current path, so its errors are located from the top of the
        // file's tree.
        node.children.push_back(ParseTemplateNode(v[i], file, ctx.path, registry, layers, depth + 1));
      }
    } else {
      ctx.Fail("unknown object entry");
    }
  }
  // Checked after the loop because keys may come in any order; a node that uses a template may
  // leave its name out.
  if (node.name.empty() && node.templatePath.empty()) ctx.Fail("an object needs a name");
  return node;
}

void CheckTemplateRefs(const TemplateNode& root, const std::string& file, const reflect::Registry& registry) {
  CheckNodeRefs(root, root, file, registry);
}

}  // namespace engine
