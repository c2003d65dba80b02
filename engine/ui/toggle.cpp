/*
 * Switches toggles on and off, with an enabled group letting SetOn leave one of its members on at
 * a time. SetOn applies the group's rules and reaches the new state through Apply, which stores
 * it, shows it and notifies. The group keeps no list: membership is each toggle's own group
 * handle, looked up afresh.
 */
#include "engine/ui/toggle.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/image.h"

namespace engine::ui {

void Toggle::SetOn(bool value, bool notify) {
  if (value == isOn_) return;
  ToggleGroup* g = group.Get();
  if (!g || !g->isActiveAndEnabled()) {
    Apply(value, notify);
    return;
  }
  if (!value) {
    // Without allowAllOff the last toggle on stays on, so clicking it does nothing.
    if (g->allowAllOff || g->FirstOn(this)) Apply(false, notify);
    return;
  }
  // The others go off first; their handlers may switch yet another on, which then goes off in
  // turn. Bounded, so that handlers fighting over the group cannot loop for ever.
  int rounds = 0;
  while (Toggle* other = g->FirstOn(this)) {
    if (++rounds > 64) {
      LogWarning("ui: {}: the toggle group's handlers keep switching toggles on", gameObject().Path());
      return;
    }
    other->Apply(false, notify);
  }
  if (!isOn_) Apply(true, notify);
}

void Toggle::Apply(bool value, bool notify) {
  if (value == isOn_) return;
  // Stored before the event, so a handler that reads isOn() or calls SetOn with the same value
  // finds it settled.
  isOn_ = value;
  ShowGraphic();
  if (notify) onValueChanged.Invoke(value);
}

void Toggle::ShowGraphic() const {
  if (Image* check = graphic.Get()) check->SetEnabled(isOn_);
}

void Toggle::OnClick(const PointerEvent&) {
  if (IsInteractable()) SetOn(!isOn_);
}

void Toggle::OnSubmit() {
  if (IsInteractable()) SetOn(!isOn_);
}

void Toggle::OnEnable() {
  Control::OnEnable();
  ShowGraphic();
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> all;
  // Searches from the root of the group's own tree, so members may sit anywhere in it, but toggles
  // under another root are not found and each call costs a full walk.
  gameObject().Root().GetComponentsInChildren<Toggle>(all);
  std::erase_if(all, [this](const Toggle* t) { return t->group.Get() != this || !t->isActiveAndEnabled(); });
  return all;
}

Toggle* ToggleGroup::FirstOn(const Toggle* except) const {
  for (Toggle* t : Toggles()) {
    if (t != except && t->isOn()) return t;
  }
  return nullptr;
}

void Toggle::Register(reflect::Registry& registry) {
  registry.Component<Toggle>("Toggle")
      .Base<Control>()
      .Field("isOn", &Toggle::isOn_)
      .Field("graphic", &Toggle::graphic)
      .Field("group", &Toggle::group)
      .Field("onValueChanged", &Toggle::onValueChanged);
}

void ToggleGroup::Register(reflect::Registry& registry) {
  registry.Component<ToggleGroup>("ToggleGroup").Field("allowAllOff", &ToggleGroup::allowAllOff);
}

}  // namespace engine::ui
