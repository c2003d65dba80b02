/*
 * Sets bool and float parameters through a remembered index, searching by name again when the
 * animator or its layout number differs from the last call.
 */
#include "engine/anim/parameter_ref.h"

namespace engine::anim {

// A miss is remembered as -1 too, so an unknown name costs no new search here.
int ParameterRef::Resolve(const SpriteAnimator& animator) {
  // The plain component handle: comparing it costs no type check.
  if (animator.handle() != animator_ || animator.parameterLayout() != layout_) {
    animator_ = animator.handle();
    layout_ = animator.parameterLayout();
    index_ = animator.ParameterIndex(name_);
  }
  return index_;
}

void ParameterRef::SetBool(SpriteAnimator& animator, bool value) {
  const int index = Resolve(animator);
  if (index < 0)
    animator.SetBool(name_, value);
  else
    animator.SetBool(index, value);
}

void ParameterRef::SetFloat(SpriteAnimator& animator, float value) {
  const int index = Resolve(animator);
  if (index < 0)
    animator.SetFloat(name_, value);
  else
    animator.SetFloat(index, value);
}

}  // namespace engine::anim
