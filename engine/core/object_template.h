#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/transform.h"

namespace engine {

namespace reflect {
struct Type;
class Registry;
}  // namespace reflect

class LayerTable;

/// One object of a template or scene file, as authored:
///   { "name": "Body", "tag": "Entity", "layer": "Player", "active": true,
///     "transform": { "position": [0, 1], "rotation": 0, "scale": [1, 1] },
///     "components": [ { "type": "SpriteRenderer", "fields": { "color": "#FF0000" } } ],
///     "children": [ ... ] }
/// A node may instead name another template: { "template": "Entity/Bullet/Ball", "name": ... }.
/// Handle fields reference objects of the same file: { "ref": "Body/Hand" } ("" is the root),
/// optionally with "component": "TypeName".
struct TemplateNode {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Transform transform;
  struct ComponentEntry {
    const reflect::Type* type = nullptr;
    nlohmann::ordered_json fields;
    std::string fieldPath;  // for messages: "children[0].components[1].fields"
  };
  std::vector<ComponentEntry> components;
  std::vector<TemplateNode> children;
  std::string templatePath;  // set when the node instantiates another template
  bool hasTransform = false;
};

/// A parsed template file ("Character/Tessaly" -> assets/Character/Tessaly.json).
struct ObjectTemplate {
  std::string path;
  std::string file;
  TemplateNode root;
};

/// How deep objects (and templates inside templates) may nest in one file.
constexpr int kMaxTemplateDepth = 32;

/// Parses one node (recursively) and checks every component type, field and reference it names.
/// Throws AssetError naming the file and the field path.
TemplateNode ParseTemplateNode(const nlohmann::ordered_json& json, const std::string& file, const std::string& path,
                               const reflect::Registry& registry, const LayerTable& layers, int depth = 0);

/// Checks that every reference in the tree names an object (and component) of that tree.
void CheckTemplateRefs(const TemplateNode& root, const std::string& file, const reflect::Registry& registry);

}  // namespace engine
