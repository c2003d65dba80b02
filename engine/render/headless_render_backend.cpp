/*
 * Stands in for a real output by tracking just the output size, the live texture ids with their
 * sizes, and the cursor state. Creation hands out rising ids from one counter shared by textures
 * and render targets.
 */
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
  sizes_[nextTexture_] = {image.width, image.height};
  return TextureId{nextTexture_++};
}

TextureId HeadlessRenderBackend::CreateRenderTarget(int width, int height) {
  // 0 x 0 is a valid request, but one zero side alone, such as 0 x 5, is refused.
  if (width < 0 || height < 0 || (width == 0) != (height == 0)) return {};
  ++liveTextures_;
  sizes_[nextTexture_] = {width, height};
  return TextureId{nextTexture_++};
}

void HeadlessRenderBackend::DestroyTexture(TextureId texture) {
  // Counts down only when the id was live, so destroying it twice or passing the null id changes
  // nothing.
  if (sizes_.erase(texture.value) > 0) --liveTextures_;
}

bool HeadlessRenderBackend::TextureSize(TextureId texture, int& width, int& height) const {
  const auto it = sizes_.find(texture.value);
  if (it == sizes_.end()) return false;
  const bool follows = it->second.width == 0;
  width = follows ? width_ : it->second.width;
  height = follows ? height_ : it->second.height;
  return true;
}

}  // namespace engine::render
