#include "engine/ui/canvas.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_service.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_service.h"

namespace engine::ui {

Vec2 Canvas::ScreenSize(World& world) {
  if (auto* service = world.FindService<render::RenderService>()) {
    auto& backend = service->renderer().backend();
    return {static_cast<float>(backend.width()), static_cast<float>(backend.height())};
  }
  return {1280, 720};
}

float Canvas::scaleFactor() const {
  const CanvasScaler* scaler = gameObject().TryGet<CanvasScaler>();
  return scaler ? scaler->scaleFactor() : 1.0f;
}

void Canvas::OnEnable() {
  RenderComponent::OnEnable();
  dirty_ = true;
  if (UIService* ui = UIService::Of(world())) ui->AddCanvas(HandleAs<Canvas>());
}

void Canvas::OnDisable() {
  RenderComponent::OnDisable();
  if (UIService* ui = UIService::Of(world())) ui->RemoveCanvas(HandleAs<Canvas>());
}

void Canvas::RebuildIfDirty() {
  if (!dirty_ && renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    if (ScreenSize(world()) != laidOutScreen_ || scaleFactor() != laidOutScale_) dirty_ = true;
  }
  if (dirty_) ForceRebuild();
}

void Canvas::ForceRebuild() {
  dirty_ = false;
  ++layoutVersion_;
  GameObject& self = gameObject();
  RectTransform* root = self.TryGet<RectTransform>();
  if (!root) return;
  if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    laidOutScreen_ = ScreenSize(world());
    laidOutScale_ = scaleFactor();
    const float s = laidOutScale_ > 0 ? laidOutScale_ : 1.0f;
    root->rectSize_ = laidOutScreen_ / s;
    root->anchorReference_ = {};
    const Vec2 at{root->pivot_.x * laidOutScreen_.x, root->pivot_.y * laidOutScreen_.y};
    Transform& t = self.transform();
    t.localPosition = {at.x, at.y, t.localPosition.z};
    t.localScale = {s, s, t.localScale.z};
  } else {
    root->rectSize_ = root->size_;
  }
  root->LayOutChildren();
}

void Canvas::Draw(render::Renderer& renderer) {
  RebuildIfDirty();
  render::MeshDrawParams params;
  if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    params.space = render::TextSpace::Screen;
    params.sortingLayer = sortOrder;
  } else {
    params.space = render::TextSpace::World;
    params.sortingLayer = sortingLayer;
    params.orderInLayer = orderInLayer;
  }
  DrawNode(gameObject(), renderer, params, static_cast<float>(renderer.backend().height()));
}

void Canvas::DrawNode(GameObject& node, render::Renderer& renderer, const render::MeshDrawParams& params,
                      float screenHeight) {
  if (!node.activeInHierarchy()) return;
  const Vec3 scale = node.LossyScale();
  if (scale.x == 0 || scale.y == 0) return;
  const ClipRect* clip = node.TryGet<ClipRect>();
  if (clip && !clip->enabled()) clip = nullptr;
  if (clip) renderer.PushClip(clip->OutputRect(&renderer.camera(), screenHeight));
  for (Image* image : node.GetComponents<Image>()) {
    if (image->enabled()) image->Draw(renderer, params, screenHeight);
  }
  for (Label* label : node.GetComponents<Label>()) {
    if (label->enabled()) label->Draw(renderer, params);
  }
  for (auto h : node.children()) {
    if (GameObject* child = h.Get()) DrawNode(*child, renderer, params, screenHeight);
  }
  if (clip) renderer.PopClip();
}

void ForceRebuild(GameObject& node) {
  if (Canvas* canvas = node.GetComponentInParent<Canvas>()) canvas->ForceRebuild();
}

void Canvas::Register(reflect::Registry& registry) {
  registry.Enum<CanvasRenderMode>("CanvasRenderMode", {{"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
                                                       {"WorldSpace", CanvasRenderMode::WorldSpace}});
  registry.Component<Canvas>("Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("sortOrder", &Canvas::sortOrder)
      .Field("sortingLayer", &Canvas::sortingLayer)
      .Field("orderInLayer", &Canvas::orderInLayer)
      .Field("initialSelection", &Canvas::initialSelection);
}

}  // namespace engine::ui
