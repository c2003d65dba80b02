#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

/// A stretch of text that one font draws.
struct FontPiece {
  TTF_Font* font;
  std::string text;
};

/// The game's font at every size asked for, opened with SDL2_ttf. The file comes from a
/// setting or, failing that, from fontconfig ('sans-serif:lang=zh-cn'), so Chinese shows.
/// A character the font lacks is drawn from a fallback font that fontconfig names for it
/// (looked up once per character); one that no font has is drawn as a box (U+25A1) and
/// logged once.
class FontLibrary {
 public:
  /// The character shown for one no font has.
  static constexpr char32_t kMissingGlyph = U'\u25A1';

  FontLibrary() = default;
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;
  ~FontLibrary();

  /// Finds and checks the font file: `configuredPath` when not empty, else fontconfig's
  /// choice. False, with the reason in `error`, when there is none or it does not open.
  bool Open(const std::string& configuredPath, std::string& error);
  bool available() const { return !faces_.empty(); }
  /// The main font's file; empty when none is open.
  const std::string& path() const;

  /// The main font at `pixelSize` (clamped to 1..512), opened on first use; null without a font.
  TTF_Font* Get(int pixelSize);

  /// Splits UTF-8 `text` (valid) into pieces by the font that draws them at `pixelSize`; a
  /// character no font has becomes kMissingGlyph. Empty without a font.
  std::vector<FontPiece> Split(std::string_view text, int pixelSize);
  /// Width in pixels of `text` (valid UTF-8) drawn as Split draws it.
  int Measure(std::string_view text, int pixelSize);
  /// The advance in pixels of one character at `pixelSize`, from the font that draws it (the
  /// box for one no font has); kerning left out. Cached: O(1) after the first ask.
  int Advance(char32_t c, int pixelSize);

  /// fontconfig's file for Chinese sans-serif text, or empty.
  static std::string FindSystemCjkFont();
  /// fontconfig's best sans-serif file for a character, or empty; it may still lack it.
  static std::string FindFontFor(char32_t c);

 private:
  struct Face {
    std::string path;
    std::map<int, TTF_Font*> sizes;
  };
  static constexpr int kNoFace = -1;
  TTF_Font* FaceAt(int face, int pixelSize);
  /// Index into faces_ of the font that draws `c`, or kNoFace.
  int FaceFor(char32_t c);
  int LookUpFace(char32_t c);
  void CloseAll();

  std::vector<Face> faces_;  // [0] the main font, then fallbacks as they were found
  std::vector<std::int8_t> bmpFaces_;  // FaceFor's answers below U+10000; -2 not asked yet
  std::unordered_map<char32_t, int> otherFaces_;
  std::unordered_map<std::uint64_t, int> advances_;  // (size << 32 | character) to pixels
  bool ttfStarted_ = false;
};

}  // namespace engine::render
