#pragma once
#include <map>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

/// The game's font at every size asked for, opened with SDL2_ttf. The file comes from a
/// setting or, failing that, from fontconfig ('sans-serif:lang=zh-cn'), so Chinese shows.
class FontLibrary {
 public:
  FontLibrary() = default;
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;
  ~FontLibrary();

  /// Finds and checks the font file: `configuredPath` when not empty, else fontconfig's
  /// choice. False, with the reason in `error`, when there is none or it does not open.
  bool Open(const std::string& configuredPath, std::string& error);
  bool available() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  /// The font at `pixelSize` (clamped to 1..512), opened on first use; null without a font.
  TTF_Font* Get(int pixelSize);

  /// fontconfig's file for Chinese sans-serif text, or empty.
  static std::string FindSystemCjkFont();

 private:
  std::string path_;
  std::map<int, TTF_Font*> fonts_;
  bool ttfStarted_ = false;
};

}  // namespace engine::render
