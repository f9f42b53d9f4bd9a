/*
 * Drives the input fields through a scripted headless terminal and checks the returned value, the
 * cells on the screen, the cursor, the clicks and the way the field was left. A test queues its
 * keys first and then runs the field, because the field takes its input from that queue. A script
 * that ends without a leaving key raises InputExhausted, and the tests use this on purpose to look
 * at a field halfway through editing. Tables of cases build a new interface for each entry, so
 * that no screen contents, click count or layout carries over from the one before.
 */
#include "ui/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/headless.h"
#include "ui/keys.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace {

namespace key = ui::key;

// A script step: typed text, or one command key.
struct Step {
  std::string text;
  // Zero means that the step is text. A key whose code was 0 could not be scripted through this
  // type.
  ui::KeyCode code = 0;
};
Step T(std::string text) {
  return {std::move(text), 0};
}
Step C(ui::KeyCode code) {
  return {"", code};
}

// A field at column 5, row 3 of the screen.
class Field : public ::testing::Test {
 protected:
  test::HeadlessUi h;
  ui::Ui& ui = h.ui;

  // Only queues the steps; nothing is read until a field runs. Calls add to the end of the queue,
  // so each script has to be used up before the next one is queued for another field.
  void Script(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (s.code)
        h.terminal.PushKey(s.code);
      else
        h.terminal.PushText(s.text);
    }
  }
  // Runs the field; false when the script ended before the field did.
  bool Edit(const std::string& mask, std::string& value, int maxLength = 80) {
    // The field begins at the cursor, and editing moves the cursor, so it has to be put back
    // before each run.
    ui.screen.SetCursorPosition(5, 3);
    try {
      ui::EditField(ui, mask, value, maxLength);
      return true;
    } catch (const platform::InputExhausted&) {
      return false;
    }
  }
  std::string Shown(int n) const { return ui.screen.Text(5, 3, n); }
  // Field position of the cursor (1-based).
  int Position() const { return ui.screen.CursorColumn() - 4; }
};

// End goes to the first free position: "LQ" fills 1 and 2, so the cursor stands on 3. The single
// click counted in the second run belongs to the number sign, which shows that the blank made
// none.
TEST_F(Field, LettersAndDigitsMask) {
  std::string value = "LQ";
  Script({C(key::kEnd)});
  EXPECT_FALSE(Edit("NNNNNNNN", value));
  EXPECT_EQ(Shown(8), "LQ      ");
  EXPECT_EQ(ui.screen.At(5, 3).attr, ui::MakeAttribute(7, 0));
  EXPECT_EQ(Position(), 3);

  // A blank is refused quietly, a number sign with the click.
  Script({C(key::kEnd), T(" "), T("#"), C(key::kEnter)});
  ASSERT_TRUE(Edit("NNNNNNNN", value));
  EXPECT_EQ(value, "LQ");
  EXPECT_EQ(h.terminal.Bells(), 1);
  EXPECT_EQ(ui.lastExit, ui::LastExit::Accepted);

  // Backspace with the cursor on the Q removes it.
  Script({C(key::kRight), C(key::kBackspace), C(key::kEnter)});
  // Right moves from L to Q. Q is the last character entered, so Backspace takes it although the
  // cursor is on it and not behind it.
  ASSERT_TRUE(Edit("NNNNNNNN", value));
  EXPECT_EQ(value, "L");
}

TEST_F(Field, TypingTheWholeMaskStaysOnTheLastPosition) {
  std::string value;
  Script({T("ABCDEFGH")});
  EXPECT_FALSE(Edit("NNNNNNNN", value));
  EXPECT_EQ(Position(), 8);
  Script({T("ABCDEFGHI"), C(key::kEnter)});
  ASSERT_TRUE(Edit("NNNNNNNN", value));
  EXPECT_EQ(value, "ABCDEFGI");
}

TEST_F(Field, AutoExitWhenFullEndsOnTheLastPosition) {
  std::string value;
  ui::SetAutoExit(ui, true);
  // There is no Enter in this script. If automatic exit failed, the field would ask for another
  // key and Edit would return false.
  Script({T("12")});
  ASSERT_TRUE(Edit("99", value));
  EXPECT_EQ(value, "12");
  EXPECT_EQ(ui.lastExit, ui::LastExit::Accepted);
}

TEST_F(Field, DecimalMaskAlignsOnTheComma) {
  struct Case {
    const char* mask;
    std::vector<Step> keys;
    const char* shown;
    int position;
  };
  // Digits before the comma are moved up against it once the comma is typed: "12" stands in
  // positions 1 and 2, the comma shifts it to 2 and 3, and the cursor goes on to 5. A comma
  // without digits puts a 0 in front. With a sign position the sign stays at the left edge and
  // only the digits move, so "-7," becomes "- 7,".
  const std::vector<Case> cases = {
      {"999,99", {}, "   ,  ", 1},
      {"999,99", {T("12,")}, " 12,  ", 5},
      {"999.99", {T("12.")}, " 12,  ", 5},  // a full stop is the decimal comma
      {"999,99", {T("123")}, "123,  ", 5},  // the comma position is skipped
      {"999,99", {T("1,5")}, "  1,5 ", 6},
      {"999,99", {T(",")}, "  0,  ", 5},
      {"999,99", {T("1"), C(key::kLeft), T(",")}, "  1,  ", 5},
      {"+99,9", {T("-"), T("7,")}, "- 7, ", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.shown);
    test::HeadlessUi fresh;
    for (const Step& s : c.keys) {
      if (s.code)
        fresh.terminal.PushKey(s.code);
      else
        fresh.terminal.PushText(s.text);
    }
    fresh.ui.screen.SetCursorPosition(5, 3);
    std::string value;
    // None of these scripts has a leaving key, so the exception is the expected end and the screen
    // still shows the unfinished field.
    EXPECT_THROW(ui::EditField(fresh.ui, c.mask, value, 80), platform::InputExhausted);
    EXPECT_EQ(fresh.ui.screen.Text(5, 3, int(std::string(c.mask).size())), c.shown);
    EXPECT_EQ(fresh.ui.screen.CursorColumn() - 4, c.position);
  }
}

// The shown " 12,  " comes back as " 12": the right end is trimmed, the leading blank is kept.
// That blank keeps the digits in their places when the value is edited again, where End followed
// by 5 skips the comma and gives " 12,5".
TEST_F(Field, DecimalResultLosesTrailingCommaAndBlanks) {
  std::string value;
  Script({T("12,"), C(key::kEnter)});
  ASSERT_TRUE(Edit("999,99", value));
  EXPECT_EQ(value, " 12");
  Script({C(key::kEnd), T("5"), C(key::kEnter)});
  ASSERT_TRUE(Edit("999,99", value));
  EXPECT_EQ(value, " 12,5");
}

TEST_F(Field, SignPositionChangesOnlyWithPlusAndMinus) {
  std::string value;
  Script({T("-")});
  EXPECT_FALSE(Edit("+999", value));
  EXPECT_EQ(Shown(4), "-   ");
  EXPECT_EQ(Position(), 2);
  // The minus typed after "+12" does not take a digit position. It replaces the sign in position 1
  // and the cursor stays where it was, so the 3 follows the 2 and the result is "-123".
  Script({T("+12-3"), C(key::kEnter)});
  ASSERT_TRUE(Edit("+999", value));
  EXPECT_EQ(value, "-123");
  // An existing sign is kept.
  value = "-45";
  Script({C(key::kEnter)});
  ASSERT_TRUE(Edit("+999", value));
  EXPECT_EQ(value, "-45");
}

TEST_F(Field, CtrlYEmptiesAndCtrlTCutsToTheEnd) {
  struct Case {
    const char* mask;
    const char* before;
    std::vector<Step> keys;
    const char* after;
    int position;
  };
  // Ctrl+Y keeps a sign and puts the cursor behind it, at position 2. Ctrl+T cuts from the cursor
  // onwards: in "12 34" two steps right lead from 1 to 2 and over the blank to 4, so "12" remains.
  // At the end of the text it has nothing to cut.
  const std::vector<Case> cases = {
      {"NNNNN", "ABC", {C(key::Ctrl('Y'))}, "", 1},
      {"999,99", " 12,5", {C(key::Ctrl('Y'))}, "", 1},
      {"+999", "-12", {C(key::Ctrl('Y'))}, "-", 2},
      {"NNNNN", "ABCD", {C(key::kRight), C(key::Ctrl('T'))}, "A", 2},
      {"NNNNN", "ABCD", {C(key::kEnd), C(key::Ctrl('T'))}, "ABCD", 5},
      {"99 99", "12 34", {C(key::kRight), C(key::kRight), C(key::Ctrl('T'))}, "12", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.before);
    test::HeadlessUi fresh;
    for (const Step& s : c.keys) fresh.terminal.PushKey(s.code);
    fresh.ui.screen.SetCursorPosition(5, 3);
    std::string value = c.before;
    EXPECT_THROW(ui::EditField(fresh.ui, c.mask, value, 80), platform::InputExhausted);
    EXPECT_EQ(fresh.ui.screen.CursorColumn() - 4, c.position);
    EXPECT_EQ(ui::TrimRight(fresh.ui.screen.Text(5, 3, int(std::string(c.mask).size()))), c.after);
  }
}

// In "ABCD" the cursor stands on B with C and D behind it, so Backspace changes nothing. From the
// end it takes D and then C.
TEST_F(Field, BackspaceOnlyDeletesTheLastEnteredCharacter) {
  std::string value = "ABCD";
  Script({C(key::kRight), C(key::kBackspace), C(key::kEnter)});
  ASSERT_TRUE(Edit("NNNNNN", value));
  EXPECT_EQ(value, "ABCD");
  Script({C(key::kEnd), C(key::kBackspace), C(key::kBackspace), C(key::kEnter)});
  ASSERT_TRUE(Edit("NNNNNN", value));
  EXPECT_EQ(value, "AB");
}

// The blank in the mask belongs to the field and is not typed. After "12" the cursor jumps from 2
// to 4, and Left jumps back from 4 to 2; the blank is part of the value "12 34".
TEST_F(Field, LiteralPositionsAreFilledAndSkipped) {
  std::string value;
  Script({T("12")});
  EXPECT_FALSE(Edit("99 99", value));
  EXPECT_EQ(Position(), 4);
  Script({T("12"), C(key::kLeft)});
  EXPECT_FALSE(Edit("99 99", value));
  EXPECT_EQ(Position(), 2);
  Script({T("1234"), C(key::kEnter)});
  ASSERT_TRUE(Edit("99 99", value));
  EXPECT_EQ(value, "12 34");
}

// Mouse movement leaves the field only when mouseLeavesField is set, while the cursor keys Up and
// Down leave it in either case. The value has to come back unchanged on each way out, cancelling
// included.
TEST_F(Field, WaysOut) {
  struct Case {
    const char* name;
    std::vector<ui::KeyCode> keys;
    bool mouseLeaves;
    ui::LastExit lastExit;
  };
  using enum ui::LastExit;
  const std::vector<Case> cases = {
      {"Enter", {key::kEnter}, true, Accepted},
      {"left button", {key::kMouseLeftButton}, true, Accepted},
      {"Esc", {key::kEsc}, true, Cancelled},
      {"right button", {key::kMouseRightButton}, true, Cancelled},
      {"Up", {key::kUp}, true, Up},
      {"Down", {key::kDown}, true, Down},
      {"mouse up", {key::kMouseUp}, true, Up},
      {"mouse down", {key::kMouseDown}, true, Down},
      {"mouse up stays", {key::kMouseUp, key::kEnter}, false, Accepted},
      {"Up even when the mouse stays", {key::kUp}, false, Up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One mask with fixed positions and one for free text, since both have to give the same exits.
    for (const char* mask : {"NNNN", "XXXX"}) {
      SCOPED_TRACE(mask);
      test::HeadlessUi fresh;
      fresh.ui.textArea.mouseLeavesField = c.mouseLeaves;
      fresh.ui.textArea.leaveAtEdges = true;  // as the card form sets it for free text
      for (ui::KeyCode k : c.keys) fresh.terminal.PushKey(k);
      std::string value = "AB";
      ui::EditField(fresh.ui, mask, value, 80);
      EXPECT_EQ(fresh.ui.lastExit, c.lastExit);
      EXPECT_EQ(value, "AB");
    }
  }
}

TEST_F(Field, MaskCharacterSets) {
  struct Case {
    char mask;
    const char* accepted;
    const char* refused;  // each refused with the click
  };
  const std::vector<Case> cases = {
      {'9', "0189", "a+-,"},
      {'Z', "+-05", "a,."},
      {'A', "aZ", "1\x84#"},
      {'N', "1xZ", "#\x84"},
      {'F', "!#$%&'()-@^_`{}aZ9\x81\x84\x8E\x94\x99\x9A\xE1", "*?./:\\\xB3"},
      {'X', "~ a!\x81\xE1", "\x7F\xB3\x15"},
  };
  for (const Case& c : cases) {
    for (const char* p = c.accepted; *p; ++p) {
      test::HeadlessUi fresh;
      // The cast matters for bytes above 0x7F, which would be negative where char is signed.
      fresh.terminal.PushKey(uint8_t(*p), true);
      fresh.terminal.PushText("Z");  // a second position shows that the first was kept
      fresh.terminal.PushKey(key::kEnter);
      std::string value;
      const std::string mask = std::string(1, c.mask) + "X";
      // A mask made of X alone is free text, as in the tests further down. The N behind it makes X
      // a single mask position here.
      ui::EditField(fresh.ui, c.mask == 'X' ? "XN" : mask, value, 80);
      EXPECT_EQ(value, std::string(1, *p) + "Z")
          << "mask " << c.mask << " key " << int(uint8_t(*p));
      EXPECT_EQ(fresh.terminal.Bells(), 0);
    }
    for (const char* p = c.refused; *p; ++p) {
      test::HeadlessUi fresh;
      fresh.terminal.PushKey(uint8_t(*p), true);
      fresh.terminal.PushKey(key::kEnter);
      std::string value;
      ui::EditField(fresh.ui, std::string(1, c.mask) + "N", value, 80);
      EXPECT_EQ(value, "") << "mask " << c.mask << " key " << int(uint8_t(*p));
      EXPECT_EQ(fresh.terminal.Bells(), 1) << "mask " << c.mask << " key " << int(uint8_t(*p));
    }
  }
}

// The table above has mask F accept byte 0xE1 when it is pushed as a typed character. The same
// number pushed as a command key has to be refused with a click and must not enter the value.
TEST_F(Field, AFunctionKeyIsNotTyped) {
  std::string value;
  Script({C(key::CtrlF(4)), C(key::kEnter)});  // code 225, the byte of ß
  ASSERT_TRUE(Edit("FFF", value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(h.terminal.Bells(), 1);
}

// 54 characters are typed into 50 places. The 45 a's and "bcde" fill 49, and f to j then overwrite
// each other in the last place, which leaves j.
TEST_F(Field, FreeTextOfWidth50) {
  std::string value;
  Script({T(std::string(45, 'a') + "bcdefghij"), C(key::kEnter)});
  ASSERT_TRUE(Edit(std::string(50, 'X'), value, 50));
  EXPECT_EQ(value.size(), 50u);
  EXPECT_EQ(value, std::string(45, 'a') + "bcdej");

  // A maximum beyond the field's width: the value scrolls in it and is kept
  // whole up to the maximum.
  value.clear();
  Script({T(std::string(45, 'a') + "bcdefghij"), C(key::kEnter)});
  ASSERT_TRUE(Edit(std::string(50, 'X'), value, 80));
  EXPECT_EQ(value, std::string(45, 'a') + "bcdefghij");

  value = "Name";
  Script({C(key::kEnd), T("  "), C(key::kEnter)});
  ASSERT_TRUE(Edit(std::string(50, 'X'), value));
  EXPECT_EQ(value, "Name");
  EXPECT_EQ(ui.screen.At(5, 3).attr, ui::MakeAttribute(7, 0));
  // Column 54 is the last cell of the field, 5 + 50 - 1, so the colour has to reach its full
  // width.
  EXPECT_EQ(ui.screen.At(54, 3).attr, ui::MakeAttribute(7, 0));
}

// Here the maximum is smaller than the mask. The surplus f, g and h are dropped and do not
// overwrite the e.
TEST_F(Field, FreeTextIsCutToTheMaximumLength) {
  std::string value;
  Script({T("abcdefgh"), C(key::kEnter)});
  ASSERT_TRUE(Edit("XXXXXXXXXX", value, 5));
  EXPECT_EQ(value, "abcde");
}

// A free-text field works in the same TextAreaState as a larger editor that may be open around it.
// It has to put back the lines, the area, the word wrap and the reference to the caller's buffer.
// The width 38 is columns 3 to 40, both counted.
TEST_F(Field, FreeTextLeavesASuspendedAreaAsItWas) {
  ui::TextAreaState& st = ui.textArea;
  ui::SetEditArea(st, 3, 4, 40, 9, 0, 7);
  st.lines[1] = ui::AlignLeft("outer text", 100);
  std::vector<uint8_t> outer = {3, 'a', 'b', 'c'};
  ui::LoadEditBuffer(st, outer, 3);
  std::string value;
  Script({T("inner"), C(key::kEnter)});
  ASSERT_TRUE(Edit("XXXXXXXX", value));
  EXPECT_EQ(value, "inner");
  EXPECT_EQ(ui::TrimRight(st.lines[1]), "abc");
  EXPECT_EQ(st.area.left, 3);
  EXPECT_EQ(st.area.width, 38);
  EXPECT_TRUE(st.wordWrap);
  // The state refers to the caller's own bytes and holds no copy, so the outer vector has to
  // outlive the editing.
  EXPECT_EQ(st.source.bytes.data(), outer.data());
}

TEST_F(Field, ReadNumberClicksOnALetterAndShowsTheNumberRightAligned) {
  ui.screen.SetCursorPosition(5, 3);
  Script({T("1a2"), C(key::kEnter)});
  EXPECT_EQ(ui::ReadNumber(ui, 3), 12);
  EXPECT_EQ(h.terminal.Bells(), 1);
  EXPECT_EQ(Shown(3), " 12");
}

// The number is edited as text: End and Backspace turn 345 into 34, and the 9 makes it 349. After
// Enter it is shown right-aligned in the given width.
TEST_F(Field, EditNumber) {
  int32_t n = 345;
  ui.screen.SetCursorPosition(5, 3);
  Script({C(key::kEnd), C(key::kBackspace), T("9"), C(key::kEnter)});
  ui::EditNumber(ui, n, 3);
  EXPECT_EQ(n, 349);

  n = 7;
  ui.screen.SetCursorPosition(5, 3);
  Script({C(key::kEnter)});
  ui::EditNumber(ui, n, 4);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(Shown(4), "   7");

  n = 0;  // entered as a new number
  ui.screen.SetCursorPosition(5, 3);
  Script({T("42"), C(key::kEnter)});
  ui::EditNumber(ui, n, 3);
  EXPECT_EQ(n, 42);
}

// No keys are queued and nothing is thrown, so a width of 5 returns before any input is read.
// ReadNumber then gives 0, while EditNumber keeps n and shows it in five columns ahead of the
// message.
TEST_F(Field, FiveDigitsOnlyWarn) {
  ui.screen.SetCursorPosition(5, 3);
  EXPECT_EQ(ui::ReadNumber(ui, 5), 0);
  EXPECT_NE(test::Row(ui.screen, 3).find("NG: Word-Wert zu Groß"), std::string::npos);
  int32_t n = 123;
  ui.screen.SetCursorPosition(5, 6);
  ui::EditNumber(ui, n, 5);
  EXPECT_EQ(n, 123);
  EXPECT_EQ(test::Row(ui.screen, 6), "      123NG: Word-Wert zu groß");
}

TEST_F(Field, FieldColoursKeepOnePreviousPair) {
  ui::SetFieldColours(ui, 14, 1);
  std::string value;
  Script({C(key::kEnter)});
  ASSERT_TRUE(Edit("NN", value));
  EXPECT_EQ(ui.screen.At(5, 3).attr, ui::MakeAttribute(14, 1));
  ui::RestoreFieldColours(ui);
  EXPECT_EQ(ui.fields.foreground, 7);
  EXPECT_EQ(ui.fields.background, 0);

  // Without colour the requested pair is not used; the field becomes 0 on 7, the reverse of the
  // normal 7 on 0.
  test::HeadlessUi mono(25, false);
  ui::SetFieldColours(mono.ui, 14, 1);
  EXPECT_EQ(mono.ui.fields.foreground, 0);
  EXPECT_EQ(mono.ui.fields.background, 7);
}

}  // namespace
