#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/anim/sprite_animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::anim {

/// A parameter name kept with its index on the animator it was last used with: for code that
/// sets the same parameters every frame. The name is looked up again only for another animator
/// or once that animator's parameters were laid out anew; an unknown name goes through the
/// named setters, which log it once. Setting a value the parameter already holds changes nothing.
class ParameterRef {
 public:
  explicit ParameterRef(std::string_view name) : name_(name) {}

  const std::string& name() const { return name_; }
  void SetBool(SpriteAnimator& animator, bool value);
  void SetFloat(SpriteAnimator& animator, float value);

 private:
  /// The index on `animator`, -1 when it has no parameter of this name.
  int Resolve(const SpriteAnimator& animator);

  std::string name_;
  Handle<Component> animator_;
  std::uint32_t layout_ = 0;
  int index_ = -1;
};

}  // namespace engine::anim
