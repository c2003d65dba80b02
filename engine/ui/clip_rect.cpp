/*
 * Registers a component without fields: being present and enabled is its whole setting.
 */
#include "engine/ui/clip_rect.h"

#include "engine/reflect/registry.h"

namespace engine::ui {

void ClipRect::Register(reflect::Registry& registry) { registry.Component<ClipRect>("ClipRect"); }

}  // namespace engine::ui
