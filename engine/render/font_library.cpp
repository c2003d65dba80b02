/*
 * Picks a font face for each character and opens faces at the sizes asked for. Open installs the
 * main font as face 0, and LookUpFace adds fallbacks behind it. Split, Measure and Advance rely on
 * FaceFor, which remembers its answers as indices into faces_, so entries there must not be
 * removed or reordered unless the caches are cleared too, as CloseAll does. The library owns the
 * fonts it hands out: they stay valid until the next successful Open or its destruction.
 */
#include "engine/render/font_library.h"

#include <SDL_ttf.h>
#include <fmt/format.h>
#include <utf8.h>

#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace engine::render {

namespace {

// Differs from kNoFace, which is a remembered answer and must not cause another lookup.
constexpr std::int8_t kNotAsked = -2;

// Gives the command's output without trailing line ends. A command that cannot start, or fails
// without printing, reads as empty.
std::string RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

void ReportMissing(char32_t c) {
  LogWarning("render: no font has U+{:04X}; it shows as a box", static_cast<std::uint32_t>(c));
}

}  // namespace

FontLibrary::~FontLibrary() {
  // Fonts must be closed while SDL_ttf is still running.
  CloseAll();
  if (ttfStarted_) TTF_Quit();
}

void FontLibrary::CloseAll() {
  for (Face& face : faces_) {
    for (auto& [size, font] : face.sizes) TTF_CloseFont(font);
  }
  faces_.clear();
  // The remembered indices and advances describe the faces just closed, so they go with them.
  bmpFaces_.clear();
  otherFaces_.clear();
  advances_.clear();
}

const std::string& FontLibrary::path() const {
  // Static, so the returned reference outlives the call.
  static const std::string kNone;
  return faces_.empty() ? kNone : faces_.front().path;
}

std::string FontLibrary::FindSystemCjkFont() {
  return RunCommand("fc-match -f '%{file}' 'sans-serif:lang=zh-cn' 2>/dev/null");
}

std::string FontLibrary::FindFontFor(char32_t c) {
  // Doubled braces are fmt's escape for single ones, and the character goes in as hex: U+4E2D
  // becomes charset=4e2d.
  return RunCommand(fmt::format("fc-match -f '%{{file}}' 'sans-serif:charset={:x}' 2>/dev/null",
                                static_cast<std::uint32_t>(c)));
}

bool FontLibrary::Open(const std::string& configuredPath, std::string& error) {
  // Started once however often Open is called, to match the single TTF_Quit in the destructor.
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
  // Opened before the old fonts are closed, so a failed Open leaves the current font in use. The
  // probe then stays as the main font's size 16, which LookUpFace asks for.
  TTF_Font* probe = TTF_OpenFont(candidate.c_str(), 16);
  if (!probe) {
    error = "font file " + candidate + ": " + TTF_GetError();
    return false;
  }
  CloseAll();
  faces_.push_back({candidate, {{16, probe}}});
  return true;
}

TTF_Font* FontLibrary::FaceAt(int face, int pixelSize) {
  if (face < 0 || face >= static_cast<int>(faces_.size())) return nullptr;
  // Clamped before the search, so sizes 600 and 512 share one opened font.
  pixelSize = std::clamp(pixelSize, 1, 512);
  Face& f = faces_[static_cast<std::size_t>(face)];
  if (const auto it = f.sizes.find(pixelSize); it != f.sizes.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(f.path.c_str(), pixelSize);
  // A failure is not stored, so the next request tries again.
  if (font) f.sizes[pixelSize] = font;
  return font;
}

TTF_Font* FontLibrary::Get(int pixelSize) { return FaceAt(0, pixelSize); }

int FontLibrary::LookUpFace(char32_t c) {
  auto provides = [this, c](int face) {
    // The characters a font covers do not depend on its size, so one size answers for all.
    TTF_Font* font = FaceAt(face, 16);
    return font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) != 0;
  };
  if (provides(0)) return 0;
  const std::string file = FindFontFor(c);
  if (file.empty()) return kNoFace;
  auto it = std::find_if(faces_.begin(), faces_.end(), [&](const Face& f) { return f.path == file; });
  // When the file is new this equals the old length, which is the index push_back gives it.
  int face = static_cast<int>(it - faces_.begin());
  if (it == faces_.end()) {
    // Faces beyond what a byte of bmpFaces_ holds are not worth opening.
    if (faces_.size() >= 100) return kNoFace;
    faces_.push_back({file, {}});
  }
  // fontconfig names its nearest match even when that lacks the character, so the face is checked
  // before it is accepted.
  return provides(face) ? face : kNoFace;
}

int FontLibrary::FaceFor(char32_t c) {
  if (c < 0x10000) {
    if (bmpFaces_.empty()) bmpFaces_.assign(0x10000, kNotAsked);
    // This reference stays valid through LookUpFace, which may grow faces_ but does not touch
    // bmpFaces_.
    std::int8_t& known = bmpFaces_[c];
    if (known == kNotAsked) {
      known = static_cast<std::int8_t>(LookUpFace(c));
      if (known == kNoFace) ReportMissing(c);
    }
    return known;
  }
  const auto it = otherFaces_.find(c);
  if (it != otherFaces_.end()) return it->second;
  const int face = LookUpFace(c);
  if (face == kNoFace) ReportMissing(c);
  otherFaces_.emplace(c, face);
  return face;
}

std::vector<FontPiece> FontLibrary::Split(std::string_view text, int pixelSize) {
  std::vector<FontPiece> pieces;
  if (faces_.empty()) return pieces;
  // Matches no index FaceFor can return, so the first character starts a piece.
  int current = kNoFace - 1;
  auto it = text.begin();
  while (it != text.end()) {
    const auto start = it;
    // Moves `it` past the character, so start to `it` spans its bytes. The decoding is unchecked,
    // which is why the text must be valid UTF-8.
    char32_t c = static_cast<char32_t>(utf8::unchecked::next(it));
    int face = FaceFor(c);
    const bool replaced = face == kNoFace;
    if (replaced) {
      c = kMissingGlyph;
      // If no font has the box either, the main font is used.
      face = std::max(FaceFor(c), 0);
    }
    if (face != current) {
      TTF_Font* font = FaceAt(face, pixelSize);
      // A face that does not open at this size drops the character; `current` still names the last
      // piece's face.
      if (!font) continue;
      pieces.push_back({font, {}});
      current = face;
    }
    if (replaced) {
      utf8::unchecked::append(c, std::back_inserter(pieces.back().text));
    } else {
      pieces.back().text.append(start, it);
    }
  }
  return pieces;
}

int FontLibrary::Measure(std::string_view text, int pixelSize) {
  int width = 0;
  for (const FontPiece& piece : Split(text, pixelSize)) {
    int w = 0;
    int h = 0;
    // Each piece is measured alone, so no kerning applies across a change of font.
    TTF_SizeUTF8(piece.font, piece.text.c_str(), &w, &h);
    width += w;
  }
  return width;
}

int FontLibrary::Advance(char32_t c, int pixelSize) {
  if (faces_.empty()) return 0;
  pixelSize = std::clamp(pixelSize, 1, 512);
  // Size 16 and 'A' give 0x1000000041. The key is made before `c` may become the box, so a missing
  // character is cached under its own code.
  const std::uint64_t key = static_cast<std::uint64_t>(pixelSize) << 32 | c;
  if (const auto it = advances_.find(key); it != advances_.end()) return it->second;
  int face = FaceFor(c);
  if (face == kNoFace) {
    c = kMissingGlyph;
    face = std::max(FaceFor(c), 0);
  }
  int advance = 0;
  TTF_Font* font = FaceAt(face, pixelSize);
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  if (font) TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minX, &maxX, &minY, &maxY, &advance);
  // An advance of 0 from a font that did not open is remembered as well.
  advances_.emplace(key, advance);
  return advance;
}

}  // namespace engine::render
