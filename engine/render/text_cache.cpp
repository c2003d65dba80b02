/*
 * Keeps rendered labels in a map keyed by text and style, and keeps their keys in a second list
 * ordered by last use. Each map entry holds an iterator to its own key in that list, so both must
 * change together. Find and Insert move or put a label at the front; Trim takes labels from the
 * back and hands their textures to the backend.
 */
#include "engine/render/text_cache.h"

#include <cstring>

namespace engine::render {

TextCache::TextCache(RenderBackend& backend, std::size_t capacity)
    : backend_(backend), capacity_(capacity) {}

TextCache::~TextCache() { Clear(); }

// Alignment is left out, so labels differing only in alignment share an entry. An unused outline
// colour becomes the default, so it can't split entries either.
std::string TextCache::Key(std::string_view text, const TextStyle& style) {
  // The style's fields that change the pixels, packed ahead of the text.
  struct Packed {
    int fontSize;
    int wrapWidth;
    int outlineWidth;
    float lineSpacing;
    Color color;
    Color outlineColor;
  } packed{style.fontSize, style.wrapWidth, style.outlineWidth, style.lineSpacing, style.color,
           style.outlineWidth > 0 ? style.outlineColor : Color{}};
  std::string key(sizeof packed + text.size(), '\0');
  std::memcpy(key.data(), &packed, sizeof packed);
  std::memcpy(key.data() + sizeof packed, text.data(), text.size());
  return key;
}

const RenderedText* TextCache::Find(std::string_view text, const TextStyle& style) {
  const auto it = entries_.find(Key(text, style));
  if (it == entries_.end()) {
    ++misses_;
    return nullptr;
  }
  ++hits_;
  // Splicing moves the node without invalidating iterators, so the stored age stays correct.
  ages_.splice(ages_.begin(), ages_, it->second.age);
  return &it->second.rendered;
}

const RenderedText& TextCache::Insert(std::string_view text, const TextStyle& style,
                                      RenderedText rendered) {
  std::string key = Key(text, style);
  if (const auto it = entries_.find(key); it != entries_.end()) {
    // The old textures must go back before the assignment overwrites their ids.
    Release(it->second.rendered);
    it->second.rendered = std::move(rendered);
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return it->second.rendered;
  }
  ages_.push_front(key);
  auto [it, inserted] = entries_.emplace(std::move(key), Entry{std::move(rendered), ages_.begin()});
  return it->second.rendered;
}

void TextCache::Trim() {
  while (entries_.size() > capacity_) {
    const auto it = entries_.find(ages_.back());
    Release(it->second.rendered);
    entries_.erase(it);
    ages_.pop_back();
  }
}

void TextCache::Clear() {
  for (auto& [key, entry] : entries_) Release(entry.rendered);
  entries_.clear();
  ages_.clear();
}

void TextCache::Release(RenderedText& rendered) {
  for (auto& line : rendered.lines) {
    if (line.texture) backend_.DestroyTexture(line.texture);
  }
  rendered.lines.clear();
}

}  // namespace engine::render
