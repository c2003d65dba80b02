/*
 * Keeps three separate lists of name and value pairs, one per value type, searched from the front
 * by two shared templates. The same name can therefore hold a float, a colour and a texture at
 * once.
 */
#include "engine/render/material_properties.h"

namespace engine::render {

namespace {

template <typename T>
void Set(std::vector<std::pair<std::string, T>>& list, std::string_view name, T value) {
  // Overwrites an existing entry, so a name occurs at most once in its list and Get can stop at
  // the first match. Both cost time in proportion to the list's length.
  for (auto& [key, v] : list) {
    if (key == name) {
      v = value;
      return;
    }
  }
  list.emplace_back(std::string(name), value);
}

template <typename T>
T Get(const std::vector<std::pair<std::string, T>>& list, std::string_view name, T fallback) {
  for (const auto& [key, v] : list) {
    if (key == name) return v;
  }
  return fallback;
}

}  // namespace

void MaterialProperties::SetFloat(std::string_view name, float value) { Set(floats_, name, value); }
float MaterialProperties::GetFloat(std::string_view name, float fallback) const {
  return Get(floats_, name, fallback);
}
void MaterialProperties::SetColor(std::string_view name, Color value) { Set(colors_, name, value); }
Color MaterialProperties::GetColor(std::string_view name, Color fallback) const {
  return Get(colors_, name, fallback);
}
void MaterialProperties::SetTexture(std::string_view name, TextureId value) { Set(textures_, name, value); }
TextureId MaterialProperties::GetTexture(std::string_view name) const { return Get(textures_, name, TextureId{}); }
// Forgets the texture ids without destroying the textures.
void MaterialProperties::Clear() {
  floats_.clear();
  colors_.clear();
  textures_.clear();
}

}  // namespace engine::render
