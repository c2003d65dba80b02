#pragma once
#include "engine/render/camera.h"

namespace engine::render {

class MainCamera;

/// The main camera's steady view, for turning screen points into world points and back: centred
/// on the camera's object with its size, at the renderer's output size (1280 x 720 without a
/// renderer, as headless Worlds have). The shake (`viewOffset`) is left out, so what is worked
/// out from the view does not shake with it.
Camera SteadyView(const MainCamera& camera);

}  // namespace engine::render
