#include "engine/render/font_library.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace engine::render {

FontLibrary::~FontLibrary() {
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  if (ttfStarted_) TTF_Quit();
}

std::string FontLibrary::FindSystemCjkFont() {
  FILE* pipe = popen("fc-match -f '%{file}' 'sans-serif:lang=zh-cn' 2>/dev/null", "r");
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool FontLibrary::Open(const std::string& configuredPath, std::string& error) {
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      error = TTF_GetError();
      return false;
    }
    ttfStarted_ = true;
  }
  const std::string candidate = configuredPath.empty() ? FindSystemCjkFont() : configuredPath;
  if (candidate.empty()) {
    error = "no font set and fontconfig found none for sans-serif:lang=zh-cn";
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(candidate, ec)) {
    error = "font file " + candidate + " does not exist";
    return false;
  }
  TTF_Font* probe = TTF_OpenFont(candidate.c_str(), 16);
  if (!probe) {
    error = "font file " + candidate + ": " + TTF_GetError();
    return false;
  }
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
  fonts_[16] = probe;
  path_ = candidate;
  return true;
}

TTF_Font* FontLibrary::Get(int pixelSize) {
  if (path_.empty()) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  if (const auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(path_.c_str(), pixelSize);
  if (font) fonts_[pixelSize] = font;
  return font;
}

}  // namespace engine::render
