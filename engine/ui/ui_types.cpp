/*
 * Describes the UI types to the reflection registry. RegisterUiTypes is the entry point: it makes
 * sure the render types are there, records the event types, then lets each component register
 * itself. Event types get custom read, copy and remap functions, because only their file listeners
 * are data.
 */
#include "engine/ui/ui_types.h"

#include "engine/reflect/registry.h"
#include "engine/render/render_service.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/control.h"
#include "engine/ui/hole_cover.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/linear_layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/size_fitter.h"
#include "engine/ui/text_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
namespace {

// An event field reads as its list of file listeners. A copy takes only those (code listeners
// capture the original control), pointed into the copied tree.
template <class... A>
void RegisterUiEvent(reflect::Registry& registry, std::string name) {
  using Event = UiEvent<A...>;
  // The type of the value the event carries, void for none. UiEvent allows at most one type, so
  // the expansion below yields a single argument.
  const std::type_index value = [] {
    if constexpr (sizeof...(A) == 0) {
      return std::type_index(typeid(void));
    } else {
      return std::type_index(typeid(A)...);
    }
  }();
  reflect::Type& t = registry.Record<Event>(std::move(name)).type();
  // `value` is captured by copy, since the function is kept in the registry's type and runs after
  // this call has returned.
  t.readJson = [value](const reflect::Registry& r, void* dst, const nlohmann::ordered_json& j, reflect::ReadContext& ctx) {
    detail::ReadFileListeners(r, static_cast<Event*>(dst)->fileListeners, j, ctx, value);
  };
  // Assigns one member only: listeners_ and lastId_ in the destination stay as they were.
  t.copy = [](void* dst, const void* src) {
    static_cast<Event*>(dst)->fileListeners = static_cast<const Event*>(src)->fileListeners;
  };
  t.remapHandles = [](const reflect::Registry& r, void* v, const reflect::HandleRemap& remap) {
    detail::RemapFileListeners(r, static_cast<Event*>(v)->fileListeners, remap);
  };
}

}  // namespace

void RegisterUiTypes(reflect::Registry& registry) {
  // Sprite stands for the whole render set: if it is registered, the set is taken as present and
  // not registered again.
  if (!registry.Get<render::Sprite>()) render::RegisterRenderTypes(registry);
  registry.EnsureType<Handle<Component>>();
  // The events come before the controls, so UiEvent<bool>, for one, is already recorded when
  // Toggle, which has such a field, registers.
  RegisterUiEvent<>(registry, "UiEvent");
  RegisterUiEvent<bool>(registry, "UiEvent<Boolean>");
  RegisterUiEvent<float>(registry, "UiEvent<Single>");
  RegisterUiEvent<Vec2>(registry, "UiEvent<Vector2>");
  RegisterUiEvent<std::string>(registry, "UiEvent<String>");
  RectTransform::Register(registry);
  Canvas::Register(registry);
  CanvasScaler::Register(registry);
  ClipRect::Register(registry);
  Control::Register(registry);
  Button::Register(registry);
  Toggle::Register(registry);
  ToggleGroup::Register(registry);
  Slider::Register(registry);
  Scrollbar::Register(registry);
  ScrollView::Register(registry);
  Image::Register(registry);
  HoleCover::Register(registry);
  Label::Register(registry);
  registry.Record<LayoutPadding>("LayoutPadding")
      .Field("left", &LayoutPadding::left)
      .Field("right", &LayoutPadding::right)
      .Field("top", &LayoutPadding::top)
      .Field("bottom", &LayoutPadding::bottom);
  GridLayout::Register(registry);
  HorizontalLayout::Register(registry);
  VerticalLayout::Register(registry);
  SizeFitter::Register(registry);
  TextField::Register(registry);
}

}  // namespace engine::ui
