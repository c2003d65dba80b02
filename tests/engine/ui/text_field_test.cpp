/*
 * Tests TextField from focus to drawn pixels: how editing starts and ends, which events it sends
 * and in what order, how the label scrolls under the caret, and how it shares the keyboard with UI
 * navigation. Most tests inject input into a ticking world and compare the fixture's event log.
 * One builds the field from a JSON file instead, and the last reads pixels back from a rendered
 * frame.
 */
#include "engine/ui/text_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/clip_rect.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text_input_service.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/engine/ui/ui_input_world.h"
#include "tests/engine/ui/ui_screenshot.h"

namespace engine::ui {
namespace {

// Makes a node fill its parent: with stretched anchors the size is a margin added to the parent's,
// so zero means an exact fit. Returns the node so that calls can be chained.
RectTransform& Stretch(RectTransform& rt) {
  rt.SetAnchorPreset(AnchorPreset::StretchAll, true);
  rt.SetSize({0, 0});
  return rt;
}

// A 400 x 60 field at the screen's centre, its label and placeholder inside "Clip", every event
// it gives written down as "changed:...", "submit:...", "end:...".
class Fields : public UiInputWorld {
 protected:
  void SetUp() override {
    MakeInputWorld();
    // A fatal failure in SetUp keeps the test body from running, so no test measures text without
    // a font.
    ASSERT_TRUE(service->OpenFont(""));
    field = &MakeField("Field", {});
  }
  // Resets the world before the fixture's members go, because the field's listeners write to
  // events through this.
  void TearDown() override { world.reset(); }

  // Builds the tree before adding the TextField. The labels are never handed to the field, which
  // finds them itself; the JSON panel below lists them in the other order, so their order does not
  // matter.
  TextField& MakeField(const char* name, Vec2 at) {
    RectTransform& root = AddNode(name);
    root.SetSize({400, 60});
    root.SetAnchoredPosition(at);
    root.gameObject().AddComponent<Image>();
    RectTransform& clip = AddNode("Clip", &root.gameObject());
    Stretch(clip);
    clip.gameObject().AddComponent<ClipRect>();
    Stretch(AddNode("Placeholder", &clip.gameObject())).gameObject().AddComponent<Label>().SetText("Name...");
    Stretch(AddNode("Text", &clip.gameObject())).gameObject().AddComponent<Label>().fontSize = 32;
    TextField& f = root.gameObject().AddComponent<TextField>();
    f.onChanged.AddListener([this](const std::string& t) { events.push_back("changed:" + t); });
    f.onSubmit.AddListener([this](const std::string& t) { events.push_back("submit:" + t); });
    f.onEditEnd.AddListener([this](const std::string& t) { events.push_back("end:" + t); });
    return f;
  }
  void Type(const char* text) {
    input->devices().InjectText(text);
    world->Tick();
  }
  // Runs two frames, one for the press and one for the release, so checks after it see the state
  // one frame after the key acted.
  void Tap(const char* key) {
    Inject((std::string("<Keyboard>/") + key).c_str(), 1);
    world->Tick();
    Inject((std::string("<Keyboard>/") + key).c_str(), 0);
    world->Tick();
  }
  Label& Text() { return *field->textLabel(); }
  bool PlaceholderShown() { return field->placeholder()->gameObject().activeSelf(); }
  // Returns the log and leaves it empty, so each check sees only the events since the last one.
  std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

  TextField* field = nullptr;
  std::vector<std::string> events;
  static constexpr Vec2 kCentre{1280, 720};
};

using Events = std::vector<std::string>;

TEST_F(Fields, AClickStartsEditingTypingChangesItAndEnterSubmitsThenEnds) {
  world->Tick();
  EXPECT_TRUE(PlaceholderShown());
  ClickAt(kCentre);
  ASSERT_TRUE(field->editing());
  EXPECT_TRUE(world->FindService<TextInputService>()->active());
  EXPECT_TRUE(input->devices().keyboardCaptured());
  Type("名");
  Type("字ab");
  // Text that arrives in one frame makes one change, and each event carries the whole text: the
  // three characters of the second call give a single notice.
  EXPECT_EQ(TakeEvents(), (Events{"changed:名", "changed:名字ab"}));
  EXPECT_EQ(field->text(), "名字ab");
  EXPECT_EQ(Text().text(), "名字ab") << "the label shows the text exactly, nothing appended";
  // With rich text off, markup that a user types is shown as plain characters.
  EXPECT_FALSE(Text().richText());
  EXPECT_FALSE(PlaceholderShown());
  EXPECT_EQ(field->caretPosition(), 4) << "four code points";
  Tap("enter");
  // Submit comes before end, so a submit handler runs before the end of the edit is announced.
  EXPECT_EQ(TakeEvents(), (Events{"submit:名字ab", "end:名字ab"}));
  EXPECT_FALSE(field->editing());
  EXPECT_FALSE(input->devices().keyboardCaptured());
  EXPECT_FALSE(world->FindService<TextInputService>()->active());
}

TEST_F(Fields, EditingEndsOnEscapeAPressElsewhereAndDeselectionButNotWhenDisabled) {
  struct Case {
    const char* how;
    std::function<void()> end;
  };
  // All three ways send "end:" and no "submit:", which Enter alone adds. The text stays empty, so
  // no change is reported either.
  const Case cases[] = {
      {"escape", [&] { Tap("escape"); }},
      {"press elsewhere", [&] { ClickAt({50, 50}); }},
      {"deselected", [&] { ui->ClearSelected(); }},
  };
  for (const Case& c : cases) {
    field->Activate();
    ASSERT_TRUE(field->editing()) << c.how;
    EXPECT_EQ(ui->selected(), field->objectHandle()) << "activating selects";
    c.end();
    EXPECT_FALSE(field->editing()) << c.how;
    EXPECT_EQ(TakeEvents(), (Events{"end:"})) << c.how;
  }
  // Both ways in are tried on the disabled field, a click and a direct Activate, since each must
  // check interactable.
  field->SetInteractable(false);
  ClickAt(kCentre);
  field->Activate();
  EXPECT_FALSE(field->editing()) << "a field that is not interactable takes no editing";
  field->SetInteractable(true);
  ui->SetSelected(field->objectHandle());
  EXPECT_TRUE(field->editing()) << "being selected starts it";
}

TEST_F(Fields, ActivationSelectsAllAndTheCaretIsClamped) {
  field->SetText("hello", false);
  EXPECT_TRUE(TakeEvents().empty()) << "set without notice";
  field->SetText("hello");
  EXPECT_TRUE(TakeEvents().empty()) << "the same text is no change";
  field->SetText("");
  EXPECT_EQ(TakeEvents(), (Events{"changed:"}));
  EXPECT_EQ(field->text(), "") << "an empty field reads empty";
  field->SetText("名字ab");
  TakeEvents();
  struct Case {
    int set, caret;
    const char* toCaret;
  };
  // The text has four code points, so 99 is clamped to 4 and -5 to 0. TextToCaret cuts at a code
  // point: at 2 it gives the first two characters whole.
  for (const Case c : {Case{2, 2, "名字"}, Case{-5, 0, ""}, Case{99, 4, "名字ab"}}) {
    field->SetCaretPosition(c.set);
    EXPECT_EQ(field->caretPosition(), c.caret) << c.set;
    EXPECT_EQ(field->TextToCaret(), c.toCaret) << c.set;
  }
  field->Activate();
  world->Tick();
  // The anchor at 0 and the caret at the end select all four code points, which is why the single
  // x typed next replaces everything.
  EXPECT_EQ(field->selectionAnchor(), 0);
  EXPECT_EQ(field->caretPosition(), 4) << "all selected";
  Type("x");
  EXPECT_EQ(field->text(), "x") << "typing replaces the selection";
}

TEST_F(Fields, TheTextScrollsToKeepTheCaretInsideTheClipAndTheCaretBlinks) {
  field->Activate();
  Type("The quick brown fox jumps over the lazy dog, twice over");
  world->Tick();
  const float clip = field->gameObject().FindChild("Clip")->Get<RectTransform>().width();
  std::vector<float> offsets;
  // The last offset is the caret's place after the final character, measured from the start of the
  // text and not from the clip.
  Text().CaretOffsets(TextEdit::Clean(field->text()), offsets);
  const float caretX = offsets.back();
  ASSERT_GT(caretX, clip) << "the text is wider than its clip";
  EXPECT_NEAR(caretX, Text().TextWidth(field->text()), 6) << "advances track the shaped width";
  // Scrolled just far enough for the caret's right edge to meet the clip's. With a caret 2 wide at
  // 700 in the 400 clip, that would be 700 - 398 = 302.
  EXPECT_NEAR(field->scroll(), caretX - (clip - field->caretWidth), 0.01f);
  // The label itself is moved left by the scroll, and the clip hides what sticks out.
  EXPECT_FLOAT_EQ(Text().gameObject().Get<RectTransform>().anchoredPosition().x, -field->scroll());
  Tap("home");
  EXPECT_FLOAT_EQ(field->scroll(), 0);

  int shown = 0, hidden = 0;
  // Counts frames instead of checking a phase, so the test holds wherever in the blink the caret
  // starts.
  for (int i = 0; i < 120; ++i) {
    world->Tick();
    (field->caretShown() ? shown : hidden) += 1;
  }
  EXPECT_GT(shown, 20);
  EXPECT_GT(hidden, 20);
  field->Deactivate();
  EXPECT_FALSE(field->caretShown());
}

TEST_F(Fields, TypingCapturesKeyboardActionsButNotDirectKeys) {
  field->Activate();
  world->Tick();
  // The key and its text are separate inputs: the field takes the letter from InjectText, while
  // the raw key still reads as held. Code that asks for a key directly therefore sees it during
  // typing.
  Inject("<Keyboard>/w", 1);
  input->devices().InjectText("w");
  world->Tick();
  EXPECT_EQ(field->text(), "w");
  EXPECT_TRUE(input->devices().keyboardCaptured());
  EXPECT_TRUE(input->devices().IsKeyHeld(SDL_SCANCODE_W));
  EXPECT_TRUE(field->busyThisFrame());
  Inject("<Keyboard>/w", 0);
  Tap("escape");
  // Tap's first frame ends the edit and its second is already free, so busyThisFrame covers the
  // ending frame but not the next.
  EXPECT_FALSE(field->busyThisFrame()) << "a frame after it ended";
}

// With the game's "UI" map driving navigation, the Enter that submits a field is not also a
// Submit that edits it again, and a stick held while typing does not move the selection away.
TEST_F(Fields, NavigationAndSubmitLeaveAFieldThatIsEditingOrEndedThisFrame) {
  input::InputActionAsset* actions = input->LoadActions("Settings/Input/PlayerInputControl.json");
  ASSERT_NE(actions, nullptr);
  actions->FindMap("UI")->Enable();
  ui->SetNavigationActions(actions->name(), "UI");
  TextField& right = MakeField("Right", {600, 0});
  world->Tick();
  ui->SetSelected(field->objectHandle());
  ASSERT_TRUE(field->editing());
  Type("ab");
  // Three frames with the stick held give navigation repeated chances to move to the field on the
  // right, and it must take none of them.
  Inject("<Gamepad>/leftStick", Vec2{1, 0});
  world->Tick(3);
  EXPECT_EQ(ui->selected(), field->objectHandle()) << "the stick waits while the field is typed in";
  // Centred again before the edit ends, or the held stick could move the selection as soon as the
  // field is free.
  Inject("<Gamepad>/leftStick", Vec2{0, 0});
  TakeEvents();
  Tap("enter");
  EXPECT_FALSE(field->editing()) << "Enter ended the edit and did not start another";
  EXPECT_EQ(TakeEvents(), (Events{"submit:ab", "end:ab"}));
  // The Enter that starts an edit must not also submit it: after both frames of the Tap the field
  // is still editing.
  Tap("enter");
  EXPECT_TRUE(field->editing()) << "a later Submit edits the field again";
  Tap("escape");
  Inject("<Gamepad>/leftStick", Vec2{1, 0});
  world->Tick();
  EXPECT_EQ(ui->selected(), right.objectHandle()) << "once the field is left, the stick moves on";
}

TEST(TextFieldPanel, AFileBuildsAFieldWithItsLabelsAndMaterial) {
  testing_support::TempAssets assets;
  // The text has five code points and stands before maxLength in the file, yet the limit of 3 must
  // still cut it. The label asks for rich text, which the field overrides, and for a line spacing,
  // which it must leave alone.
  assets.Write("UI/Name.json", R"({"name": "Name", "components": [
      {"type": "RectTransform", "fields": {"size": [400, 60]}},
      {"type": "Image", "fields": {"material": "BackdropBlur", "blurStrength": 2}},
      {"type": "TextField", "fields": {"text": "名字很长的", "maxLength": 3, "caretBlinkRate": 0,
                                       "interactable": false}}],
    "children": [{"name": "Clip", "components": [{"type": "RectTransform"}, {"type": "ClipRect"}],
      "children": [
        {"name": "Text", "components": [{"type": "RectTransform"},
                                        {"type": "Label", "fields": {"richText": true, "lineSpacing": 1.5}}]},
        {"name": "Placeholder", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]}]})");
  // Declared after assets, so it is destroyed first and its asset folder outlives it.
  World world{WorldOptions{.assetsRoot = assets.root(), .logToStderr = false}};
  RegisterUiTypes(world.registry());
  GameObject& panel = world.Instantiate("UI/Name");
  const TextField& field = panel.Get<TextField>();
  EXPECT_EQ(field.text(), "名字很") << "cut at the limit, in code points";
  EXPECT_FALSE(field.interactable());
  ASSERT_NE(field.textLabel(), nullptr);
  // No frame has run, so Instantiate alone must have brought the label and the placeholder in line
  // with the text.
  EXPECT_EQ(field.textLabel()->text(), "名字很");
  EXPECT_FALSE(field.textLabel()->richText()) << "the field's label shows text as written";
  EXPECT_FLOAT_EQ(field.textLabel()->lineSpacing, 1.5f);
  EXPECT_FALSE(field.placeholder()->gameObject().activeSelf());
  EXPECT_EQ(panel.Get<Image>().material, ImageMaterial::BackdropBlur);
  EXPECT_FLOAT_EQ(panel.Get<Image>().blurStrength, 2);
}

// The field drawn on the software renderer: the selection band under the text, then the caret.
class FieldScreen : public UiScreenshot {
 protected:
  void SetUp() override {
    UiScreenshot::SetUp();
    ASSERT_TRUE(service->OpenFont(""));
    scaler->SetReferenceResolution({kW, kH});  // one canvas unit a pixel
  }
};

TEST_F(FieldScreen, TheSelectionDrawsUnderTheTextAndTheCaretAfterIt) {
  GameObject& root = AddRect("Field", {20, 50}, {200, 40});
  GameObject& clip = world->CreateObject("Clip", &root);
  Stretch(clip.AddComponent<RectTransform>());
  clip.AddComponent<ClipRect>();
  GameObject& text = world->CreateObject("Text", &clip);
  Stretch(text.AddComponent<RectTransform>());
  Label& label = text.AddComponent<Label>();
  label.fontSize = 24;
  // Starts the text at the field's left edge, x 20, so that an offset from CaretOffsets plus 20 is
  // a pixel column.
  label.alignment = TextAnchor::MiddleLeft;
  TextField& field = root.AddComponent<TextField>();
  field.selectionColor = ToColorF(kBlue);
  field.caretColor = ToColorF(kGreen);
  // With no blinking, the caret's pixel can be read without regard to time.
  field.caretBlinkRate = 0;
  field.SetText("MMMM");
  field.Activate();
  world->Tick();
  std::vector<float> offsets;
  label.CaretOffsets(TextEdit::Clean("MMMM"), offsets);
  const int end = 20 + static_cast<int>(offsets.back());
  // Row 52 lies two pixels inside the field's edge, clear of the letters, so it shows the band
  // alone. Row 70 is the field's middle and crosses the strokes of each M.
  EXPECT_EQ(Px(21, 52), kBlue) << "the band covers the selected text's full height";
  EXPECT_EQ(Px(end - 2, 52), kBlue);
  EXPECT_EQ(Px(end + 4, 52), kClear);
  int lit = 0;
  // Neither the blue band nor the green caret is strong in red, so a high red value can only come
  // from the white text. Had the band been drawn last, it would have covered these pixels.
  for (int x = 20; x < end; ++x) lit += Px(x, 70).r > 200;
  EXPECT_GT(lit, 4) << "white text drawn over the band";

  // Placing the caret drops the selection made by Activate, so the band goes and the caret is left
  // alone after the fourth letter.
  field.SetCaretPosition(4);
  world->Tick();
  EXPECT_EQ(Px(21, 52), kClear) << "no selection, no band";
  EXPECT_EQ(Px(end + 1, 70), kGreen) << "the caret stands after the last character";
}

}  // namespace
}  // namespace engine::ui
