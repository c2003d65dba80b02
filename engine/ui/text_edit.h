#pragma once
#include <string>
#include <string_view>

namespace engine::ui {

/// One line of editable text with a caret and a selection, both counted in code points. Text
/// coming in (set, typed or pasted) is cleaned first: broken UTF-8 becomes U+FFFD, control
/// characters and line breaks are dropped, and what passes `maxLength` code points is cut.
/// Every edit is O(length).
class TextEdit {
 public:
  /// Code points at most; 0 for no limit. Takes effect at the next change.
  int maxLength = 0;

  const std::string& text() const { return text_; }
  /// The text as code points.
  const std::u32string& chars() const { return chars_; }
  /// In code points.
  int length() const { return static_cast<int>(chars_.size()); }
  /// Where typing goes, 0 to length(); the selection runs from anchor() to caret().
  int caret() const { return caret_; }
  int anchor() const { return anchor_; }
  bool hasSelection() const { return caret_ != anchor_; }
  int selectionBegin() const { return caret_ < anchor_ ? caret_ : anchor_; }
  int selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  std::string SelectedText() const;
  /// The text's first `count` code points, as UTF-8.
  std::string Prefix(int count) const;

  /// Replaces the whole text; the caret keeps its place, clamped. True when the text changed.
  bool SetText(std::string_view text);
  /// Moves the caret, clamped to the text; `extend` keeps the anchor, making a selection.
  void SetCaret(int position, bool extend = false);
  void SelectAll();

  /// Replaces the selection (or inserts at the caret) with `typed`, cleaned and cut to the
  /// limit, and puts the caret after it. True when the text changed.
  bool Insert(std::string_view typed);
  /// Removes the selection, else the code point before (Backspace) or after (Delete) the caret.
  bool Backspace();
  bool Delete();
  void Left(bool extend) { SetCaret(hasSelection() && !extend ? selectionBegin() : caret_ - 1, extend); }
  void Right(bool extend) { SetCaret(hasSelection() && !extend ? selectionEnd() : caret_ + 1, extend); }
  void Home(bool extend) { SetCaret(0, extend); }
  void End(bool extend) { SetCaret(length(), extend); }

  /// `raw` as one clean line of code points.
  static std::u32string Clean(std::string_view raw);

 private:
  bool EraseSelection();
  void Sync();

  std::u32string chars_;
  std::string text_;  // chars_ as UTF-8
  int caret_ = 0;
  int anchor_ = 0;
};

}  // namespace engine::ui
