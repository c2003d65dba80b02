/*
 * A pointer click and a Submit both end in `onClick`, and each checks interactability at the
 * moment it arrives.
 */
#include "engine/ui/button.h"

#include "engine/reflect/registry.h"

namespace engine::ui {

void Button::OnClick(const PointerEvent&) {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnSubmit() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::Register(reflect::Registry& registry) {
  registry.Component<Button>("Button").Base<Control>().Field("onClick", &Button::onClick);
}

}  // namespace engine::ui
