/*
 * Moves pictures between files and tightly packed RGBA memory through SDL surfaces, and gives
 * access to single pixels. Loading copies the pixels out of SDL's surface, while saving lends the
 * image's own buffer to a temporary one.
 */
#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine::render {

Color Image::At(int x, int y) const {
  // Widened before multiplying, so large pictures don't overflow int. No range check: x and y must
  // lie inside the picture. At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Color c) {
  std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

std::optional<Image> LoadImageFile(const std::filesystem::path& path, std::string& error) {
  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  if (!loaded) {
    error = path.string() + ": " + IMG_GetError();
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    error = path.string() + ": " + SDL_GetError();
    return std::nullopt;
  }
  Image image(rgba->w, rgba->h);
  // Copied row by row, because a surface's pitch may exceed width * 4 while the image has no
  // padding.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(&image.rgba[static_cast<std::size_t>(y) * rgba->w * 4],
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_FreeSurface(rgba);
  return image;
}

bool SavePng(const Image& image, const std::filesystem::path& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "no picture to write";
    return false;
  }
  // The surface borrows the image's buffer, so the image must outlive it; freeing the surface
  // leaves the pixels alone.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
      image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    error = SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(surface, path.string().c_str()) == 0;
  if (!ok) error = path.string() + ": " + IMG_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

Image Silhouette(const Image& image) {
  Image out = image;
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
  }
  return out;
}

}  // namespace engine::render
