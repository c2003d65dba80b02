/*
 * Tests single-line text editing in two layers: TextEdit alone, which holds text, caret and
 * selection, and TextEditKeys, which turns a frame of device state into calls on it. Positions and
 * limits count code points, not bytes. The key tests run without a world: the fixture injects
 * events, starts a device frame, advances its own clock and applies the keys.
 */
#include "engine/ui/text_edit.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input_devices.h"
#include "engine/ui/clipboard.h"
#include "engine/ui/text_edit_keys.h"

namespace engine::ui {
namespace {

TEST(TextEdit, IncomingTextIsCleanedAndCutAtACodePoint) {
  struct Case {
    const char* name;
    std::string in;
    int maxLength;
    std::string out;
  };
  // A maxLength of 0 sets no limit. In the broken case the lone lead byte and the cut-off
  // three-byte sequence become one U+FFFD each, and the "(" after the first is kept. The literal
  // is split after \x85 because the d that follows is a hex digit and would join the escape.
  const Case cases[] = {
      {"plain", "abc", 0, "abc"},
      {"CJK counts code points", "你好世界", 3, "你好世"},
      {"broken UTF-8", "a\xC3(b\xE4\xB8", 0, "a\xEF\xBF\xBD(b\xEF\xBF\xBD"},
      {"controls and line breaks", "a\tb\r\nc\x7F\xC2\x85" "d\u2028e", 0, "abcde"},
      {"emoji beyond the BMP", "\U0001F600x", 1, "\U0001F600"},
  };
  for (const Case& c : cases) {
    TextEdit edit;
    edit.maxLength = c.maxLength;
    edit.SetText(c.in);
    EXPECT_EQ(edit.text(), c.out) << c.name;
    // The same input through Insert, since typing and pasting must obey the same cleaning and
    // limit as SetText.
    TextEdit typed;
    typed.maxLength = c.maxLength;
    typed.Insert(c.in);
    EXPECT_EQ(typed.text(), c.out) << c.name << " (typed)";
    EXPECT_EQ(typed.caret(), typed.length()) << c.name;
  }
}

TEST(TextEdit, CaretAndSelectionCountCodePoints) {
  TextEdit edit;
  edit.SetText("名字ab");
  EXPECT_EQ(edit.length(), 4);
  edit.SetCaret(99);
  EXPECT_EQ(edit.caret(), 4) << "clamped to the text";
  edit.SetCaret(-3);
  EXPECT_EQ(edit.caret(), 0);
  edit.Right(false);
  // The caret goes from 1 to 2 with the anchor left at 1, so the second code point is selected.
  // The insert replaces it and puts the caret after the X.
  edit.Right(true);
  EXPECT_EQ(edit.SelectedText(), "字");
  EXPECT_TRUE(edit.Insert("X"));
  EXPECT_EQ(edit.text(), "名Xab");
  EXPECT_EQ(edit.caret(), 2);
  edit.End(true);
  EXPECT_EQ(edit.SelectedText(), "ab");
  edit.Left(false);
  EXPECT_EQ(edit.caret(), 2) << "Left collapses a selection to its start";
  EXPECT_FALSE(edit.hasSelection());
  edit.SetText("");
  EXPECT_EQ(edit.caret(), 0) << "a shorter text pulls the caret in";
  EXPECT_FALSE(edit.Backspace());
  EXPECT_FALSE(edit.Delete());

  edit.maxLength = 4;
  edit.SetText("abc");
  edit.SelectAll();
  EXPECT_TRUE(edit.Insert("你好世界再见"));
  EXPECT_EQ(edit.text(), "你好世界") << "a selection replaced makes room; the limit cuts the rest";
}

// A frame of keys through the devices, as a field reads them.
class EditKeys : public ::testing::Test {
 protected:
  // Events go in before NewFrame so that they belong to the frame Apply reads. result is
  // overwritten each time and describes the latest frame only.
  void Frame(const std::function<void()>& events = {}) {
    if (events) events();
    devices.NewFrame();
    now += 1.0f / 60;
    result = keys.Apply(devices, now, edit, clipboard);
  }
  void Key(const char* name, bool down) { ASSERT_TRUE(devices.Inject(std::string("<Keyboard>/") + name, down ? 1.0f : 0.0f)) << name; }
  void Tap(const char* name) {
    Frame([&] { Key(name, true); });
    Frame([&] { Key(name, false); });
  }
  // The modifier goes down before the key and comes up after it, as a hand would do it.
  void Chord(const char* modifier, const char* name) {
    Frame([&] {
      Key(modifier, true);
      Key(name, true);
    });
    Frame([&] {
      Key(name, false);
      Key(modifier, false);
    });
  }

  input::InputDevices devices;
  TextEdit edit;
  TextEditKeys keys;
  MemoryClipboard clipboard;
  EditResult result;
  float now = 0;
};

TEST_F(EditKeys, TypingEditKeysAndTheClipboard) {
  Frame([&] { devices.InjectText("hello"); });
  EXPECT_TRUE(result.changed);
  Tap("backspace");
  EXPECT_EQ(edit.text(), "hell");
  Tap("home");
  Tap("delete");
  EXPECT_EQ(edit.text(), "ell");
  Frame([&] {
    Key("leftShift", true);
    Key("end", true);
  });
  Frame([&] {
    Key("end", false);
    Key("leftShift", false);
  });
  EXPECT_EQ(edit.SelectedText(), "ell");
  Chord("leftCtrl", "c");
  EXPECT_EQ(clipboard.GetText(), "ell");
  Chord("leftCtrl", "x");
  EXPECT_EQ(edit.text(), "");
  clipboard.SetText("名字\n很长");
  Chord("leftCtrl", "v");
  EXPECT_EQ(edit.text(), "名字很长") << "a CJK paste, its line break dropped";
  Chord("leftCtrl", "a");
  EXPECT_EQ(edit.SelectedText(), "名字很长");
  Tap("a");
  EXPECT_EQ(edit.text(), "名字很长") << "a letter key alone edits nothing: its text does";
  // Frame and not Tap, because the release frame of a Tap would overwrite the result that holds
  // submit.
  Frame([&] { Key("enter", true); });
  EXPECT_TRUE(result.submit);
  EXPECT_FALSE(result.changed);
  Frame([&] {
    Key("enter", false);
    Key("escape", true);
  });
  EXPECT_TRUE(result.cancel);
}

TEST_F(EditKeys, AHeldKeyRepeatsAfterADelay) {
  edit.SetText("abcdefghijklmnopqrstuvwxyz");
  edit.End(false);
  // The key stays down in the device state until the release below, so the empty frames that
  // follow still count as holding it.
  Frame([&] { Key("backspace", true); });
  EXPECT_EQ(edit.length(), 25);
  while (now < 0.45f) Frame();
  EXPECT_EQ(edit.length(), 25) << "no repeat before the delay";
  while (now < 1.0f) Frame();
  const int repeats = 25 - edit.length();
  // The hold began at 1/60, so repeats fill the time from there plus the delay up to 1.0. The
  // tolerance covers rounding to whole frames.
  EXPECT_NEAR(repeats, (1.0f - 1.0f / 60 - TextEditKeys::kRepeatDelay) / TextEditKeys::kRepeatInterval, 1.5f);
  Frame([&] { Key("backspace", false); });
  const int left = edit.length();
  while (now < 1.5f) Frame();
  EXPECT_EQ(edit.length(), left) << "released, it stops";
}

}  // namespace
}  // namespace engine::ui
