/*
 * Connects components to the renderer: enabling one puts its handle on a list of the world's
 * render service, and disabling takes it off. Render then places the camera, draws the listed
 * components into each target camera's texture, draws them again to the output, and adds the
 * queued texts last. Handles of destroyed components are dropped before the lists are walked. The
 * drawing code of sprites and labels is here too, turning their fields into draw parameters, as is
 * the registration of the field names used by reflection.
 */
#include "engine/render/render_service.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/render/main_camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/target_camera.h"
#include "engine/render/text_material.h"
#include "engine/render/text_label.h"
#include "engine/render/tile_map_renderer.h"

namespace engine::render {

namespace {
// Null when the world has no render service; the callers then do nothing, and a component enabled
// at that time is not added later by itself.
RenderService* CurrentService(const Component& c) { return c.world().FindService<RenderService>(); }
}  // namespace

void RenderComponent::OnEnable() {
  if (RenderService* s = CurrentService(*this)) s->Add(HandleAs<RenderComponent>());
}

void RenderComponent::OnDisable() {
  if (RenderService* s = CurrentService(*this)) s->Remove(HandleAs<RenderComponent>());
}

void MainCamera::OnEnable() {
  if (RenderService* s = CurrentService(*this)) s->SetMainCamera(HandleAs<MainCamera>());
}

void MainCamera::OnDisable() {
  if (RenderService* s = CurrentService(*this)) s->ClearMainCamera(HandleAs<MainCamera>());
}

void TargetCamera::OnEnable() {
  RenderService* s = CurrentService(*this);
  if (!s) return;
  // Makes the texture on the first enable only; later ones find it and keep it. The test of
  // `target` comes last, so a target chosen beforehand stays in use although the camera's own
  // texture is still made.
  if (!targetTexture.texture && s->renderer().MakeRenderTexture(targetTexture) && !target) {
    target = targetTexture.texture;
  }
  s->AddTargetCamera(HandleAs<TargetCamera>());
}

void TargetCamera::OnDisable() {
  // Leaves the texture alive, so what shows it keeps the last picture and enabling again costs no
  // new one.
  if (RenderService* s = CurrentService(*this)) s->RemoveTargetCamera(HandleAs<TargetCamera>());
}

void TargetCamera::OnDestroy() {
  RenderService* s = CurrentService(*this);
  if (!s) return;
  // Forgets the camera's own texture before it is released, so `target` doesn't keep a dead id. A
  // target that came from elsewhere is left alone and not released here.
  if (target == targetTexture.texture) target = {};
  s->renderer().ReleaseRenderTexture(targetTexture);
}

void SpriteRenderer::Draw(Renderer& renderer) {
  const WorldPose pose = gameObject().Pose();
  SpriteDrawParams p;
  p.position = pose.position.xy();
  p.rotation = pose.rotation;
  p.scale = {pose.scale.x, pose.scale.y};
  p.screenSpace = screenSpace;
  p.fillAmount = fillAmount;
  // Most of a big level's sprites are off the camera: they skip the material look-ups.
  if (material == SpriteMaterial::Sprite && !renderer.MayShow(sprite, p)) return;
  p.sortingLayer = sortingLayer;
  p.orderInLayer = orderInLayer;
  p.flipX = flipX;
  p.flipY = flipY;
  p.color = ToColor8(color);
  // Properties are floats even for switches, so on means above one half. When nothing was set, the
  // fallbacks give no outline, a white outline colour and no flash.
  p.outline = properties.GetFloat("_Outline") > 0.5f;
  p.outlineColor = properties.GetColor("_OutlineColor");
  p.flashAmount = properties.GetFloat("_FlashAmount");
  if (material == SpriteMaterial::Sprite) {
    p.texture = properties.GetTexture("_MainTex");
    renderer.DrawSprite(sprite, p);
    return;
  }
  SpriteEffect effect;
  effect.material = material;
  // The fallbacks here, -1 and 1, differ from GetFloat's usual 0 and apply until an effect sets
  // the property.
  effect.waveDistance = properties.GetFloat("_WaveDistanceFromCenter", -1);
  effect.waveSize = properties.GetFloat("_Size", 1);
  effect.texture = properties.GetTexture("_Collapse_Tex");
  effect.collapse = properties.GetFloat("_a");
  renderer.DrawSpriteEffect(sprite, p, effect);
}

void TextLabel::Draw(Renderer& renderer) {
  if (text.empty()) return;
  const WorldPose pose = gameObject().Pose();
  const Vec3 scale = pose.scale;
  TextStyle style;
  style.fontSize = fontSize;
  style.color = ToColor8(color);
  style.align = align;
  style.verticalAlign = verticalAlign;
  style.wrapWidth = wrapWidth;
  // Runs after the style's own fields are filled in, adding the outline to the same style.
  outline.ApplyTo(style);
  TextDrawParams p;
  p.position = pose.position.xy();
  p.space = screenSpace ? TextSpace::Screen : TextSpace::World;
  p.scale = {scale.x, scale.y};
  p.sortingLayer = sortingLayer;
  p.orderInLayer = orderInLayer;
  renderer.DrawText(text, style, p);
}

RenderService::RenderService(std::unique_ptr<RenderBackend> backend, std::filesystem::path assetsRoot,
                             bool headless)
    : renderer_(std::move(backend), std::move(assetsRoot)), headless_(headless) {}

bool RenderService::OpenFont(const std::string& configuredPath) {
  // Headless Worlds open it too: labels measure their text for layout without drawing it.
  std::string error;
  // A configured font that fails costs a warning, not the text: the next step tries again with an
  // empty path. Only when no font is open after both does this return false.
  if (!configuredPath.empty() && !renderer_.fonts().Open(configuredPath, error)) {
    LogWarning("render: the configured font does not open ({}); asking fontconfig", error);
  }
  if (!renderer_.fonts().available() && !renderer_.fonts().Open("", error)) {
    LogWarning("render: no font ({}); text is not drawn", error);
    return false;
  }
  LogInfo("render: font {}", renderer_.fonts().path());
  return true;
}

bool RenderService::ApplyDisplay(int width, int height, bool fullScreen) {
  if (renderer_.backend().SetDisplay(width, height, fullScreen)) return true;
  LogWarning("render: display {}x{}{} was refused", width, height, fullScreen ? " full screen" : "");
  return false;
}

bool RenderService::ApplyVSync(int count) {
  if (renderer_.backend().SetVSync(count)) return true;
  LogWarning("render: vertical sync {} was refused", count);
  return false;
}

bool RenderService::WriteScreenshot(const std::filesystem::path& path) {
  std::string error;
  if (!renderer_.SaveLastFrame(path, error)) {
    LogError("render: screenshot {} not written: {}", path.string(), error);
    return false;
  }
  LogInfo("render: screenshot written to {}", path.string());
  return true;
}

void RenderService::Add(Handle<RenderComponent> component) {
  // The search keeps a component from being listed, and so drawn, twice. New ones go to the back,
  // so disabling and enabling a component moves it behind the others.
  if (std::find(drawables_.begin(), drawables_.end(), component) == drawables_.end()) {
    drawables_.push_back(component);
  }
}

void RenderService::Remove(Handle<RenderComponent> component) { std::erase(drawables_, component); }

void RenderService::SetMainCamera(Handle<MainCamera> camera) {
  // Cameras queue in the order they were enabled, and Render uses the front one. When that is
  // disabled, the next takes over; enabled again, it waits at the back.
  if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) cameras_.push_back(camera);
}

void RenderService::ClearMainCamera(Handle<MainCamera> camera) { std::erase(cameras_, camera); }

void RenderService::AddTargetCamera(Handle<TargetCamera> camera) {
  if (std::find(targetCameras_.begin(), targetCameras_.end(), camera) == targetCameras_.end()) {
    targetCameras_.push_back(camera);
  }
}

void RenderService::RemoveTargetCamera(Handle<TargetCamera> camera) { std::erase(targetCameras_, camera); }

// Expects Render to have dropped the null handles, since Get's result is used unchecked. A Draw
// must not enable or disable drawing components, because Add and Remove change the list this loop
// is walking.
void RenderService::DrawAll() {
  for (const auto& h : drawables_) {
    RenderComponent* c = h.Get();
    if (!c->isActiveAndEnabled()) continue;
    try {
      c->Draw(renderer_);
    } catch (const std::exception& e) {
      // One broken drawer loses its own drawing, not the frame.
      LogError("render: {} on {} failed to draw: {}", c->TypeName(), c->gameObject().Path(), e.what());
    }
    // Asked after each drawer, even one that threw, so a refused mesh is reported under the
    // component that has just drawn.
    const std::string refusal = renderer_.TakeRefusal();
    if (refusal.empty() || std::find(refusedDrawers_.begin(), refusedDrawers_.end(), h) != refusedDrawers_.end()) {
      continue;
    }
    // Remembers the drawer so that its refusal is logged once, not in every pass of every frame.
    refusedDrawers_.push_back(h);
    LogError("render: {} on {} drew a mesh with {}; it is not drawn", c->TypeName(), c->gameObject().Path(), refusal);
  }
}

// Only queues the text, which lasts for one Render; a caller that wants it to stay queues it again
// each frame.
void RenderService::DrawTextNow(const Rect& rect, std::string text, const TextStyle& style) {
  textsNow_.push_back({rect, std::move(text), style});
}

void RenderService::DrawTextsNow() {
  for (const TextNow& t : textsNow_) {
    // Fractions of the rect at which the text is anchored, matching its alignment.
    const float across = t.style.align == TextAlign::Left ? 0.0f : t.style.align == TextAlign::Center ? 0.5f : 1.0f;
    const float down = t.style.verticalAlign == TextVerticalAlign::Top      ? 0.0f
                       : t.style.verticalAlign == TextVerticalAlign::Middle ? 0.5f
                                                                            : 1.0f;
    TextDrawParams p;
    // Top gives the larger y: a rect at (10, 20) sized 100 x 40 with centred, top-aligned text
    // anchors at (60, 60), and the same text aligned to the bottom at (60, 20).
    p.position = {t.rect.x + t.rect.w * across, t.rect.y + t.rect.h * (1 - down)};
    p.space = TextSpace::Screen;
    p.sortingLayer = 32767;
    p.orderInLayer = 32767;
    renderer_.DrawText(t.text, t.style, p);
  }
  textsNow_.clear();
}

void RenderService::Render() {
  const World* world = World::Current();
  // Unscaled, so slowing or pausing game time doesn't change how long debug lines last. Without a
  // current world no time passes for them.
  const float deltaTime = world ? world->time().unscaledDeltaTime : 0.0f;
  if (headless_) {
    // Drops the queued texts as well, which would otherwise pile up with no drawing to empty the
    // queue.
    textsNow_.clear();
    // Nothing is drawn, but debug lines still run out, or a headless run would hoard them.
    renderer_.debug().Render(renderer_.backend(), renderer_.camera(), deltaTime);
    return;
  }
  // Must come before front() is used, so that a destroyed camera hands over to the next. With none
  // left, the renderer's camera stays where it was.
  std::erase_if(cameras_, [](const Handle<MainCamera>& h) { return h.IsNull(); });
  if (!cameras_.empty()) {
    const MainCamera* main = cameras_.front().Get();
    // The shake offset goes into the renderer's copy only, leaving the object's position
    // untouched.
    renderer_.camera().position = main->gameObject().Position().xy() + main->viewOffset;
    renderer_.camera().orthographicSize = main->orthographicSize;
  }
  renderer_.BeginFrame();
  // A component destroyed without being disabled leaves a dead handle; drop those as we go.
  std::erase_if(drawables_, [](const Handle<RenderComponent>& h) { return h.IsNull(); });
  // Pruned too, or the record of reported drawers would grow as objects come and go.
  std::erase_if(refusedDrawers_, [](const Handle<RenderComponent>& h) { return h.IsNull(); });
  std::erase_if(targetCameras_, [](const Handle<TargetCamera>& h) { return h.IsNull(); });
  // Target passes come before the output, so sprites that show these textures get this frame's
  // picture. With two working target cameras each active drawer draws three times a frame, so a
  // Draw that advanced an animation would run it three times too fast.
  for (const auto& h : targetCameras_) {
    const TargetCamera* camera = h.Get();
    // A pass that doesn't begin is skipped whole, without EndTargetPass, and the remaining cameras
    // still get theirs.
    if (!renderer_.BeginTargetPass(camera->target, camera->gameObject().Position().xy(), camera->orthographicSize)) {
      continue;
    }
    DrawAll();
    renderer_.EndTargetPass();
  }
  DrawAll();
  // After the target passes, so queued texts reach the output but not the target textures.
  DrawTextsNow();
  // Collected once all passes are done, so problems from target textures and the output are
  // reported together.
  for (const auto& e : renderer_.TakeErrors()) LogWarning("render: {}", e);
  renderer_.EndFrame(deltaTime);
}

// The strings are the names reflection knows these types and fields by, so renaming a C++ member
// leaves them unchanged unless the string is edited too. A new field stays unknown to the registry
// until it is added here.
void RegisterRenderTypes(reflect::Registry& registry) {
  registry.Enum<SpriteShape>("SpriteShape", {{"Box", SpriteShape::Box},
                                             {"Circle", SpriteShape::Circle},
                                             {"Triangle", SpriteShape::Triangle},
                                             {"Image", SpriteShape::Image}});
  registry.Enum<TextAlign>("TextAlign",
                           {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
  registry.Enum<TextVerticalAlign>("TextVerticalAlign", {{"Top", TextVerticalAlign::Top},
                                                         {"Middle", TextVerticalAlign::Middle},
                                                         {"Bottom", TextVerticalAlign::Bottom}});
  registry.Enum<SpriteMaterial>("SpriteMaterial", {{"Sprite", SpriteMaterial::Sprite},
                                                   {"ShockWave", SpriteMaterial::ShockWave},
                                                   {"Collapse", SpriteMaterial::Collapse}});
  // Only the size is registered; the texture id belongs to the running backend and is made when
  // the camera is enabled.
  registry.Record<RenderTexture>("RenderTexture")
      .Field("width", &RenderTexture::width)
      .Field("height", &RenderTexture::height);
  registry.Record<TextMaterial>("TextMaterial")
      .Field("outlineWidth", &TextMaterial::outlineWidth)
      .Field("outlineColor", &TextMaterial::outlineColor);
  registry.Record<Rect>("Rect").Field("x", &Rect::x).Field("y", &Rect::y).Field("w", &Rect::w).Field("h", &Rect::h);
  registry.Record<Sprite>("Sprite")
      .Field("shape", &Sprite::shape)
      .Field("size", &Sprite::size)
      .Field("color", &Sprite::color)
      .Field("borderWidth", &Sprite::borderWidth)
      .Field("borderColor", &Sprite::borderColor)
      .Field("image", &Sprite::image)
      .Field("region", &Sprite::region)
      .Field("pixelsPerUnit", &Sprite::pixelsPerUnit)
      .Field("pivot", &Sprite::pivot);
  registry.Component<SpriteRenderer>("SpriteRenderer")
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("sortingLayer", &SpriteRenderer::sortingLayer)
      .Field("orderInLayer", &SpriteRenderer::orderInLayer)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("color", &SpriteRenderer::color)
      .Field("material", &SpriteRenderer::material)
      .Field("screenSpace", &SpriteRenderer::screenSpace)
      .Field("fillAmount", &SpriteRenderer::fillAmount);
  registry.Component<TextLabel>("TextLabel")
      .Field("text", &TextLabel::text)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("color", &TextLabel::color)
      .Field("align", &TextLabel::align)
      .Field("verticalAlign", &TextLabel::verticalAlign)
      .Field("wrapWidth", &TextLabel::wrapWidth)
      .Field("screenSpace", &TextLabel::screenSpace)
      .Field("outline", &TextLabel::outline)
      .Field("sortingLayer", &TextLabel::sortingLayer)
      .Field("orderInLayer", &TextLabel::orderInLayer);
  registry.Record<TileAppearance>("TileAppearance")
      .Field("tile", &TileAppearance::tile)
      .Field("sprite", &TileAppearance::sprite);
  registry.Component<TileMapRenderer>("TileMapRenderer")
      .Field("tiles", &TileMapRenderer::tiles)
      .Field("sortingLayer", &TileMapRenderer::sortingLayer)
      .Field("orderInLayer", &TileMapRenderer::orderInLayer)
      .Field("color", &TileMapRenderer::color);
  // `viewOffset` is left out, being a passing shift of the view rather than a setting.
  registry.Component<MainCamera>("MainCamera").Field("orthographicSize", &MainCamera::orthographicSize);
  // `target` is not registered either: OnEnable fills it from `targetTexture` when nothing else
  // has set it.
  registry.Component<TargetCamera>("TargetCamera")
      .Field("orthographicSize", &TargetCamera::orthographicSize)
      .Field("targetTexture", &TargetCamera::targetTexture);
}

}  // namespace engine::render
