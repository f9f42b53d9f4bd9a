#include "editor/editor_keys.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/editor_fixture.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;
const std::string M(1, editor::kParagraphMark);

// Runs the editor over the scripted keys until they are used up.
void RunKeys(test::EditorFixture& f) {
  try {
    editor::RunEditor(f.ed);
  } catch (const platform::InputExhausted&) {
  }
}

void At(test::EditorFixture& f, int line, int column) {
  f.ed.state.cursorLine = line;
  f.ed.state.cursorColumn = column;
}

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
    RunKeys(f);
    EXPECT_EQ(f.ed.store.Stored(1), c.result) << c.text << " + " << c.typed;
  }
}

TEST(EditorKeys, InsertingIntoAFullLineClicksAndLosesNothing) {
  test::EditorFixture f;
  std::string full(140, 'x');
  f.SetText({full});
  f.ed.state.overwrite = false;
  At(f, 1, 5);
  f.hui.terminal.PushText("y");
  RunKeys(f);
  EXPECT_EQ(f.ed.store.Stored(1), full);
  EXPECT_EQ(f.hui.terminal.Bells(), 1);
}

TEST(EditorKeys, EnterSplitsOrEndsTheParagraph) {
  {
    test::EditorFixture f;  // overwrite: next line, the line left ends a paragraph
    f.SetText({"erste Zeile", "zweite Zeile", "dritte Zeile" + M});
    At(f, 2, 5);
    f.hui.terminal.PushKey(k::kEnter);
    RunKeys(f);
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
    RunKeys(f);
    EXPECT_EQ(f.Text(), (std::vector<std::string>{"Anfang" + M, "         Ende" + M}));
    EXPECT_EQ(f.ed.state.cursorColumn, 10);
  }
}

TEST(EditorKeys, DeleteAndBackspaceJoinLines) {
  {
    test::EditorFixture f;
    f.SetText({"Absatz eins" + M, "Absatz zwei"});
    At(f, 1, 30);
    f.hui.terminal.PushKey(k::kDel);
    RunKeys(f);
    EXPECT_EQ(f.Text(), (std::vector<std::string>{"Absatz eins Absatz zwei" + M}));
  }
  {
    test::EditorFixture f;
    f.SetText({"oben", "unten"});
    At(f, 2, 1);
    f.hui.terminal.PushKey(k::kBackspace);
    RunKeys(f);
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
    RunKeys(f);
    EXPECT_EQ(f.Text(), (std::vector<std::string>{first + std::string(30, 'b'), std::string(30, 'c')}));
  }
}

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
    RunKeys(f);
    EXPECT_EQ(f.ed.state.cursorColumn, c.to) << c.above << " from " << c.from;
  }
}

TEST(EditorKeys, WordCaseChangesLettersOnly) {
  struct Case {
    std::string text;
    ui::KeyCode key;
    std::string result;
  } cases[] = {{"die straße hier", k::AltLetter('G'), "die STRAßE hier"},
               {"großer ÄRGER", k::AltLetter('K'), "großer Ärger"}};
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText({platform::Utf8ToCp437(c.text)});
    At(f, 1, 8);
    f.hui.terminal.PushKey(c.key);
    RunKeys(f);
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
  RunKeys(f);
  EXPECT_EQ(f.ed.store.Stored(1), "XYiginal");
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
      {{k::Ctrl('Q'), k::Ctrl('S')}, 3, 5},  // ^Q with the control code of S
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    std::vector<std::string> text(30, "x");
    text[2] = "    Wort zwei drei";
    f.SetText(text);
    At(f, 3, 8);
    for (auto key : c.keys) f.hui.terminal.PushKey(key, key >= 32 && key < 127);
    RunKeys(f);
    EXPECT_EQ(f.ed.state.cursorLine, c.line) << int(c.keys[0]);
    EXPECT_EQ(f.ed.state.cursorColumn, c.column) << int(c.keys[0]);
  }
}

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
    RunKeys(f);
    EXPECT_EQ(f.Text(), c.result) << int(c.key);
  }
}

TEST(EditorKeys, DateAndTimeAreInsertedAtTheCursor) {
  test::EditorFixture f;  // the virtual clock stands at 16.12.2026 10:00:00
  f.SetText({"Datum: "});
  At(f, 1, 8);
  f.hui.terminal.PushKey(k::AltLetter('D'));
  RunKeys(f);
  EXPECT_EQ(f.ed.store.Stored(1), "Datum: 16.12.26");
  EXPECT_EQ(f.ed.state.cursorColumn, 17);
}

TEST(EditorKeys, LeavingKeys) {
  for (ui::KeyCode key : {k::kEsc, k::kF10, k::kMouseRightButton, ui::KeyCode(255)}) {
    test::EditorFixture f;
    f.hui.terminal.PushKey(key);
    f.hui.terminal.PushText("nicht getippt");
    RunKeys(f);
    EXPECT_TRUE(f.ed.store.IsBlank(1)) << int(key);
    EXPECT_FALSE(f.ed.quitRequested);
  }
  test::EditorFixture f;
  f.hui.terminal.PushKey(k::AltLetter('X'));
  RunKeys(f);
  EXPECT_TRUE(f.ed.quitRequested);
}

TEST(EditorKeys, ATextModuleIsTypedInCharacterByCharacter) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  f.ed.textModule.file = fmemopen(const_cast<char*>("Gruss\r\nEnde ohne Zeilenende"), 27, "rb");
  f.hui.terminal.PushKey(k::kEsc);
  RunKeys(f);
  EXPECT_EQ(f.Text(), (std::vector<std::string>{"         Gruss" + M, "         Ende ohne Zeilenende"}));
  EXPECT_EQ(f.ed.textModule.file, nullptr);
}

TEST(EditorKeys, StatusLineShowsTheChangeMark) {
  test::EditorFixture f;
  f.hui.terminal.PushText("a");
  RunKeys(f);
  EXPECT_EQ(f.hui.ui.screen.Text(1, 1, 40), " * Zeile    1  Spalte  11  Seite   1    ");
}

}  // namespace
