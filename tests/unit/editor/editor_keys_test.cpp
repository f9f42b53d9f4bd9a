#include "editor/editor_keys.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/editor_fixture.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;
// The mark as a string, so that it can be joined to literals. It is stored in the line like a
// letter and takes up one column.
const std::string M(1, editor::kParagraphMark);

// Lines and columns count from 1. The values go straight into the state without a look at the
// text, so the cursor may stand far right of the last character, which several cases rely on.
void At(test::EditorFixture& f, int line, int column) {
  f.ed.state.cursorLine = line;
  f.ed.state.cursorColumn = column;
}

// In "Hallo" plus mark the mark stands in column 6, and typing there moves it to column 7 in both
// modes. Typing in column 10 fills the gap first: columns 6 to 9 become blanks, x takes column 10
// and the mark column 11. The umlaut has to arrive as a single CP437 byte, or it would take two
// columns.
TEST(EditorKeys, TypingKeepsTheParagraphMarkLast) {
  struct Case {
    bool overwrite;
    int column;
    std::string text, typed, result;
  } cases[] = {
      {false, 6, "Hallo" + M, "!", "Hallo!" + M},
      {true, 6, "Hallo" + M, "!", "Hallo!" + M},  // typing over the mark keeps it
      {false, 10, "Hallo" + M, "x", "Hallo    x" + M},
      {true, 1, "Hallo", "W", "Wallo"},
      {false, 1, "Hallo", "ä"_cp, "äHallo"_cp},
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText({c.text});
    f.ed.state.overwrite = c.overwrite;
    At(f, 1, c.column);
    f.hui.terminal.PushText(c.typed);
    f.RunEditorKeys();
    EXPECT_EQ(f.ed.store.Stored(1), c.result) << c.text << " + " << c.typed;
  }
}

// A line holds at most 140 characters. Inserting y in column 5 would push the last x out, so the
// key is refused with one bell and the line stays as it was.
TEST(EditorKeys, InsertingIntoAFullLineClicksAndLosesNothing) {
  test::EditorFixture f;
  std::string full(140, 'x');
  f.SetText({full});
  f.ed.state.overwrite = false;
  At(f, 1, 5);
  f.hui.terminal.PushText("y");
  f.RunEditorKeys();
  EXPECT_EQ(f.ed.store.Stored(1), full);
  EXPECT_EQ(f.hui.terminal.Bells(), 1);
}

TEST(EditorKeys, EnterSplitsOrEndsTheParagraph) {
  {
    test::EditorFixture f;  // overwrite: next line, the line left ends a paragraph
    f.SetText({"erste Zeile", "zweite Zeile", "dritte Zeile" + M});
    At(f, 2, 5);
    f.hui.terminal.PushKey(k::kEnter);
    f.RunEditorKeys();
    EXPECT_EQ(f.Text(), (std::vector<std::string>{"erste Zeile", "zweite Zeile" + M, "dritte Zeile" + M}));
    EXPECT_EQ(f.ed.state.cursorLine, 3);
    EXPECT_EQ(f.ed.state.cursorColumn, 10);
  }
  {
    test::EditorFixture f;  // insert: the rest of the line moves to a new line at the left margin
    f.SetText({"Anfang Ende" + M});
    f.ed.state.overwrite = false;
    At(f, 1, 8);
    f.hui.terminal.PushKey(k::kEnter);
    f.RunEditorKeys();
    // The E stands in column 8, so "Anfang " stays behind and loses its trailing blank. The old
    // mark travels with "Ende", the line left behind gets a new one, and nine blanks bring the
    // rest to column 10.
    EXPECT_EQ(f.Text(), (std::vector<std::string>{"Anfang" + M, "         Ende" + M}));
    EXPECT_EQ(f.ed.state.cursorColumn, 10);
  }
}

TEST(EditorKeys, DeleteAndBackspaceJoinLines) {
  {
    test::EditorFixture f;
    f.SetText({"Absatz eins" + M, "Absatz zwei"});
    // Column 30 is far right of the mark in column 12, yet the join puts a single blank between
    // the texts instead of filling up to the cursor. The mark must not end up in the middle, so it
    // closes the joined line, although the second line had none.
    At(f, 1, 30);
    f.hui.terminal.PushKey(k::kDel);
    f.RunEditorKeys();
    EXPECT_EQ(f.Text(), (std::vector<std::string>{"Absatz eins Absatz zwei" + M}));
  }
  {
    test::EditorFixture f;
    f.SetText({"oben", "unten"});
    // Backspace in column 1 joins without adding a blank. The cursor stops at the seam, column 5,
    // where "unten" now begins.
    At(f, 2, 1);
    f.hui.terminal.PushKey(k::kBackspace);
    f.RunEditorKeys();
    EXPECT_EQ(f.Text(), (std::vector<std::string>{"obenunten"}));
    EXPECT_EQ(f.ed.state.cursorLine, 1);
    EXPECT_EQ(f.ed.state.cursorColumn, 5);
  }
  {
    test::EditorFixture f;  // a join past column 140 keeps what does not fit on the next line
    std::string first(100, 'a');
    f.SetText({first, std::string(30, 'b') + " " + std::string(30, 'c')});
    At(f, 1, 120);
    f.hui.terminal.PushKey(k::kDel);
    f.RunEditorKeys();
    EXPECT_EQ(f.Text(), (std::vector<std::string>{first + std::string(30, 'b'), std::string(30, 'c')}));
  }
}

// "Meier" starts in column 8, so Tab from column 3 goes there. From column 9 no further word
// starts above, so the next tab stop counts, column 10, just as below an empty line. On a stop,
// Tab goes on to the following one, from 10 to 20.
TEST(EditorKeys, TabGoesToTheNextWordAboveOrTheTabStop) {
  struct Case {
    std::string above;
    int from, to;
  } cases[] = {{"Herr   Meier", 3, 8}, {"", 3, 10}, {"", 10, 20}, {"Herr   Meier", 9, 10}};
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText({c.above, "x"});
    At(f, 2, c.from);
    f.hui.terminal.PushKey(k::kTab);
    f.RunEditorKeys();
    EXPECT_EQ(f.ed.state.cursorColumn, c.to) << c.above << " from " << c.from;
  }
}

// Column 8 lies inside "straße" in the first row and on the Ä in the second; the neighbouring
// words must not change. CP437 has no capital ß, so that byte passes through Alt-G as it is. Alt-K
// lowers the rest of the word but leaves the capital at its start.
TEST(EditorKeys, WordCaseChangesLettersOnly) {
  struct Case {
    std::string text;
    ui::KeyCode key;
    std::string result;
  } cases[] = {{"die straße hier", k::AltLetter('G'), "die STRAßE hier"},
               {"großer ÄRGER", k::AltLetter('K'), "großer Ärger"}};
  for (const auto& c : cases) {
    test::EditorFixture f;
    // The store counts one byte per column. Left in UTF-8, the two-byte ß of "großer" would shift
    // column 8 off the Ä.
    f.SetText({platform::Utf8ToCp437(c.text)});
    At(f, 1, 8);
    f.hui.terminal.PushKey(c.key);
    f.RunEditorKeys();
    EXPECT_EQ(f.ed.store.Stored(1), platform::Utf8ToCp437(c.result));
  }
}

TEST(EditorKeys, RestoreLineBringsBackTheLineAsItWasOnArrival) {
  test::EditorFixture f;
  f.SetText({"original", "zweite"});
  At(f, 1, 1);
  f.hui.terminal.PushText("XY");
  f.hui.terminal.PushKey(k::kDown);
  f.hui.terminal.PushKey(k::kUp);
  f.hui.terminal.PushText("Z");
  f.hui.terminal.PushKey(k::Ctrl('Q'));
  f.hui.terminal.PushText("L");
  f.RunEditorKeys();
  EXPECT_EQ(f.ed.store.Stored(1), "XYiginal");
}

TEST(EditorKeys, RestoreLineAfterCtrlYKeepsTheLineThatMovedUp) {
  test::EditorFixture f;
  f.SetText({"A", "B", "C"});
  At(f, 2, 1);
  f.hui.terminal.PushKey(k::kRight);  // the cursor has come onto B
  f.hui.terminal.PushKey(k::Ctrl('Y'));
  f.hui.terminal.PushKey(k::Ctrl('Q'));
  f.hui.terminal.PushText("L");
  f.RunEditorKeys();
  EXPECT_EQ(f.Text(), (std::vector<std::string>{"A", "C"}));
}

TEST(EditorKeys, MovementCommands) {
  struct Case {
    std::vector<ui::KeyCode> keys;
    int line, column;
  } cases[] = {
      {{k::kHome}, 3, 5},                    // first non-blank column
      {{k::kEnd}, 3, 19},                    // after the last character
      {{k::kCtrlRight}, 3, 10},              // start of the next word
      {{k::kCtrlLeft}, 3, 5},                // start of this word
      {{k::kCtrlHome}, 1, 10},               // text begin at the left margin
      {{k::kCtrlEnd}, 30, 8},                // highest line
      {{k::kPgUp}, 1, 10},                   // near the top: text begin
      {{k::Ctrl('Q'), 'd'}, 3, 19},          // ^Q D with a lower-case letter
      {{k::Ctrl('Q'), k::Ctrl('D')}, 3, 19},  // ^Q with the control code of D
      // (Ctrl-S never reaches a prefix: the keyboard opens the special
      // characters on it.)
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    std::vector<std::string> text(30, "x");
    text[2] = "    Wort zwei drei";
    f.SetText(text);
    At(f, 3, 8);
    // The second argument is true for printable ASCII alone: the letter d gets it, the control
    // code of D does not. Both must lead to the same command after ^Q.
    for (auto key : c.keys) f.hui.terminal.PushKey(key, key >= 32 && key < 127);
    f.RunEditorKeys();
    EXPECT_EQ(f.ed.state.cursorLine, c.line) << int(c.keys[0]);
    EXPECT_EQ(f.ed.state.cursorColumn, c.column) << int(c.keys[0]);
  }
}

// From column 3 Ctrl-T takes "ei" and the three blanks behind it, so "zw" meets "drei"; what
// stands left of the cursor stays. Ctrl-N puts the empty line in at the cursor line and pushes
// "zwei   drei" down instead of splitting it.
TEST(EditorKeys, LineCommands) {
  struct Case {
    ui::KeyCode key;
    std::vector<std::string> result;
  } cases[] = {
      {k::Ctrl('T'), {"eins", "zwdrei", "vier"}},  // the word and the blanks after it
      {k::Ctrl('Y'), {"eins", "vier"}},
      {k::Ctrl('N'), {"eins", "", "zwei   drei", "vier"}},
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText({"eins", "zwei   drei", "vier"});
    At(f, 2, 3);
    f.hui.terminal.PushKey(c.key);
    f.RunEditorKeys();
    EXPECT_EQ(f.Text(), c.result) << int(c.key);
  }
}

TEST(EditorKeys, DateAndTimeAreInsertedAtTheCursor) {
  test::EditorFixture f;  // the virtual clock stands at 16.12.2026 10:00:00
  f.SetText({"Datum: "});
  At(f, 1, 8);
  f.hui.terminal.PushKey(k::AltLetter('D'));
  f.RunEditorKeys();
  EXPECT_EQ(f.ed.store.Stored(1), "Datum: 16.12.26");
  // The eight characters of the date fill columns 8 to 15. The cursor ends in column 17, not 16,
  // so one column stays free behind the date; the stored line shows no trailing blank for it.
  EXPECT_EQ(f.ed.state.cursorColumn, 17);
}

TEST(EditorKeys, LeavingKeys) {
  for (ui::KeyCode key : {k::kEsc, k::kF10, k::kMouseRightButton, ui::KeyCode(255)}) {
    test::EditorFixture f;
    f.hui.terminal.PushKey(key);
    f.hui.terminal.PushText("nicht getippt");
    f.RunEditorKeys();
    EXPECT_TRUE(f.ed.store.IsBlank(1)) << int(key);
    EXPECT_FALSE(f.ed.quitRequested);
  }
  test::EditorFixture f;
  f.hui.terminal.PushKey(k::AltLetter('X'));
  f.RunEditorKeys();
  EXPECT_TRUE(f.ed.quitRequested);
}

// The module is typed in before the queued Esc is read. Its "\r" acts like Enter in insert mode,
// so "Gruss" gets a mark and the next text starts in column 10, while "\n" adds no empty line. The
// last line has no line end and so gets no mark. A module that is used up is dropped.
TEST(EditorKeys, ATextModuleIsTypedInCharacterByCharacter) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  f.ed.textModule.emplace(std::string_view("Gruss\r\nEnde ohne Zeilenende"));
  f.hui.terminal.PushKey(k::kEsc);
  f.RunEditorKeys();
  EXPECT_EQ(f.Text(), (std::vector<std::string>{"         Gruss" + M, "         Ende ohne Zeilenende"}));
  EXPECT_FALSE(f.ed.textModule);
}

// Code 255 from the keyboard leaves the editor, as LeavingKeys shows, but inside a module the same
// byte must count as text. Together with the "\r" behind it, it gives one mark and one line end,
// not two.
TEST(EditorKeys, ParagraphMarksOfATextModuleEndParagraphsAndStayInTheEditor) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  // As ^K W writes a block, and as an export has it.
  f.ed.textModule.emplace(std::string_view("Erster\xff\r\nZweiter Absatz\xff\r\n"));
  f.hui.terminal.PushKey(k::kEsc);
  f.RunEditorKeys();
  EXPECT_EQ(f.Text(), (std::vector<std::string>{"         Erster" + M,
                                                "         Zweiter Absatz" + M}));
  EXPECT_FALSE(f.ed.textModule);
}

// One typed letter is enough to set the asterisk, and it moves the cursor from column 10 to 11.
// The trailing blanks belong to the 40 columns compared.
TEST(EditorKeys, StatusLineShowsTheChangeMark) {
  test::EditorFixture f;
  f.hui.terminal.PushText("a");
  f.RunEditorKeys();
  EXPECT_EQ(f.hui.ui.screen.Text(1, 1, 40), " * Zeile    1  Spalte  11  Seite   1    ");
}

TEST(EditorKeys, RestoreLineNeverBringsBackALineOfAnotherText) {
  test::EditorFixture f;
  f.dir.Write("B.TXT", "neu\r\n");
  f.SetText({"alt"});
  // With the text marked unchanged, the keys behind F3 can go straight to the file name; the queue
  // holds no answer to any other question.
  f.ed.store.unchanged = true;
  At(f, 1, 1);
  f.hui.terminal.PushKey(k::kRight);  // the line "alt" is now the one to restore
  f.hui.terminal.PushKey(k::F(3));
  f.hui.terminal.PushText("B.TXT\r");
  f.hui.terminal.PushKey(k::Ctrl('Q'));
  f.hui.terminal.PushText("L");
  f.RunEditorKeys();
  EXPECT_EQ(f.ed.store.Stored(1), "neu");
}

TEST(EditorKeys, ScrollingAndPagingKeys) {
  struct Case {
    std::vector<ui::KeyCode> keys;
    int top, cursorLine, cursorColumn;  // before
    int newTop, newLine, newColumn;     // after
  } cases[] = {
      {{k::kPgDn}, 1, 10, 5, 21, 30, 5},
      {{k::Ctrl('C')}, 1, 10, 5, 21, 30, 5},
      {{k::kPgUp}, 50, 60, 5, 30, 40, 5},
      {{k::Ctrl('R')}, 50, 60, 5, 30, 40, 5},
      {{k::kPgUp}, 20, 25, 5, 1, 1, 10},  // top line not above 20: text begin
      {{k::kCtrlPgUp}, 50, 60, 5, 1, 1, 10},
      {{k::kCtrlPgDn}, 1, 10, 5, 88, 100, 5},  // the highest line, centred
      {{k::Ctrl('W')}, 10, 15, 5, 9, 15, 5},
      {{k::Ctrl('W')}, 1, 15, 5, 1, 15, 5},    // top line 1: nothing
      {{k::Ctrl('W')}, 10, 31, 5, 10, 31, 5},  // cursor on the last text row: nothing
      {{k::Ctrl('Z')}, 10, 15, 5, 11, 15, 5},
      {{k::Ctrl('Z')}, 15, 15, 5, 15, 15, 5},  // cursor on the top line: nothing
      {{k::kMouseDown, k::kMouseRight}, 1, 5, 5, 1, 6, 6},
      {{k::kMouseUp, k::kMouseLeft}, 1, 5, 5, 1, 4, 4},
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText(std::vector<std::string>(100, "Zeile"));
    f.ed.state.topLine = c.top;
    At(f, c.cursorLine, c.cursorColumn);
    for (auto key : c.keys) f.hui.terminal.PushKey(key);
    f.RunEditorKeys();
    EXPECT_EQ(f.ed.state.topLine, c.newTop) << int(c.keys[0]) << " from " << c.cursorLine;
    EXPECT_EQ(f.ed.state.cursorLine, c.newLine) << int(c.keys[0]) << " from " << c.cursorLine;
    EXPECT_EQ(f.ed.state.cursorColumn, c.newColumn) << int(c.keys[0]) << " from " << c.cursorLine;
  }
}

// The cursor starts on the r of "drei", column 8. Y therefore leaves "zwei  d", and D goes to
// column 11, behind the last letter. B and K jump to the block's begin (1, 2) and end (3, 3);
// without a block they report that and leave the cursor where it was.
TEST(EditorKeys, QuickCommands) {
  struct Case {
    char second;
    bool block;
    std::vector<std::string> text;
    int line, column;  // after
    std::string message;
  } cases[] = {
      {'B', false, {"eins", "zwei  drei", "vier"}, 2, 8, "Es ist kein Block markiert!"},
      {'K', false, {"eins", "zwei  drei", "vier"}, 2, 8, "Es ist kein Block markiert!"},
      {'B', true, {"eins", "zwei  drei", "vier"}, 1, 2, ""},
      {'K', true, {"eins", "zwei  drei", "vier"}, 3, 3, ""},
      {'Y', false, {"eins", "zwei  d", "vier"}, 2, 8, ""},
      {'R', false, {"eins", "zwei  drei", "vier"}, 1, 10, ""},
      {'S', false, {"eins", "   zwei", "vier"}, 2, 4, ""},
      {'D', false, {"eins", "zwei  drei", "vier"}, 2, 11, ""},
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText({"eins", "zwei  drei", "vier"});
    // The common text has no indented line, so S gets its own: with three leading blanks the first
    // character stands in column 4, which tells it apart from a jump to column 1.
    if (c.second == 'S') f.SetText(c.text);
    if (c.block) {
      f.ed.state.blockBeginLine = 1;
      f.ed.state.blockBeginColumn = 2;
      f.ed.state.blockEndLine = 3;
      f.ed.state.blockEndColumn = 3;
    }
    At(f, 2, 8);
    f.hui.terminal.PushKey(k::Ctrl('Q'));
    f.hui.terminal.PushKey(ui::KeyCode(c.second), true);
    // The message box waits for a key, so Enter has to be in the queue before the loop starts.
    if (!c.message.empty()) f.hui.terminal.PushKey(k::kEnter);
    f.RunEditorKeys();
    EXPECT_EQ(f.ed.state.cursorLine, c.line) << c.second;
    EXPECT_EQ(f.ed.state.cursorColumn, c.column) << c.second;
    if (!c.message.empty()) {
      EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(0), c.message) << c.second;
    }
    EXPECT_EQ(f.Text(), c.text) << c.second;
  }
}

// Ctrl-U types its own code, 0x15, as a character in column 10. F5 types the fill character, and
// 255 arrives in the text as a plain blank in column 11, so x lands in column 12.
TEST(EditorKeys, CharactersTypedByCommands) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  f.ed.fillChar = char(255);  // typed as a blank
  f.hui.terminal.PushKey(k::Ctrl('U'));
  f.hui.terminal.PushKey(k::F(5));
  f.hui.terminal.PushText("x");
  f.RunEditorKeys();
  EXPECT_EQ(f.ed.store.Stored(1), "         \x15 x");
  test::EditorFixture g;
  g.ed.fillChar = '*';
  g.hui.terminal.PushKey(k::F(5));
  g.hui.terminal.PushKey(k::kMouseLeftButton);  // Enter
  g.RunEditorKeys();
  EXPECT_EQ(g.Text(), (std::vector<std::string>{"         *" + M}));
  EXPECT_EQ(g.ed.state.cursorLine, 2);
}

TEST(EditorKeys, ParagraphAtTheCursor) {
  struct Case {
    std::vector<std::string> text;
    int cursor;
    bool found;
    int first, last;
  } cases[] = {
      {{"a" + M, "b", "c" + M, "d"}, 2, true, 2, 3},
      {{"a" + M, "b", "c" + M, "d"}, 1, true, 1, 1},  // line 1 with its mark
      {{"a", "b", "", "c"}, 1, true, 1, 2},           // ends before a blank line
      {{"a", "b", "", "c"}, 3, false, 0, 0},          // a blank line: none
      {{"", "b", "c", "d"}, 3, true, 2, 4},           // starts after a blank line
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText(c.text);
    At(f, c.cursor, 1);
    int first = 0, last = 0;
    EXPECT_EQ(editor::ParagraphAtCursor(f.ed, first, last), c.found) << c.cursor;
    if (c.found) {
      EXPECT_EQ(first, c.first) << c.cursor;
      EXPECT_EQ(last, c.last) << c.cursor;
    }
  }
}

// The terminal queue stays empty here; the module itself supplies the Esc (0x1b) that ends the
// first run. Its position has to survive until the next run, which goes on with "nach" behind
// "vor". 0x1a ends the module for good, so "nie" is not typed.
TEST(EditorKeys, ATextModuleGoesOnWhenTheEditorIsEnteredAgain) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  static char bytes[] =
      "vor\x1bnach\x1a"
      "nie";
  // The size is taken without the zero that ends the literal.
  f.ed.textModule.emplace(std::string_view(bytes, sizeof bytes - 1));
  f.RunEditorKeys();  // Esc in the module leaves the editor
  EXPECT_EQ(f.ed.store.Stored(1), "         vor");
  EXPECT_TRUE(f.ed.textModule);
  f.RunEditorKeys();  // Ctrl-Z ends it
  EXPECT_EQ(f.ed.store.Stored(1), "         vornach");
  EXPECT_FALSE(f.ed.textModule);
}

// The checks are queued as actions between the keys, because the help screens are gone by the time
// RunEditorKeys returns. F1 opens the first screen, Enter leads to the second, and another Enter
// closes it. Frame and lines are compared as CP437 codes, so they depend on exact columns and
// rows.
TEST(EditorKeys, HelpScreensSecondFirstThenTheKeyLine) {
  test::EditorFixture f;
  f.hui.RecordFrames();
  f.hui.terminal.PushKey(k::F(1));
  f.hui.terminal.PushIdle(1);
  f.hui.terminal.PushAction([&] {
    auto& s = f.hui.ui.screen;
    EXPECT_EQ(s.Text(4, 4, 68),
              "Hilfe: Editorbefehle (Cursorsteuerung, Kommandos, Suchen & Ersetzen)");
    EXPECT_EQ(s.At(3, 3).ch, 218);       // the frame from column 3, row 3
    EXPECT_EQ(s.At(77, 24).ch, 217);     // to column 77, row 24
    // The c is written as \x63 because it is also a hex digit: directly behind \x81 it would be
    // read as part of that escape.
    EXPECT_EQ(s.Text(4, 23, 21), "Alt-U    : R\x81\x63kg\x84ngig");
    EXPECT_EQ(s.Text(42, 23, 21), "Alt-Y   : Wiederholen");
    EXPECT_EQ(s.At(4 + 37, 5).ch, 194);  // the T-junction over the vertical line
    EXPECT_EQ(s.At(4 + 37, 6).ch, 179);
    EXPECT_EQ(s.Text(4, 6, 4), "\x1e\x1f\x10\x11");
    EXPECT_EQ(s.Text(42, 6, 19), "Alt-G   : Wort gro\xe1");
    EXPECT_EQ(s.Text(4, 22, 24), "Ctrl-Y   : Zeile l\x94schen");
    EXPECT_NE(test::Row(s, 25).find("Mit einer [Taste] best"), std::string::npos);
  });
  f.hui.terminal.PushKey(k::kEnter);
  f.hui.terminal.PushIdle(1);
  f.hui.terminal.PushAction([&] {
    auto& s = f.hui.ui.screen;
    EXPECT_EQ(s.Text(9, 4, 57), "Hilfe: Editorbefehle (Blockbearbeitung, Druckersteuerung)");
    EXPECT_EQ(s.At(8, 3).ch, 218);
    EXPECT_EQ(s.At(73, 23).ch, 217);
    EXPECT_EQ(s.At(9 + 32, 5).ch, 194);
    EXPECT_EQ(s.At(9 + 32, 15).ch, 195);  // a rule on the right: row 10 of the table
    EXPECT_EQ(s.At(72, 15).ch, 196);
    EXPECT_EQ(s.Text(9, 22, 29), "Block drucken       : Ctrl-KP");
    EXPECT_EQ(s.Text(42, 22, 27), "Programm beenden    : ALT-X");
  });
  f.hui.terminal.PushKey(k::kEnter);
  f.RunEditorKeys();
  // Back in the editor, the key line must have replaced the help prompt in row 25, and no window
  // may stay open.
  EXPECT_NE(test::Row(f.hui.ui.screen, 25).find("F1:Hilfe"), std::string::npos);
  EXPECT_EQ(f.hui.ui.screen.OpenWindows(), 0);
}

// Column 140 is the last one, so there is no room to move the mark right. The test asks that the
// mark is still the last character and that no a was lost; it leaves open where the z ends up.
TEST(EditorKeys, TypingInColumn140KeepsTheParagraphMark) {
  struct Case {
    std::string text;
    bool overwrite;
  } cases[] = {
      {std::string(139, 'a') + M, true},  // over the mark itself
      {"kurz" + M, true},                 // far right of the mark
      {"kurz" + M, false},
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText({c.text, "weiter"});
    f.ed.state.overwrite = c.overwrite;
    // With the right margin at 70, typing in column 140 could wrap the line; at 140 the end of the
    // line itself is tested.
    f.ed.state.rightMargin = 140;
    At(f, 1, 140);
    f.hui.terminal.PushText("z");
    f.RunEditorKeys();
    const std::string line(f.ed.store.Stored(1));
    EXPECT_EQ(line.back(), editor::kParagraphMark) << c.text.size() << " " << c.overwrite;
    EXPECT_EQ(std::count(line.begin(), line.end(), 'a'),
              std::count(c.text.begin(), c.text.end(), 'a'));
  }
}

TEST(EditorKeys, JoinsSplitsAndInsertionsNeverLoseCharactersPast140) {
  // Counts one character over the whole text, so that it does not matter on which line it ended
  // up.
  auto count = [](const std::vector<std::string>& text, char c) {
    long n = 0;
    for (const auto& line : text) n += std::count(line.begin(), line.end(), c);
    return n;
  };
  {
    test::EditorFixture f;  // Backspace at column 1 joining two long lines
    f.SetText({std::string(100, 'a'), std::string(30, 'b') + " " + std::string(30, 'c')});
    At(f, 2, 1);
    f.hui.terminal.PushKey(k::kBackspace);
    f.RunEditorKeys();
    EXPECT_EQ(f.Text(), (std::vector<std::string>{std::string(100, 'a') + std::string(30, 'b'),
                                                  std::string(30, 'c')}));
  }
  {
    test::EditorFixture f;  // Enter in insert mode: the indent gives way to the rest
    f.SetText({"ab " + std::string(132, 'r')});
    f.ed.state.overwrite = false;
    // The rest of the line is 132 characters long. Behind the 29 blanks of left margin 30 it would
    // reach column 161, so the indent shrinks to 8 blanks: 8 + 132 = 140.
    f.ed.state.leftMargin = 30;
    At(f, 1, 4);
    f.hui.terminal.PushKey(k::kEnter);
    f.RunEditorKeys();
    EXPECT_EQ(count(f.Text(), 'r'), 132);
    EXPECT_EQ(f.ed.store.Stored(2).size(), 140u);
  }
  {
    test::EditorFixture f;  // the date into a full line: refused with the click
    f.SetText({std::string(135, 'x')});
    // 135 + 8 = 143 would pass 140. The date is refused as a whole, with one bell, so that no part
    // of it stays in the line.
    At(f, 1, 5);
    f.hui.terminal.PushKey(k::AltLetter('D'));
    f.RunEditorKeys();
    EXPECT_EQ(f.ed.store.Stored(1), std::string(135, 'x'));
    EXPECT_EQ(f.hui.terminal.Bells(), 1);
  }
}

}  // namespace
