/*
 * Draws through SDL's 2D renderer into one window, and keeps the textures in a table of slots that
 * callers name by id. Draws go to the bound render target, or to the window when none is bound.
 * Render targets can be made again inside their slots, so their ids outlive a resize or a device
 * reset. The event watch only notes that targets were lost; BeginFrame does the remaking, so it
 * has to run before the frame's drawing.
 */
#include "engine/render/sdl_render_backend.h"

#include <SDL.h>

#include <cmath>
#include <cstddef>

#include "engine/core/log.h"

namespace engine::render {

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::Create(const WindowOptions& options,
                                                           std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // From here on, an early return destroys the partly built backend, and its destructor undoes
  // whatever was made, the video subsystem included. The failed init above returns before there is
  // an object, so nothing is undone for it.
  std::unique_ptr<SdlRenderBackend> backend(new SdlRenderBackend());
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (options.display.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  backend->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, options.display.width,
                                      options.display.height, flags);
  if (!backend->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  Uint32 rendererFlags = options.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  if (options.display.vSync > 0 && !options.software) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
  backend->renderer_ = SDL_CreateRenderer(backend->window_, -1, rendererFlags);
  if (!backend->renderer_ && !options.software) {
    // No GPU renderer here (a virtual display, say): draw in software instead.
    backend->renderer_ = SDL_CreateRenderer(backend->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!backend->renderer_) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(backend->renderer_, SDL_BLENDMODE_BLEND);
  // The watch holds a raw pointer to the backend, which stays put on the heap while the unique_ptr
  // changes hands. It is added only once a renderer exists, which is why the destructor tests
  // renderer_ before removing it.
  SDL_AddEventWatch(&SdlRenderBackend::WatchEvents, backend.get());
  // Recording the size now keeps the first BeginFrame from taking an unchanged output for a
  // resize.
  SDL_GetRendererOutputSize(backend->renderer_, &backend->outputWidth_, &backend->outputHeight_);
  return backend;
}

// The watch goes first, so no event reaches a half-destroyed object. Textures go before the
// renderer, because destroying an SDL renderer frees its textures too and would leave the slots
// dangling.
SdlRenderBackend::~SdlRenderBackend() {
  if (renderer_) SDL_DelEventWatch(&SdlRenderBackend::WatchEvents, this);
  for (const Slot& slot : textures_) {
    if (slot.texture) SDL_DestroyTexture(slot.texture);
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Asks SDL on every call, since outputWidth_ is refreshed only in BeginFrame.
int SdlRenderBackend::width() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlRenderBackend::height() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlRenderBackend::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

// Full screen takes the desktop's resolution, so the size is checked but not applied there. In a
// window it is set after leaving full screen. Targets that follow the output are remade by the
// next BeginFrame that sees a new size.
bool SdlRenderBackend::SetDisplay(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) return false;
  if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  if (!fullScreen) SDL_SetWindowSize(window_, width, height);
  return true;
}

// Any positive count becomes plain vsync: 2 asks SDL for the same as 1.
bool SdlRenderBackend::SetVSync(int count) {
  return SDL_RenderSetVSync(renderer_, count > 0 ? 1 : 0) == 0;
}

void SdlRenderBackend::Clear(Color c) {
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}

void SdlRenderBackend::FillRect(const Rect& r, Color c) {
  // An opaque fill needs no blending; the software renderer blends every pixel if told to.
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_FRect rect{r.x, r.y, r.w, r.h};
  SDL_RenderFillRectF(renderer_, &rect);
}

void SdlRenderBackend::DrawLine(Vec2 from, Vec2 to, Color c) {
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderDrawLineF(renderer_, from.x, from.y, to.x, to.y);
}

void SdlRenderBackend::DrawTexture(const TextureDraw& d) {
  SDL_Texture* texture = Find(d.texture);
  if (!texture || d.texture == currentTarget_) return;  // a target cannot draw into itself
  // Blend mode, tint and alpha are state kept on the SDL texture, so each draw sets them all;
  // otherwise the last draw's values would carry over.
  SDL_SetTextureBlendMode(texture, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, d.tint.r, d.tint.g, d.tint.b);
  SDL_SetTextureAlphaMod(texture, d.tint.a);
  SDL_Rect source;
  if (d.source) {
    // Fractions are cut off, so a source x of 10.7 reads from texel 10. Without a source the rect
    // stays unset and null is passed, meaning the whole texture.
    source = {static_cast<int>(d.source->x), static_cast<int>(d.source->y),
              static_cast<int>(d.source->w), static_cast<int>(d.source->h)};
  }
  const SDL_FRect target{d.target.x, d.target.y, d.target.w, d.target.h};
  const int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
  if (d.angle == 0 && flip == 0) {
    SDL_RenderCopyF(renderer_, texture, d.source ? &source : nullptr, &target);
  } else {
    // The null centre makes SDL turn the quad about the middle of its target, clockwise in
    // degrees.
    SDL_RenderCopyExF(renderer_, texture, d.source ? &source : nullptr, &target, d.angle, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

void SdlRenderBackend::Present() { SDL_RenderPresent(renderer_); }

TextureId SdlRenderBackend::CreateTexture(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  // ARGB8888 is the window's own layout: the software renderer then blends with its fast
  // per-pixel-alpha blitter instead of converting every pixel.
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!texture) return {};
  // The buffer is a member so that its memory serves later uploads. The conversion reads and
  // writes rows of width * 4 bytes, so image.rgba must hold height such rows.
  convertBuffer_.resize(image.rgba.size());
  SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4,
                    SDL_PIXELFORMAT_ARGB8888, convertBuffer_.data(), image.width * 4);
  SDL_UpdateTexture(texture, nullptr, convertBuffer_.data(), image.width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return Store({texture});
}

// Ids are the index plus one, which leaves 0 as the null id: the first slot, index 0, is id 1. The
// slot freed last is reused first, so a caller must drop an id once its texture is destroyed; the
// same number may soon name another texture.
TextureId SdlRenderBackend::Store(const Slot& slot) {
  if (!freeSlots_.empty()) {
    const int index = freeSlots_.back();
    freeSlots_.pop_back();
    textures_[index] = slot;
    return TextureId{index + 1};
  }
  textures_.push_back(slot);
  return TextureId{static_cast<int>(textures_.size())};
}

void SdlRenderBackend::DestroyTexture(TextureId id) {
  SDL_Texture* texture = Find(id);
  if (!texture) return;
  // A bound target is released while its id still resolves, so that neither SDL nor currentTarget_
  // is left on a destroyed texture.
  if (id == currentTarget_) SetRenderTarget({});
  SDL_DestroyTexture(texture);
  // Emptying the slot makes Find return null for this id, so destroying it twice in a row cannot
  // list the index as free twice.
  textures_[id.value - 1] = {};
  freeSlots_.push_back(id.value - 1);
}

// Null for the null id, an id past the table, a freed slot, or a target that could not be made
// again.
SDL_Texture* SdlRenderBackend::Find(TextureId id) const {
  if (id.value <= 0 || id.value > static_cast<int>(textures_.size())) return nullptr;
  return textures_[id.value - 1].texture;
}

SDL_Texture* SdlRenderBackend::MakeTarget(const Slot& slot, int width, int height) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, slot.scaleMode == ScaleMode::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // A new texture's pixels are undefined: start from clear.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  // Binds through SDL directly rather than SetRenderTarget, so currentTarget_ still holds true
  // once the previous target is put back.
  SDL_SetRenderTarget(renderer_, texture);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, previous);
  return texture;
}

TextureId SdlRenderBackend::CreateRenderTarget(int width, int height) {
  // Both sizes zero means follow the output; only one zero, such as 0 x 256, is refused.
  if (width < 0 || height < 0 || (width == 0) != (height == 0)) return {};
  Slot slot;
  slot.target = true;
  slot.followsOutput = width == 0;
  if (slot.followsOutput) {
    width = this->width();
    height = this->height();
  }
  slot.texture = MakeTarget(slot, width, height);
  if (!slot.texture) return {};
  return Store(slot);
}

// The null id is valid and selects the window. An id that is dead or not a target also selects the
// window, but returns false.
bool SdlRenderBackend::SetRenderTarget(TextureId target) {
  SDL_Texture* texture = Find(target);
  const bool ok = !target || (texture && textures_[target.value - 1].target);
  if (!ok) target = {};
  if (target != currentTarget_) {
    SDL_SetRenderTarget(renderer_, target ? texture : nullptr);
    currentTarget_ = target;
  }
  // The clip is lifted on every call, even when the target is unchanged, so a clip must be set
  // after binding.
  SDL_RenderSetClipRect(renderer_, nullptr);
  return ok;
}

void SdlRenderBackend::SetScaleMode(TextureId id, ScaleMode mode) {
  SDL_Texture* texture = Find(id);
  if (!texture) return;
  // Kept in the slot as well, so that MakeTarget can apply it again when the target is remade.
  textures_[id.value - 1].scaleMode = mode;
  SDL_SetTextureScaleMode(texture, mode == ScaleMode::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void SdlRenderBackend::SetCursor(bool visible, bool grabbed) {
  // Packs both flags into one number to skip repeated calls: visible and free is 1, hidden and
  // grabbed is 2, both is 3.
  const int state = (visible ? 1 : 0) + (grabbed ? 2 : 0);
  if (state == cursorState_) return;
  cursorState_ = state;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  if (window_) SDL_SetWindowGrab(window_, grabbed ? SDL_TRUE : SDL_FALSE);
}

void SdlRenderBackend::SetClipRect(const Rect* clip) {
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  // Whole pixels covering the rect; an empty rect would lift SDL's clip, so keep one pixel
  // outside everything instead.
  SDL_Rect r{static_cast<int>(std::floor(clip->x)), static_cast<int>(std::floor(clip->y)), 0, 0};
  // The far edge is rounded up from the full sum, not from the width alone: x 10.9 and w 5 cover
  // 10 to 16, six pixels, where five would lose the last column.
  r.w = static_cast<int>(std::ceil(clip->x + clip->w)) - r.x;
  r.h = static_cast<int>(std::ceil(clip->y + clip->h)) - r.y;
  if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderBackend::DrawGeometry(TextureId id, std::span<const Vertex> vertices, std::span<const int> indices,
                                    bool blend) {
  const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  SDL_Texture* texture = nullptr;
  if (id) {
    texture = Find(id);
    if (!texture || id == currentTarget_) return;
    SDL_SetTextureBlendMode(texture, mode);
    // Clears any tint left by DrawTexture, so the vertex colours alone shade the mesh.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  // Without a texture, SDL blends geometry by the renderer's draw mode, so that is set as well as
  // the texture's own.
  SDL_SetRenderDrawBlendMode(renderer_, mode);
  if (vertices.empty() || indices.empty()) return;
  // The vertices are interleaved: each pointer starts at its field in the first vertex and steps
  // by sizeof(Vertex). Changing the type of a Vertex field must keep it readable as SDL expects:
  // float pairs for position and uv, four bytes for colour.
  const auto* base = reinterpret_cast<const std::uint8_t*>(vertices.data());
  SDL_RenderGeometryRaw(renderer_, texture, reinterpret_cast<const float*>(base + offsetof(Vertex, position)),
                        sizeof(Vertex), reinterpret_cast<const SDL_Color*>(base + offsetof(Vertex, color)),
                        sizeof(Vertex), reinterpret_cast<const float*>(base + offsetof(Vertex, uv)), sizeof(Vertex),
                        static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()),
                        sizeof(int));
}

bool SdlRenderBackend::TextureSize(TextureId id, int& width, int& height) const {
  SDL_Texture* texture = Find(id);
  return texture && SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) == 0;
}

// SDL calls this as events are queued, which may be in the middle of drawing, so it touches no
// textures. The return value is ignored for a watch.
int SdlRenderBackend::WatchEvents(void* backend, SDL_Event* event) {
  if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
    static_cast<SdlRenderBackend*>(backend)->targetsLost_ = true;
  }
  return 0;
}

// Replaces each target's texture inside its slot, so ids stay valid, but the pictures are gone and
// the new ones start cleared. With `onlyFollowing`, fixed-size targets keep their textures and
// contents.
void SdlRenderBackend::RemakeTargets(bool onlyFollowing) {
  const TextureId current = currentTarget_;
  // Unbound first, since the bound texture may be among those destroyed; it is bound again by id
  // at the end, which finds the new texture.
  SetRenderTarget({});
  int remade = 0;
  for (Slot& slot : textures_) {
    if (!slot.texture || !slot.target || (onlyFollowing && !slot.followsOutput)) continue;
    int w = outputWidth_;
    int h = outputHeight_;
    // A fixed size is not stored in the slot, so it is read from the old texture before that is
    // destroyed.
    if (!slot.followsOutput) SDL_QueryTexture(slot.texture, nullptr, nullptr, &w, &h);
    SDL_DestroyTexture(slot.texture);
    slot.texture = MakeTarget(slot, w, h);
    ++remade;
  }
  SetRenderTarget(current);
  if (!onlyFollowing) LogWarning("render: the device lost its render targets; {} made again", remade);
}

void SdlRenderBackend::BeginFrame() {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const bool resized = w != outputWidth_ || h != outputHeight_;
  // Stored before any remake, because RemakeTargets sizes the following targets from these fields.
  outputWidth_ = w;
  outputHeight_ = h;
  // Loss is handled first because a full remake also gives the following targets the new size, so
  // a resize in the same frame needs no second pass.
  if (targetsLost_) {
    targetsLost_ = false;
    RemakeTargets(false);
  } else if (resized) {
    RemakeTargets(true);
  }
}

bool SdlRenderBackend::ReadPixels(Image& out) {
  // The image is replaced before the read, so the old contents are gone even on failure. Call it
  // before Present, after which SDL does not promise what the back buffer holds.
  out = Image(width(), height());
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                              out.width * 4) == 0;
}

}  // namespace engine::render
