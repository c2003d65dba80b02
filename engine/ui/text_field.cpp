/*
 * Runs a text field by joining a TextEdit, which holds the text, to the label, caret and highlight
 * that show it. Activate opens an editing session and takes the keyboard, Update feeds each
 * frame's input through keys_ into edit_, and EndEditing closes the session and raises the closing
 * events. Refresh brings the scene nodes in line with edit_, and runs ahead of the handlers so
 * that they find the display up to date. text_ is the copy that reflection sees and has to follow
 * edit_.
 */
#include "engine/ui/text_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/reflect/registry.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selection_highlight.h"
#include "engine/ui/text_input_service.h"
#include "engine/ui/ui_service.h"

namespace engine::ui {

namespace {

constexpr const char* kTextPath = "Clip/Text";
constexpr const char* kPlaceholderPath = "Clip/Placeholder";
constexpr const char* kCaretName = "Caret";

input::InputDevices* Devices(World& world) {
  auto* service = world.FindService<input::InputService>();
  return service ? &service->devices() : nullptr;
}

}  // namespace

Label* TextField::textLabel() const {
  GameObject* node = gameObject().FindChild(kTextPath);
  return node ? node->TryGet<Label>() : nullptr;
}

Label* TextField::placeholder() const {
  GameObject* node = gameObject().FindChild(kPlaceholderPath);
  return node ? node->TryGet<Label>() : nullptr;
}

GameObject* TextField::Clip() const { return gameObject().FindChild("Clip"); }

void TextField::Awake() {
  // The limit is set first, so that a template's text is cut as it is taken in; no event is
  // raised.
  edit_.maxLength = std::max(maxLength_, 0);
  edit_.SetText(text_);
  text_ = edit_.text();
  Refresh();
}

Label* TextField::PreparedLabel() {
  Label* label = textLabel();
  // This early return also protects textX_: read again later, the label's x could already include
  // the scroll.
  if (!label || label->HandleAs<Label>() == prepared_) return label;
  // Once per label, whenever it appears: the field shows its text exactly, on one line,
  // measured from the left edge.
  prepared_ = label->HandleAs<Label>();
  label->SetRichText(false);
  label->wrap = false;
  // Alignments count three to a row, left one first: 5 gives row 1 and becomes 3, the left one of
  // the same row.
  const int row = static_cast<int>(label->alignment) / 3;
  label->alignment = static_cast<TextAnchor>(row * 3);
  if (RectTransform* rt = label->gameObject().TryGet<RectTransform>()) textX_ = rt->anchoredPosition().x;
  scroll_ = 0;
  return label;
}

void TextField::SetText(std::string text, bool notify) {
  const bool changed = edit_.SetText(text);
  text_ = edit_.text();
  Refresh();
  if (changed && notify) onChanged.Invoke(edit_.text());
}

void TextField::SetMaxLength(int length) {
  maxLength_ = std::max(length, 0);
  edit_.maxLength = maxLength_;
  // The by-value parameter copies the text before edit_ changes it; onChanged runs if the new
  // limit cut something.
  SetText(edit_.text());
}

void TextField::SetCaretPosition(int position) {
  edit_.SetCaret(position);
  blinkStart_ = world().time().realtimeSinceStartup;
  Refresh();
}

bool TextField::busyThisFrame() const { return editing_ || endedFrame_ == world().time().frameCount; }

bool TextField::caretShown() const {
  if (!editing_ || edit_.hasSelection()) return false;
  if (caretBlinkRate <= 0) return true;
  // At 0.85 blinks a second a period lasts about 1.18 s, the first 0.59 s with the caret shown, so
  // resetting blinkStart_ makes the caret visible at once.
  const double period = 1.0 / caretBlinkRate;
  return std::fmod(world().time().realtimeSinceStartup - blinkStart_, period) < period / 2;
}

void TextField::OnSelect() {
  Control::OnSelect();
  Activate();
}

void TextField::OnDeselect() {
  Control::OnDeselect();
  EndEditing(false);
}

void TextField::OnClick(const PointerEvent&) { Activate(); }

void TextField::Activate() {
  if (editing_ || !IsInteractable()) return;
  // Set before SetSelected below, so an OnSelect that it brings about finds the session open and
  // returns at the check above.
  editing_ = true;
  activatedFrame_ = world().time().frameCount;
  edit_.SelectAll();
  keys_.Reset();
  blinkStart_ = world().time().realtimeSinceStartup;
  TextInputService::Of(world()).Start();
  if (input::InputDevices* devices = Devices(world())) devices->SetKeyboardCaptured(true);
  holdsKeyboard_ = true;
  Refresh();
  // Selected too, so that a press elsewhere or a new selection ends the editing.
  if (UIService* ui = UIService::Of(world()); ui && ui->selected() != objectHandle()) ui->SetSelected(objectHandle());
}

void TextField::Deactivate() { EndEditing(false); }

void TextField::ReleaseKeyboard() {
  // Keeps Start and Stop paired: EndEditing and OnDestroy may both come here, and a second Stop
  // would take away another field's count.
  if (!holdsKeyboard_) return;
  holdsKeyboard_ = false;
  if (input::InputDevices* devices = Devices(world())) devices->SetKeyboardCaptured(false);
  TextInputService::Of(world()).Stop();
}

void TextField::EndEditing(bool submit) {
  if (!editing_) return;
  // Cleared first, so a handler or deselection that leads back here does nothing.
  editing_ = false;
  endedFrame_ = world().time().frameCount;
  edit_.SetCaret(edit_.caret());
  // Comes before the events: a handler may activate another field, and a later release would
  // switch off the keyboard capture that field has just set.
  ReleaseKeyboard();
  if (isActiveAndEnabled()) Refresh();
  if (submit) onSubmit.Invoke(edit_.text());
  onEditEnd.Invoke(edit_.text());
}

void TextField::OnDisable() {
  Control::OnDisable();
  EndEditing(false);
}

void TextField::OnDestroy() { ReleaseKeyboard(); }

void TextField::Update() {
  if (!editing_) return;
  input::InputDevices* devices = Devices(world());
  if (!devices) return;
  // Caret moves do not count as a change in the result, so they are found by comparing; typing or
  // moving restarts the blink.
  const int caret = edit_.caret();
  const int anchor = edit_.anchor();
  const float now = static_cast<float>(world().time().realtimeSinceStartup);
  const EditResult result = keys_.Apply(*devices, now, edit_, TextInputService::Of(world()).clipboard());
  if (result.changed || caret != edit_.caret() || anchor != edit_.anchor()) {
    blinkStart_ = world().time().realtimeSinceStartup;
  }
  if (result.changed) text_ = edit_.text();
  Refresh();
  if (result.changed) onChanged.Invoke(edit_.text());
  // The key that started editing does not end it.
  if (activatedFrame_ == world().time().frameCount) return;
  // If an onChanged handler has already ended the session, EndEditing returns at once and onSubmit
  // does not run.
  if (result.submit) {
    EndEditing(true);
  } else if (result.cancel) {
    EndEditing(false);
  }
}

Image* TextField::Caret(GameObject& textNode) {
  GameObject* node = textNode.FindChild(kCaretName);
  if (!node) {
    // A child of the text node, so it scrolls along with the text and caretX needs no correction
    // for scroll_.
    node = &world().CreateObject(kCaretName, &textNode);
    RectTransform& rt = node->AddComponent<RectTransform>();
    rt.SetAnchorPreset(AnchorPreset::StretchLeft, true);
    node->AddComponent<Image>().hitTarget = false;
  }
  return node->TryGet<Image>();
}

void TextField::Refresh() {
  Label* label = PreparedLabel();
  if (Label* hint = placeholder()) {
    const bool show = edit_.text().empty();
    if (hint->gameObject().activeSelf() != show) hint->gameObject().SetActive(show);
  }
  if (!label) return;
  label->SetText(edit_.text());
  GameObject& textNode = label->gameObject();
  RectTransform* textRt = textNode.TryGet<RectTransform>();
  GameObject* clip = Clip();
  RectTransform* clipRt = clip ? clip->TryGet<RectTransform>() : nullptr;
  if (!editing_ && edit_.text().empty()) scroll_ = 0;

  // Caret places are remeasured only when the text changes.
  if (measured_ != edit_.text() || measuredSize_ != label->fontSize) {
    label->CaretOffsets(edit_.chars(), offsets_);
    measured_ = edit_.text();
    measuredSize_ = label->fontSize;
  }
  // Indexes run to length() inclusive, so CaretOffsets has to give one place more than there are
  // code points.
  auto offset = [this](int at) {
    return offsets_.empty() ? 0.0f : offsets_[static_cast<std::size_t>(std::clamp(at, 0, edit_.length()))];
  };
  const float caretX = offset(edit_.caret());
  // Keep the caret inside the clip: scroll as little as that takes.
  if (clipRt && textRt) {
    // Narrower by the caret's width, so that a caret after the last character still fits.
    const float view = std::max(clipRt->width() - caretWidth, 0.0f);
    const float full = offset(edit_.length());
    // With a view of 100 and the caret at 130, scroll_ goes from 0 to 30.
    scroll_ = std::clamp(scroll_, caretX - view, caretX);
    // Takes up the slack after deletions: text cut back to 90 wide in that view brings scroll_
    // from 30 to 0.
    scroll_ = std::clamp(scroll_, 0.0f, std::max(full - view, 0.0f));
    const Vec2 at = textRt->anchoredPosition();
    if (at.x != textX_ - scroll_) textRt->SetAnchoredPosition({textX_ - scroll_, at.y});
  }

  SelectionHighlight* highlight = textNode.TryGet<SelectionHighlight>();
  if (edit_.hasSelection() && editing_) {
    if (!highlight) highlight = &textNode.AddComponent<SelectionHighlight>();
    if (highlight->color() != selectionColor) highlight->SetColor(selectionColor);
    highlight->SetSpan(offset(edit_.selectionBegin()), offset(edit_.selectionEnd()));
  } else if (highlight) {
    highlight->SetSpan(0, 0);
  }

  const bool shown = caretShown();
  GameObject* caretNode = textNode.FindChild(kCaretName);
  if (!shown && !caretNode) return;
  Image* caret = Caret(textNode);
  Color c = caretColor;
  // Hidden by alpha, so a blink leaves the node active and in place.
  if (!shown) c.a = 0;
  if (caret->color() != c) caret->SetColor(c);
  RectTransform& rt = caret->gameObject().Get<RectTransform>();
  const Vec2 size{caretWidth, 0};
  const Vec2 at{caretX, 0};
  if (rt.size() != size) rt.SetSize(size);
  if (rt.anchoredPosition() != at) rt.SetAnchoredPosition(at);
}

void TextField::Register(reflect::Registry& registry) {
  registry.Component<TextField>("TextField")
      .Base<Control>()
      .Field("text", &TextField::text_)
      .Field("maxLength", &TextField::maxLength_)
      .Field("selectionColor", &TextField::selectionColor)
      .Field("caretColor", &TextField::caretColor)
      .Field("caretBlinkRate", &TextField::caretBlinkRate)
      .Field("caretWidth", &TextField::caretWidth)
      .Field("onChanged", &TextField::onChanged)
      .Field("onSubmit", &TextField::onSubmit)
      .Field("onEditEnd", &TextField::onEditEnd);
}

}  // namespace engine::ui
