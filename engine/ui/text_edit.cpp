/*
 * Holds the editing rules of a one-line field. Incoming UTF-8 passes through Clean into chars_,
 * where one element is one code point, so the caret and anchor are plain indexes into it. text_ is
 * a UTF-8 copy that Sync rebuilds, so an edit must change chars_, keep caret and anchor within 0
 * to length(), and call Sync before it returns.
 */
#include "engine/ui/text_edit.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace engine::ui {

namespace {

bool Dropped(char32_t c) {
  // C0 and C1 controls (tab, CR and LF among them), DEL, and the Unicode line and paragraph
  // separators: a one-line field shows none of them.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::string Utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  // The unchecked append does no validation; it relies on chars_ having come through Clean.
  for (const char32_t c : chars) utf8::unchecked::append(c, std::back_inserter(out));
  return out;
}

}  // namespace

std::u32string TextEdit::Clean(std::string_view raw) {
  std::u32string out;
  out.reserve(raw.size());
  auto it = raw.begin();
  while (it != raw.end()) {
    // Stays U+FFFD when decoding throws. The bytes 61 E2 82 62 give a, U+FFFD, b: 62 breaks off
    // the sequence E2 began, and the stray 82 is skipped with it.
    char32_t c = 0xFFFD;
    try {
      c = static_cast<char32_t>(utf8::next(it, raw.end()));
    } catch (const utf8::exception&) {
      // One bad byte becomes one replacement character; the walk goes on after it.
      ++it;
      while (it != raw.end() && (static_cast<unsigned char>(*it) & 0xC0) == 0x80) ++it;
    }
    if (!Dropped(c)) out.push_back(c);
  }
  return out;
}

std::string TextEdit::SelectedText() const {
  return Utf8(std::u32string_view(chars_).substr(static_cast<std::size_t>(selectionBegin()),
                                                 static_cast<std::size_t>(selectionEnd() - selectionBegin())));
}

std::string TextEdit::Prefix(int count) const {
  return Utf8(std::u32string_view(chars_).substr(0, static_cast<std::size_t>(std::clamp(count, 0, length()))));
}

void TextEdit::Sync() { text_ = Utf8(chars_); }

bool TextEdit::SetText(std::string_view text) {
  std::u32string clean = Clean(text);
  if (maxLength > 0 && clean.size() > static_cast<std::size_t>(maxLength)) clean.resize(static_cast<std::size_t>(maxLength));
  // Compared after cleaning and cutting, so setting "a\n" over "a" counts as no change.
  const bool changed = clean != chars_;
  chars_ = std::move(clean);
  Sync();
  caret_ = std::clamp(caret_, 0, length());
  anchor_ = std::clamp(anchor_, 0, length());
  return changed;
}

void TextEdit::SetCaret(int position, bool extend) {
  caret_ = std::clamp(position, 0, length());
  if (!extend) anchor_ = caret_;
}

void TextEdit::SelectAll() {
  anchor_ = 0;
  caret_ = length();
}

// Leaves text_ stale: a caller has to Sync after a true result.
bool TextEdit::EraseSelection() {
  if (!hasSelection()) return false;
  const int begin = selectionBegin();
  chars_.erase(static_cast<std::size_t>(begin), static_cast<std::size_t>(selectionEnd() - begin));
  caret_ = anchor_ = begin;
  return true;
}

bool TextEdit::Insert(std::string_view typed) {
  std::u32string clean = Clean(typed);
  const bool erased = EraseSelection();
  if (maxLength > 0) {
    // Room is counted after the selection is gone: with a limit of 5, pasting abc over two
    // characters of hello leaves 3, so ab goes in.
    const std::size_t room = static_cast<std::size_t>(std::max(maxLength - length(), 0));
    if (clean.size() > room) clean.resize(room);
  }
  if (clean.empty()) {
    // Empty input still deletes the selection, and text_ has to follow that.
    if (erased) Sync();
    return erased;
  }
  chars_.insert(static_cast<std::size_t>(caret_), clean);
  caret_ += static_cast<int>(clean.size());
  anchor_ = caret_;
  Sync();
  return true;
}

bool TextEdit::Backspace() {
  if (!EraseSelection()) {
    if (caret_ == 0) return false;
    chars_.erase(static_cast<std::size_t>(--caret_), 1);
    anchor_ = caret_;
  }
  Sync();
  return true;
}

bool TextEdit::Delete() {
  if (!EraseSelection()) {
    if (caret_ == length()) return false;
    chars_.erase(static_cast<std::size_t>(caret_), 1);
  }
  Sync();
  return true;
}

}  // namespace engine::ui
