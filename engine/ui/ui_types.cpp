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

void RegisterUiTypes(reflect::Registry& registry) {
  if (!registry.Get<render::Sprite>()) render::RegisterRenderTypes(registry);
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
