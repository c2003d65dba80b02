#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/color.h"

namespace engine::render {

/// Pixels in memory: RGBA, 8 bits a channel, rows top to bottom without padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

  Color At(int x, int y) const;
  void Set(int x, int y, Color c);
};

/// Reads a PNG (or any format SDL_image knows); nothing, with the reason in `error`, on failure.
std::optional<Image> LoadImageFile(const std::filesystem::path& path, std::string& error);

/// Writes a PNG; false, with the reason in `error`, on failure.
bool SavePng(const Image& image, const std::filesystem::path& path, std::string& error);

/// The same shape in white: colour channels 255, alpha kept. Tinted, it draws outlines and
/// white flashes of the picture.
Image Silhouette(const Image& image);

}  // namespace engine::render
