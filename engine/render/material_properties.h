#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/color.h"
#include "engine/render/render_backend.h"

namespace engine::render {

/// Named shader-style parameters of one renderer, so that effects change one sprite and not
/// every sprite that shares its picture. The sprite renderer reads "_Outline" (1 on, 0 off),
/// "_OutlineColor", "_FlashAmount" (0 to 1, towards white) and "_MainTex" (a texture shown in
/// place of the sprite's picture), and its distortions their own (see SpriteMaterial).
class MaterialProperties {
 public:
  void SetFloat(std::string_view name, float value);
  /// The value, or `fallback` when never set.
  float GetFloat(std::string_view name, float fallback = 0) const;
  void SetColor(std::string_view name, Color value);
  Color GetColor(std::string_view name, Color fallback = Color::White()) const;
  /// A texture the properties name, not owned: whoever made it releases it.
  void SetTexture(std::string_view name, TextureId value);
  /// The texture, or none when never set.
  TextureId GetTexture(std::string_view name) const;
  void Clear();

 private:
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, TextureId>> textures_;
};

}  // namespace engine::render
