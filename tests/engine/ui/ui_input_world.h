#pragma once
#include <gtest/gtest.h>

#include "engine/input/input_service.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_service.h"
#include "tests/engine/ui/ui_world.h"

namespace engine::ui {

// A UiWorld with input and the UI service, at 2560 x 1440 (one canvas unit a pixel); input goes
// in only through InputDevices::Inject.
class UiInputWorld : public UiWorld {
 protected:
  static constexpr Vec2 kCentre{1280, 720};

  void MakeInputWorld() {
    MakeWorld(2560, 1440, 0);
    input = &world->AddService<input::InputService>(false);
    ui = &world->AddService<UIService>(*world);
  }

  void Inject(const char* path, Vec2 value) { ASSERT_TRUE(input->devices().Inject(path, value)); }
  void Inject(const char* path, float value) { Inject(path, Vec2{value, 0}); }
  void MoveTo(Vec2 at) { Inject("<Mouse>/position", at); }
  void Press(bool down) { Inject("<Mouse>/leftButton", down ? 1.0f : 0.0f); }
  // Press and release at `at`, a frame each.
  void ClickAt(Vec2 at) {
    MoveTo(at);
    Press(true);
    world->Tick();
    Press(false);
    world->Tick();
  }

  // A control of `size` centred at `at` (canvas units from its parent's centre), tinting its own
  // image.
  template <class T>
  T& AddControl(const char* name, Vec2 at, Vec2 size = {200, 100}, GameObject* parent = nullptr) {
    RectTransform& rt = AddNode(name, parent);
    rt.SetSize(size);
    rt.SetAnchoredPosition(at);
    Image& image = rt.gameObject().AddComponent<Image>();
    T& c = rt.gameObject().AddComponent<T>();
    c.targetGraphic = image.HandleAs<Image>();
    return c;
  }

  input::InputService* input = nullptr;
  UIService* ui = nullptr;
};

}  // namespace engine::ui
