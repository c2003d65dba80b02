/*
 * Copies the renderer's camera for its pixel size, then overwrites position and size; the copy
 * must come first, or it would undo them.
 */
#include "engine/render/camera_view.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/main_camera.h"
#include "engine/render/render_service.h"

namespace engine::render {

Camera SteadyView(const MainCamera& camera) {
  Camera view;
  if (auto* render = camera.world().FindService<RenderService>()) view = render->renderer().camera();
  view.position = camera.gameObject().Position().xy();
  view.orthographicSize = camera.orthographicSize;
  return view;
}

}  // namespace engine::render
