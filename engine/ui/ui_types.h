#pragma once

namespace engine::reflect {
class Registry;
}

namespace engine::ui {

/// Adds the canvas UI's components and records to a World's type registry (the render types
/// too, when they are not there yet).
void RegisterUiTypes(reflect::Registry& registry);

}  // namespace engine::ui
