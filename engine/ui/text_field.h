#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/text_edit.h"
#include "engine/ui/text_edit_keys.h"

namespace engine::reflect {
class Registry;
}

namespace engine::ui {

class Image;
class Label;

/// A one-line text field. Its label is "<field>/Clip/Text" and its placeholder, shown while the
/// text is empty, "<field>/Clip/Placeholder"; "Clip" is the viewport the text scrolls in
/// sideways to keep the caret in view. The label shows the text exactly (rich text off). The
/// text is UTF-8; the caret and selection count code points. While editing it takes typed
/// text and the edit keys (TextEditKeys), holds the keyboard from actions but for their
/// pass-through keys, and keeps SDL's text input on. Enter gives onSubmit then onEditEnd;
/// Escape, a press elsewhere or deselection give onEditEnd; every change of the text gives
/// onChanged. Editing starts on a click, on Submit, on Activate and on being selected; a field
/// that is not interactable does not start.
/// The field owns the label's anchored x (its scroll). The caret is drawn by
/// "Clip/Text/Caret" and the selection by a SelectionHighlight on the label's node, both made
/// on first use; the label is kept left-aligned.
class TextField : public Control {
 public:
  /// Each gets the field's text.
  UiEvent<std::string> onChanged;
  UiEvent<std::string> onSubmit;
  UiEvent<std::string> onEditEnd;

  /// Tint of the selected text's highlight.
  Color selectionColor{0.66f, 0.81f, 1.0f, 0.75f};
  Color caretColor{1, 1, 1, 1};
  /// Caret blinks a second; 0 keeps it shown.
  float caretBlinkRate = 0.85f;
  /// Canvas units.
  float caretWidth = 2;

  const std::string& text() const { return edit_.text(); }
  /// Replaces the text (cleaned and cut as typed text is); with `notify`, onChanged runs when
  /// it differs from the text before.
  void SetText(std::string text, bool notify = true);
  /// 0 for no limit; cuts the text now when it is longer.
  int maxLength() const { return edit_.maxLength; }
  void SetMaxLength(int length);
  /// In code points; setting clamps to 0 .. the text's length and clears the selection.
  int caretPosition() const { return edit_.caret(); }
  void SetCaretPosition(int position);
  int selectionAnchor() const { return edit_.anchor(); }
  /// The text from its start up to the caret.
  std::string TextToCaret() const { return edit_.Prefix(edit_.caret()); }

  bool editing() const { return editing_; }
  /// Editing now or ended this frame: navigation and submit leave such a field alone.
  bool busyThisFrame() const;
  /// Starts editing with all the text selected; nothing when already editing.
  void Activate();
  /// Ends editing with onEditEnd; nothing when not editing.
  void Deactivate();

  /// The label and placeholder, found by path on each call (null when missing).
  Label* textLabel() const;
  Label* placeholder() const;
  /// How far the text is scrolled left inside "Clip", in canvas units.
  float scroll() const { return scroll_; }
  /// Whether the caret is drawn this frame.
  bool caretShown() const;

  void OnSelect() override;
  void OnDeselect() override;
  void OnSubmit() override { Activate(); }
  void OnClick(const PointerEvent& event) override;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  static void Register(reflect::Registry& registry);

 private:
  void EndEditing(bool submit);
  /// Shows the text in the label, scrolls it and places the caret and selection.
  void Refresh();
  GameObject* Clip() const;
  /// The label, set up for the field the first time it is seen.
  Label* PreparedLabel();
  /// "Clip/Text/Caret", made on first use.
  Image* Caret(GameObject& textNode);
  void ReleaseKeyboard();

  TextEdit edit_;
  TextEditKeys keys_;
  std::string text_;     // the text a template sets; taken in at Awake
  int maxLength_ = 0;    // likewise
  bool editing_ = false;
  bool holdsKeyboard_ = false;
  std::uint64_t endedFrame_ = ~std::uint64_t{0};
  std::uint64_t activatedFrame_ = ~std::uint64_t{0};
  Handle<Label> prepared_;
  std::vector<float> offsets_;  // caret places of the text last measured
  std::string measured_;
  int measuredSize_ = 0;
  float textX_ = 0;  // the label's anchored x unscrolled
  double blinkStart_ = 0;
  float scroll_ = 0;
};

}  // namespace engine::ui
