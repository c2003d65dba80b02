#pragma once
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/render_backend.h"
#include "engine/render/text_style.h"

namespace engine::render {

/// A label rendered into textures, one per line.
struct RenderedText {
  struct Line {
    TextureId texture;  // null for an empty line
    int width = 0;
    int height = 0;  // the texture's; lines advance by lineHeight
  };
  std::vector<Line> lines;
  int width = 0;       // the widest line
  int height = 0;      // all lines: lineHeight each
  int lineHeight = 0;  // the advance from one line to the next, outline included
};

/// Rendered labels by text, style and size, least recently used dropped first. Owns the
/// textures of its entries and gives them back to the backend when it drops them.
class TextCache {
 public:
  /// `capacity` labels at most; `backend` must outlive the cache.
  TextCache(RenderBackend& backend, std::size_t capacity);
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;
  ~TextCache();

  /// The cached label, or null; a hit becomes the most recently used. O(text length).
  const RenderedText* Find(std::string_view text, const TextStyle& style);
  /// Stores a label (replacing one of the same key) and gives it back.
  const RenderedText& Insert(std::string_view text, const TextStyle& style, RenderedText rendered);
  /// Drops the least recently used labels beyond the capacity. Called between frames, so no
  /// texture of the frame being drawn goes away.
  void Trim();
  void Clear();

  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }
  std::size_t hits() const { return hits_; }
  std::size_t misses() const { return misses_; }

 private:
  struct Entry {
    RenderedText rendered;
    std::list<std::string>::iterator age;
  };
  std::string Key(std::string_view text, const TextStyle& style);
  void Release(RenderedText& rendered);

  RenderBackend& backend_;
  std::size_t capacity_;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> ages_;  // most recent first
  std::size_t hits_ = 0;
  std::size_t misses_ = 0;
};

}  // namespace engine::render
