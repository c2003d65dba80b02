#pragma once
#include "engine/ui/control.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

/// A control that runs `onClick` when clicked or submitted while interactable. It takes no drag
/// or wheel, so a drag begun on it scrolls the view it sits in and clicks nothing.
class Button : public Control {
 public:
  UiEvent<> onClick;

  bool Accepts(PointerEventKind kind) const override {
    return kind != PointerEventKind::Drag && kind != PointerEventKind::Scroll;
  }
  void OnClick(const PointerEvent& event) override;
  void OnSubmit() override;

  static void Register(reflect::Registry& registry);
};

}  // namespace engine::ui
