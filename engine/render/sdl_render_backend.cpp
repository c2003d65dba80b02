#include "engine/render/sdl_render_backend.h"

#include <SDL.h>

namespace engine::render {

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::Create(const WindowOptions& options,
                                                           std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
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
  return backend;
}

SdlRenderBackend::~SdlRenderBackend() {
  for (SDL_Texture* t : textures_) {
    if (t) SDL_DestroyTexture(t);
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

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

bool SdlRenderBackend::SetDisplay(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) return false;
  if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  if (!fullScreen) SDL_SetWindowSize(window_, width, height);
  return true;
}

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
  if (!texture) return;
  SDL_SetTextureBlendMode(texture, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, d.tint.r, d.tint.g, d.tint.b);
  SDL_SetTextureAlphaMod(texture, d.tint.a);
  SDL_Rect source;
  if (d.source) {
    source = {static_cast<int>(d.source->x), static_cast<int>(d.source->y),
              static_cast<int>(d.source->w), static_cast<int>(d.source->h)};
  }
  const SDL_FRect target{d.target.x, d.target.y, d.target.w, d.target.h};
  const int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
  if (d.angle == 0 && flip == 0) {
    SDL_RenderCopyF(renderer_, texture, d.source ? &source : nullptr, &target);
  } else {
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
  convertBuffer_.resize(image.rgba.size());
  SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4,
                    SDL_PIXELFORMAT_ARGB8888, convertBuffer_.data(), image.width * 4);
  SDL_UpdateTexture(texture, nullptr, convertBuffer_.data(), image.width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  if (!freeSlots_.empty()) {
    const int slot = freeSlots_.back();
    freeSlots_.pop_back();
    textures_[slot] = texture;
    return TextureId{slot + 1};
  }
  textures_.push_back(texture);
  return TextureId{static_cast<int>(textures_.size())};
}

void SdlRenderBackend::DestroyTexture(TextureId id) {
  SDL_Texture* texture = Find(id);
  if (!texture) return;
  SDL_DestroyTexture(texture);
  textures_[id.value - 1] = nullptr;
  freeSlots_.push_back(id.value - 1);
}

SDL_Texture* SdlRenderBackend::Find(TextureId id) const {
  if (id.value <= 0 || id.value > static_cast<int>(textures_.size())) return nullptr;
  return textures_[id.value - 1];
}

bool SdlRenderBackend::ReadPixels(Image& out) {
  out = Image(width(), height());
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                              out.width * 4) == 0;
}

}  // namespace engine::render
