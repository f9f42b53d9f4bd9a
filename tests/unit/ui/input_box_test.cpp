/*
 * Runs the shared input box over a headless terminal and checks the answer, the way the edit ended
 * and the cells it painted. A test queues its keys first and then calls Ask or AskNew, which reads
 * them; the script needs a key that ends the edit, unless the test wants InputExhausted. The box
 * edits the string it is given, and lastExit tells whether that was accepted, cancelled or left by
 * an arrow key. A fresh HeadlessUi for every run keeps the box's stored mask and colours from
 * reaching the next one.
 */
#include "ui/input_box.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "support/headless.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace {

namespace key = ui::key;

// std::string(n, c) repeats a single byte, while a frame character such as ─ takes three bytes in
// UTF-8.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(InputBox, SharedBoxStartsWithAnEmptyMask) {
  test::HeadlessUi h;
  ui::InputBox& box = h.ui.dialogs.inputBox;
  EXPECT_EQ(box.mask, "");
  EXPECT_EQ(box.fieldForeground, 0);
  EXPECT_EQ(box.fieldBackground, 7);
  EXPECT_EQ(box.foreground, h.ui.colours.dialogFg);
}

TEST(InputBox, EscGivesTheValueBackExactly) {
  // Trailing blanks and a value longer than the mask would not survive an edit.
  for (const char* mask : {"XXXXXXXXXX", "NNNNNNNNNN"}) {
    SCOPED_TRACE(mask);
    test::HeadlessUi h;
    std::string value = "  Abc   xyz1234";
    // These keys work on the field before Esc, so the value can match at the end only if Esc drops
    // the whole edit.
    h.terminal.PushText("zz");
    h.terminal.PushKey(key::Ctrl('Y'));
    h.terminal.PushKey(key::kEsc);
    h.ui.dialogs.inputBox.Ask("Suchwort", mask, value, 80);
    EXPECT_EQ(value, "  Abc   xyz1234");
    EXPECT_EQ(h.ui.lastExit, ui::LastExit::Cancelled);
    EXPECT_EQ(h.ui.screen.OpenWindows(), 0);
  }
}

TEST(InputBox, AnswerIsTypedOnTheLastLine) {
  test::HeadlessUi h;
  h.terminal.PushText("Hallo\r");
  EXPECT_EQ(h.ui.dialogs.inputBox.AskNew("Suchwort", std::string(35, 'X')), "Hallo");
  EXPECT_EQ(h.ui.lastExit, ui::LastExit::Accepted);
  EXPECT_EQ(h.ui.dialogs.inputBox.mask, std::string(35, 'X'));  // kept for the next call
}

TEST(InputBox, LayoutWhileEditing) {
  test::HeadlessUi h;
  h.ui.colours.shadows = false;
  ui::InputBox& box = h.ui.dialogs.inputBox;
  box.SetShadow(false);
  h.terminal.PushText("Wort");
  std::string value;
  // The script has no key to end the edit. InputExhausted leaves the box open, so its layout can
  // still be read below.
  EXPECT_THROW(box.Ask("Suchwort", std::string(35, 'X'), value, 35), platform::InputExhausted);
  // Width 37 (the mask and two): columns 21..59; three lines: rows 11..15.
  EXPECT_EQ(box.left, 21);
  EXPECT_EQ(box.right, 59);
  EXPECT_EQ(box.top, 11);
  EXPECT_EQ(box.bottom, 15);
  const ui::Screen& s = h.ui.screen;
  EXPECT_EQ(test::Row(s, 11).substr(20), "┌┤■├" + Repeat("─", 34) + "┐");
  EXPECT_NE(test::Row(s, 12).find("Suchwort"), std::string::npos);
  // The field: one blank column on each side, black on grey.
  EXPECT_EQ(s.Text(23, 14, 4), "Wort");
  EXPECT_EQ(s.At(23, 14).attr, ui::MakeAttribute(0, 7));
  EXPECT_EQ(s.At(57, 14).attr, ui::MakeAttribute(0, 7));
  EXPECT_NE(s.At(22, 14).attr, ui::MakeAttribute(0, 7));
  EXPECT_NE(s.At(58, 14).attr, ui::MakeAttribute(0, 7));
  // The field begins in column 23 and four letters were typed: 23 + 4 = 27.
  EXPECT_EQ(s.CursorColumn(), 27);
}

TEST(InputBox, CloseSymbolBecomesFrameWhenTheEditEnds) {
  test::HeadlessUi h;
  ui::InputBox& box = h.ui.dialogs.inputBox;
  std::string frameRow;
  // The box is closed when Ask returns; look at it just before.
  h.ui.textArea.redrawHook = [&] {
    if (!h.ui.textArea.editing) frameRow = h.ui.screen.Text(box.left + 1, box.top, 3);
  };
  h.terminal.PushKey(key::kEnter);
  std::string value = "x";
  box.Ask("Suchwort", "XXXXXXXX", value, 8);
  EXPECT_EQ(frameRow, "\xB4\xFE\xC3");  // still there during the last redraw
  EXPECT_FALSE(h.ui.textArea.closeSymbolShown);
}

TEST(InputBox, WidthCoversTheMask) {
  test::HeadlessUi h;
  ui::InputBox& box = h.ui.dialogs.inputBox;
  box.SetLine(0, "Name der Daten-Datei:");
  box.mask = std::string(10, 'X');
  // The prompt has 21 characters and needs 21 + 2 = 23; the mask of 10 would need 12, so the wider
  // one decides.
  EXPECT_EQ(box.Width(), 23);  // the prompt and the margins
  box.mask = std::string(60, 'X');
  EXPECT_EQ(box.Width(), 62);
}

TEST(InputBox, MouseMovementDoesNotLeaveTheFieldAndSettingsComeBack) {
  test::HeadlessUi h;
  ui::SetFieldColours(h.ui, 14, 1);
  // Had a movement code ended the edit, "ab" would not have reached the value.
  h.terminal.PushKey(key::kMouseUp);
  h.terminal.PushKey(key::kMouseDown);
  h.terminal.PushText("ab\r");
  std::string value;
  h.ui.dialogs.inputBox.Ask("Suchwort", "NNNN", value, 4);
  EXPECT_EQ(value, "ab");
  EXPECT_EQ(h.ui.lastExit, ui::LastExit::Accepted);
  EXPECT_TRUE(h.ui.textArea.mouseLeavesField);
  EXPECT_EQ(h.ui.fields.foreground, 14);
  EXPECT_EQ(h.ui.fields.background, 1);
}

TEST(InputBox, UpLeavesWithTheEditedValue) {
  test::HeadlessUi h;
  h.terminal.PushText("neu");
  h.terminal.PushKey(key::kUp);
  std::string value = "alt";
  h.ui.dialogs.inputBox.Ask("Code", "NNNNNN", value, 6);
  EXPECT_EQ(value, "neu");
  EXPECT_EQ(h.ui.lastExit, ui::LastExit::Up);
}

}  // namespace
