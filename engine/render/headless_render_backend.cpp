#include "engine/render/headless_render_backend.h"

namespace engine::render {

bool HeadlessRenderBackend::SetDisplay(int width, int height, bool) {
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  return true;
}

TextureId HeadlessRenderBackend::CreateTexture(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  ++liveTextures_;
  return TextureId{nextTexture_++};
}

void HeadlessRenderBackend::DestroyTexture(TextureId texture) {
  if (texture) --liveTextures_;
}

}  // namespace engine::render
