/*
 * Builds a World on a headless render backend with one canvas to hang test nodes on. MakeWorld has
 * to come first in a test, because AddNode and the pointers kept here rely on the canvas it
 * creates. A second call replaces the World and points them at the new one.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/render_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

// A headless World of a given screen size with one overlay canvas scaled from 2560 x 1440.
class UiWorld : public ::testing::Test {
 protected:
  void MakeWorld(int width, int height, float match) {
    world.reset();  // one World at a time on a thread
    world = std::make_unique<World>(WorldOptions{.logToStderr = false});
    RegisterUiTypes(world->registry());
    service = &world->AddService<render::RenderService>(std::make_unique<render::HeadlessRenderBackend>(width, height),
                                                         world->assets().root(), true);
    GameObject& root = world->CreateObject("Canvas");
    root.AddComponent<RectTransform>();
    canvas = &root.AddComponent<Canvas>();
    scaler = &root.AddComponent<CanvasScaler>();
    scaler->SetMatch(match);
  }

  // Without a parent the node hangs directly under the canvas.
  RectTransform& AddNode(const char* name, GameObject* parent = nullptr) {
    GameObject& o = world->CreateObject(name, parent ? parent : &canvas->gameObject());
    return o.AddComponent<RectTransform>();
  }

  std::unique_ptr<World> world;
  // These point into the World and dangle once it is reset.
  render::RenderService* service = nullptr;
  Canvas* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
};

}  // namespace engine::ui
