/*
 * Runs the text area editor on a headless screen with scripted keys and checks the text, the
 * cursor, the picture and the way the edit ended. A test sets up the area and its lines, queues
 * the input with Type or Press and then calls Edit, which works through the queue until a key ends
 * the edit or the queue is empty. The input must therefore be queued before the edit starts. Text
 * and settings stay in the shared state between two edits of one test, while the table tests build
 * a new headless UI for each case.
 */
#include "ui/text_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless.h"
#include "ui/keys.h"
#include "ui/strings.h"

namespace {

using ui::KeyCode;
namespace key = ui::key;

// A key of the script: a typed character or a command key.
struct K {
  KeyCode code;
  // True for typed text such as {'x', true}; the short form {key::kDown} leaves it false and gives
  // a command key.
  bool literal = false;
  bool shift = false;
};
K Shift(KeyCode c) {
  return {c, false, true};
}

// GoogleTest builds a new fixture for each test, so modes, hooks and lines set in one test do not
// reach the next.
class TextArea : public ::testing::Test {
 protected:
  test::HeadlessUi h;
  // This and st refer into h, which must be declared first because members are initialised in
  // order of declaration. Despite the equal name, ui:: still finds the namespace, since lookup
  // before :: passes over objects.
  ui::Ui& ui = h.ui;
  ui::TextAreaState& st = h.ui.textArea;

  // An area at column 1, row 1 of the screen (the text window is the screen).
  void Area(int width, int height) { ui::SetEditArea(st, 1, 1, width, height, 15, 1); }
  void Text(int line, const std::string& text) {
    // Lines count from 1 and are filled with blanks to 100 characters, whatever the width of the
    // area.
    st.lines[std::size_t(line)] = ui::AlignLeft(text, 100);
  }
  // Trimming takes the filling off again, so these checks cannot see blanks at the end of a line.
  std::string Line(int line) const { return ui::TrimRight(st.lines[std::size_t(line)]); }
  void Type(const std::string& text) { h.terminal.PushText(text); }
  void Press(std::vector<K> keys) {
    for (K k : keys) h.terminal.PushEvent(platform::InputEvent::Key(k.code, k.literal, k.shift));
  }
  // Runs the edit until the script ends or the edit ends; true when it ended.
  bool Edit() {
    // Running out of input is the usual way to stop in the middle of an edit and look at the
    // state. A later call begins a new edit on the same text.
    try {
      ui::EditTextArea(ui);
      return true;
    } catch (const platform::InputExhausted&) {
      return false;
    }
  }
  // Cursor column and line within the area (as placed for the last key read).
  int Col() const { return ui.screen.CursorColumn() - st.area.left + 1; }
  int Ln() const { return ui.screen.CursorRow() - st.area.top + 1; }
};

// With a single row there is nowhere to wrap to, so the cursor stays in column 4 and 'e' replaces
// 'd'. Row 1 is also the last line, which is why Enter ends the edit here.
TEST_F(TextArea, OneRowOfFourEndsOnEnterAndTheFifthCharacterReplacesTheFourth) {
  Area(4, 1);
  st.enterEndsOnLastLine = true;
  Type("abcde\r");
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Line(1), "abce");
  EXPECT_EQ(ui.lastExit, ui::LastExit::Accepted);
  EXPECT_EQ(test::Row(ui.screen, 1).substr(0, 4), "abce");
}

TEST_F(TextArea, EnterSplitsInInsertModeAndDelPullsTheWordBack) {
  Area(20, 5);
  st.overwrite = false;
  Text(1, "hello world");
  Press({{key::kRight},
         {key::kRight},
         {key::kRight},
         {key::kRight},
         {key::kRight},
         {key::kRight},
         {key::kEnter}});
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Line(1), "hello");
  EXPECT_EQ(Line(2), "world");
  EXPECT_EQ(Col(), 1);
  EXPECT_EQ(Ln(), 2);

  // Back to column 7, the place of the split: Del joins the lines again.
  Press({{key::kRight},
         {key::kRight},
         {key::kRight},
         {key::kRight},
         {key::kRight},
         {key::kRight},
         {key::kDel}});
  // The cursor stands in column 7, one blank behind "hello". That blank is kept, so the joined
  // line has 5 + 1 + 5 = 11 characters and the cursor ends in column 12.
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Line(1), "hello world");
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Col(), 12);  // behind the pulled word
}

TEST_F(TextArea, DelJoinRules) {
  struct Case {
    const char* name;
    bool overwrite;
    std::vector<std::string> before;
    std::vector<K> keys;
    std::vector<std::string> after;
  };
  // Del behind the text pulls up one word with its leading blanks, not the whole next line: from
  // "cd ef" the " ef" stays. If the word was all the line held, the line goes and those below move
  // up.
  const std::vector<Case> cases = {
      {"end of text pulls the first word",
       false,
       {"ab", "cd ef", "gh"},
       {{key::kEnd}, {key::kDel}},
       {"abcd", " ef", "gh"}},
      {"the word with the blanks before it",
       false,
       {"ab", "  cd", "gh"},
       {{key::kEnd}, {key::kDel}},
       {"ab  cd", "gh", ""}},
      {"word that does not fit stays",
       false,
       {"abcdef", "ghijk"},
       {{key::kEnd}, {key::kDel}},
       {"abcdef", "ghijk"}},
      {"overwrite mode only deletes", true, {"ab", "cd"}, {{key::kEnd}, {key::kDel}}, {"ab", "cd"}},
      {"Del on an empty line removes it", true, {"", "cd", "ef"}, {{key::kDel}}, {"cd", "ef", ""}},
      {"Del in the text closes the gap", true, {"abc"}, {{key::kRight}, {key::kDel}}, {"ac"}},
      {"Ctrl-G deletes like Del", true, {"abc"}, {{key::Ctrl('G')}}, {"bc"}},
      {"Backspace deletes left", true, {"abc"}, {{key::kEnd}, {key::kBackspace}}, {"ab"}},
      {"Backspace at column 1 changes nothing",
       false,
       {"abc", "def"},
       {{key::kDown}, {key::kBackspace}},
       {"abc", "def"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessUi fresh;
    ui::TextAreaState& s = fresh.ui.textArea;
    // The width of 8 decides whether a word fits: "ab" and "  cd" make 6, but "abcdef" and "ghijk"
    // would make 11.
    ui::SetEditArea(s, 1, 1, 8, 3, 15, 1);
    s.overwrite = c.overwrite;
    for (std::size_t i = 0; i < c.before.size(); ++i)
      s.lines[i + 1] = ui::AlignLeft(c.before[i], 100);
    for (K k : c.keys) fresh.terminal.PushKey(k.code, k.literal);
    // None of the scripts holds a key that ends the edit, so the throw also shows that Del and
    // Backspace did not end it.
    EXPECT_THROW(ui::EditTextArea(fresh.ui), platform::InputExhausted);
    for (std::size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(ui::TrimRight(s.lines[i + 1]), c.after[i]) << "line " << i + 1;
  }
}

TEST_F(TextArea, TabStopsAtTensWithinTheLimit) {
  struct Case {
    int width;
    int tabs;
    int column;
  };
  // Each tab goes to the next multiple of ten, but not past the width: in 15 columns the second
  // tab stops at 15 instead of 20.
  for (Case c : {Case{60, 1, 10}, Case{60, 2, 20}, Case{60, 3, 30}, Case{15, 2, 15}}) {
    test::HeadlessUi fresh;
    ui::SetEditArea(fresh.ui.textArea, 1, 1, c.width, 1, 15, 1);
    for (int i = 0; i < c.tabs; ++i) fresh.terminal.PushKey(key::kTab);
    fresh.terminal.PushText("x");
    EXPECT_THROW(ui::EditTextArea(fresh.ui), platform::InputExhausted);
    // find counts from 0 and the columns from 1, hence column 10 is index 9.
    EXPECT_EQ(fresh.ui.textArea.lines[1].find('x'), std::size_t(c.column - 1))
        << c.tabs << " tabs in width " << c.width;
  }
}

TEST_F(TextArea, CtrlUWritesTheCharacter21) {
  Area(10, 1);
  Press({{key::Ctrl('U')}});
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Line(1), "\x15");
  // The screen row is compared as UTF-8, where this one character takes two bytes.
  EXPECT_EQ(test::Row(ui.screen, 1).substr(0, 2), "§");
}

TEST_F(TextArea, PickedControlCharacterIsTypedNotObeyed) {
  Area(10, 2);
  // Ctrl-A opens the character table while the area is edited; Esc chosen
  // there is typed as a character.
  ui.keyboard.asciiPickerHook = [](uint8_t& ch) {
    // 27 is also the code of Esc, so only the way it was entered can tell the character from the
    // command.
    ch = 27;
    return true;
  };
  Press({{key::Ctrl('A')}, {key::kEsc}});
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Line(1), "\x1b");
  EXPECT_EQ(ui.lastExit, ui::LastExit::Cancelled);
}

TEST_F(TextArea, InsTogglesTheCursorShapeAndTheModeStays) {
  Area(10, 2);
  std::vector<ui::CursorLines> shapes;
  // Records the cursor shape at each redraw: the first entry is from before Ins, the second from
  // after it.
  st.redrawHook = [&] { shapes.push_back(ui.screen.CursorShapeLines()); };
  Press({{key::kIns}, {key::kEsc}});
  ASSERT_TRUE(Edit());
  ASSERT_GE(shapes.size(), 2u);
  EXPECT_EQ(shapes[1].start, ui::kCursorHalf.start);  // after Ins: insert mode
  EXPECT_FALSE(st.overwrite);

  // No Ins is pressed in this edit. That 'a' goes in front of "bc" shows that insert mode
  // outlasted the Esc of the edit before.
  Text(1, "bc");
  shapes.clear();
  Type("a");
  Press({{key::kEsc}});
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Line(1), "abc");  // inserted, not replaced
  Press({{key::kIns}, {key::kEsc}});
  ASSERT_TRUE(Edit());
  EXPECT_TRUE(st.overwrite);
  EXPECT_EQ(shapes.back().start, ui::kCursorFull.start);
}

// Up on the first line and Down on the last end the edit only with leaveAtEdges, and lastExit
// tells the caller which way to go on.
TEST_F(TextArea, LeavingUpwardAndComingBackOnTheLastLine) {
  Area(10, 3);
  st.leaveAtEdges = true;
  Press({{key::kUp}});
  ASSERT_TRUE(Edit());
  EXPECT_EQ(ui.lastExit, ui::LastExit::Up);

  // Without the setting the next edit starts on line 1 ...
  Type("a");
  Press({{key::kEsc}});
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Line(1), "a");

  // ... with it, after leaving upward, on the last line.
  st.startOnLastLineWhenBack = true;
  // The edit before ended with Esc, so the area has to be left upward once more before the return
  // can be tried.
  Press({{key::kUp}});
  ASSERT_TRUE(Edit());
  Type("z");
  Press({{key::kDown}});
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Line(3), "z");
  EXPECT_EQ(ui.lastExit, ui::LastExit::Down);
}

TEST_F(TextArea, UpAndDownStayInsideWithoutLeaveAtEdges) {
  Area(10, 2);
  // In two lines the cursor goes 1, 2, 2, 2: a step past an edge is ignored, and no Up or Down
  // exit is recorded.
  Press({{key::kUp}, {key::kDown}, {key::kDown}, {key::kDown}});
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Ln(), 2);
  EXPECT_EQ(ui.lastExit, ui::LastExit::Accepted);
}

TEST_F(TextArea, WordWrapCarriesTheWordToTheNextLine) {
  Area(8, 3);
  Type("hello world");
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Line(1), "hello");
  EXPECT_EQ(Line(2), "world");
  EXPECT_EQ(Ln(), 2);
  EXPECT_EQ(Col(), 6);
}

TEST_F(TextArea, WithoutWordWrapTheLastColumnIsOverwritten) {
  Area(4, 2);
  st.wordWrap = false;
  Type("ab cdef");
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Line(1), "ab f");
  EXPECT_EQ(Line(2), "");
}

// The third character fills the only row and ends the edit without Enter, with the same exit code
// as Enter.
TEST_F(TextArea, AutoExitWhenFullEndsOnTheLastCell) {
  Area(3, 1);
  st.autoExitWhenFull = true;
  Type("abc");
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Line(1), "abc");
  EXPECT_EQ(ui.lastExit, ui::LastExit::Accepted);
}

TEST_F(TextArea, LineCommands) {
  struct Case {
    const char* name;
    std::vector<K> keys;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"Ctrl-Y deletes the cursor line", {{key::kDown}, {key::Ctrl('Y')}}, {"one", "three", ""}},
      {"Ctrl-N inserts an empty line",
       {{key::kDown}, {key::Ctrl('N')}},
       {"one", "", "two", "three"}},
      {"Ctrl-T deletes the word and its blanks", {{key::Ctrl('T')}}, {"", "two", "three"}},
      {"Ctrl-C goes to the last line",
       {{key::Ctrl('C')}, {'x', true}},
       {"one", "two", "three", "x"}},
      {"Ctrl-R goes to line 1",
       {{key::kDown}, {key::Ctrl('R')}, {'x', true}},
       {"xne", "two", "three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessUi fresh;
    ui::TextAreaState& s = fresh.ui.textArea;
    ui::SetEditArea(s, 1, 1, 10, 4, 15, 1);
    s.lines[1] = ui::AlignLeft("one", 100);
    s.lines[2] = ui::AlignLeft("two", 100);
    s.lines[3] = ui::AlignLeft("three", 100);
    for (K k : c.keys) fresh.terminal.PushKey(k.code, k.literal);
    EXPECT_THROW(ui::EditTextArea(fresh.ui), platform::InputExhausted);
    for (std::size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(ui::TrimRight(s.lines[i + 1]), c.after[i]) << "line " << i + 1;
  }
}

TEST_F(TextArea, NoLineIsPushedOutOfTheArea) {
  Area(10, 2);
  st.overwrite = false;
  Text(1, "one");
  Text(2, "two");
  Press({{key::Ctrl('N')}});
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Line(1), "one");
  EXPECT_EQ(Line(2), "two");
  EXPECT_EQ(Line(3), "");
  EXPECT_EQ(h.terminal.Bells(), 1);
}

TEST_F(TextArea, WordMovement) {
  struct Case {
    std::vector<K> keys;
    int column;
  };
  // In "alpha beta   gam" the words start in columns 1, 7 and 14, and column 17 is the first
  // behind the text. Word steps stop at the start of a word, however many blanks lie between.
  const std::vector<Case> cases = {
      {{{key::kCtrlRight}}, 7},
      {{{key::kCtrlRight}, {key::kCtrlRight}}, 14},
      {{{key::kCtrlRight}, {key::kCtrlRight}, {key::kCtrlRight}}, 17},  // behind the text
      {{{key::kEnd}, {key::kCtrlLeft}}, 14},
      {{{key::kEnd}, {key::kCtrlLeft}, {key::kCtrlLeft}}, 7},
      {{{key::kCtrlRight}, {key::kCtrlLeft}}, 1},
      {{{key::kEnd}}, 17},
      {{{key::kEnd}, {key::kHome}}, 1},
  };
  for (const Case& c : cases) {
    test::HeadlessUi fresh;
    ui::TextAreaState& s = fresh.ui.textArea;
    ui::SetEditArea(s, 1, 1, 40, 1, 15, 1);
    s.lines[1] = ui::AlignLeft("alpha beta   gam", 100);
    for (K k : c.keys) fresh.terminal.PushKey(k.code, k.literal);
    // Esc ends the edit in the regular way, so the call below needs no guard against the script
    // running out.
    fresh.terminal.PushKey(key::kEsc);
    ui::EditTextArea(fresh.ui);
    EXPECT_EQ(fresh.ui.screen.CursorColumn(), c.column) << c.keys.size() << " keys";
  }
}

TEST_F(TextArea, ScrollModeShowsTheCursorColumn) {
  Area(5, 1);
  st.scrollMode = true;
  // The line may hold 8 characters although only 5 are visible; the limit is set per line.
  st.lineLimit[1] = 8;
  Type("abcdefghij");
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Line(1), "abcdefgj");  // the eighth position is replaced at the limit
  // The offset is the first column shown. With the cursor in column 8 and 5 columns visible it is
  // 8 - 5 + 1 = 4.
  EXPECT_EQ(st.scrollOffset, 4);
  EXPECT_EQ(test::Row(ui.screen, 1).substr(0, 5), "defgj");
  EXPECT_EQ(Col(), 8 - 4 + 1);
  Press({{key::kEsc}});
  ASSERT_TRUE(Edit());
  // Once an edit has ended, the line is shown from its start again.
  EXPECT_EQ(st.scrollOffset, 1);
  EXPECT_EQ(test::Row(ui.screen, 1).substr(0, 5), "abcde");
}

TEST_F(TextArea, ShiftArrowsMarkThroughTheBlockHook) {
  Area(10, 3);
  st.blockHookActive = true;
  std::vector<std::vector<int>> calls;
  st.blockHook = [&](KeyCode code, int column, int line) { calls.push_back({code, column, line}); };
  Press({Shift(key::kRight),
         Shift(key::kDown),
         {key::kRight},
         Shift(key::kIns),
         {'q', true},
         {key::kEsc}});
  ASSERT_TRUE(Edit());
  // Each entry is code, column and line. The columns show the moment of a call: the first two
  // still report column 1, where the mark starts, while 146 follows the move to column 2. A plain
  // key is also reported after its move.
  const std::vector<std::vector<int>> expected = {
      {163, 1, 1},         {176, 1, 1}, {146, 2, 1}, {0, 2, 1},  // first Shift key starts the mark
      {146, 2, 2},         {0, 2, 2},                            // the next one moves its end
      {key::kRight, 3, 2},                                       // an ordinary key
      {165, 3, 2},         {0, 3, 2},                            // Shift-Ins copies
      {key::kEsc, 4, 2},                                         // the typed q made no call
      {0, 4, 2},                                                 // the end of the edit
  };
  EXPECT_EQ(calls, expected);
  EXPECT_FALSE(st.editing);
}

TEST_F(TextArea, TheBlockHookSeesWhetherTheEditGoesOn) {
  Area(10, 1);
  st.blockHookActive = true;
  std::vector<bool> goesOn;
  st.blockHook = [&](KeyCode, int, int) { goesOn.push_back(st.editing); };
  Press({{key::kRight}, {key::kEsc}});
  ASSERT_TRUE(Edit());
  // The call for Esc already finds editing false, as does the closing call with code 0, so a hook
  // can tell from the flag that this key ends the edit.
  EXPECT_EQ(goesOn, (std::vector<bool>{true, false, false}));
}

TEST_F(TextArea, F1CallsTheHelpCodeOnlyWhenTheHookIsActive) {
  Area(10, 1);
  std::vector<int> codes;
  // The hook is installed but must stay silent while the flag is off; the same keys are sent again
  // below with the flag on.
  st.blockHookActive = false;  // the memo editor switches it on at start-up
  st.blockHook = [&](KeyCode code, int, int) { codes.push_back(code); };
  Press({{key::kF1}, {key::kEsc}});
  ASSERT_TRUE(Edit());
  EXPECT_TRUE(codes.empty());
  st.blockHookActive = true;
  Press({{key::kF1}, {key::kEsc}});
  ASSERT_TRUE(Edit());
  // The help code 255 comes in addition to the report of F1 as a key, and before it.
  EXPECT_EQ(codes, (std::vector<int>{255, key::kF1, key::kEsc, 0}));
}

TEST_F(TextArea, LoadAndStoreLengthPrefixedArrays) {
  // Three elements of capacity 5; the second is shorter than its capacity.
  std::vector<uint8_t> bytes = {3,   'a', 'b', 'c', 0,   0,   1,   'x', '?',
                                '?', '?', '?', 5,   '1', '2', '3', '4', '5'};
  // An element is one length byte and five characters, 6 bytes in all. Only the counted characters
  // are taken, so the '?' behind "x" do not reach the line.
  ui::LoadEditBuffer(st, bytes, 5);
  EXPECT_EQ(st.source.Lines(), 3);
  EXPECT_EQ(Line(1), "abc");
  EXPECT_EQ(Line(2), "x");
  EXPECT_EQ(Line(3), "12345");
  EXPECT_EQ(Line(4), "");

  Text(2, "yz");
  // Storing writes the full capacity as the length and fills up with blanks: "abc" came in with
  // length 3 and goes back with 5.
  ui::StoreEditBuffer(st, bytes, 5);
  const std::vector<uint8_t> expected = {5,   'a', 'b', 'c', ' ', ' ', 5,   'y', 'z',
                                         ' ', ' ', ' ', 5,   '1', '2', '3', '4', '5'};
  EXPECT_EQ(bytes, expected);

  // At most 25 elements are taken.
  std::vector<uint8_t> many(30 * 2, 1);
  // 60 bytes at 2 bytes per element are 30 elements, five more than are taken.
  ui::LoadEditBuffer(st, many, 1);
  EXPECT_EQ(st.source.Lines(), 25);
}

TEST_F(TextArea, PageHookThatChangedTheTextReloadsFromTheSource) {
  Area(10, 2);
  std::vector<uint8_t> card = {3, 'o', 'l', 'd', 3, 'o', 'n', 'e'};
  ui::LoadEditBuffer(st, card, 3);
  // The area, the lines and the source that the hook leaves behind must not survive it. After true
  // the editor has its own area back and reads the lines again from card, not from other, which no
  // longer exists by then.
  st.pageDownHook = [&] {
    // Another card comes in; the hook uses the area for itself meanwhile.
    ui::SetEditArea(st, 30, 10, 31, 10, 7, 0);
    std::vector<uint8_t> other = {1, 'z'};
    ui::LoadEditBuffer(st, other, 1);
    // The source refers to the caller's array and is no copy of it, so the reload sees these new
    // bytes.
    card = {3, 'n', 'e', 'w', 3, 't', 'w', 'o'};
    return true;
  };
  Press({{key::kPgDn}, {key::kEsc}});
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Line(1), "new");
  EXPECT_EQ(Line(2), "two");
  EXPECT_EQ(st.area.left, 1);
  EXPECT_EQ(st.area.width, 10);
  // What was saved around the hook must be taken off the stack again, or a later restore would
  // bring back the wrong state.
  EXPECT_TRUE(st.savedStates.empty());
}

TEST_F(TextArea, PageKeysWithoutAHookMoveToTheFirstAndLastLine) {
  Area(10, 4);
  Press({{key::kPgDn}, {'a', true}, {key::kPgUp}, {'b', true}, {key::kCtrlPgDn}, {'c', true}});
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Line(4), "a");
  EXPECT_EQ(Line(1), " bc");  // the column stays; Ctrl-PgDn alone does nothing
  EXPECT_TRUE(st.savedStates.empty());
}

TEST_F(TextArea, SavedStatesNest) {
  Area(10, 2);
  Text(1, "outer");
  ui::SaveEditorState(st);
  ui::SetEditArea(st, 5, 5, 9, 5, 7, 0);
  Text(1, "inner");
  st.wordWrap = false;
  // Saved states form a stack. This one holds the inner text, the width of 9 and wordWrap off, and
  // the first restore returns to it; only the second brings back the outer text, width 10 and
  // wordWrap on.
  ui::SaveEditorState(st);
  Text(1, "innermost");
  ui::RestoreEditorState(st);
  EXPECT_EQ(Line(1), "inner");
  ui::RestoreEditorState(st);
  EXPECT_EQ(Line(1), "outer");
  EXPECT_EQ(st.area.width, 10);
  EXPECT_TRUE(st.wordWrap);
}

TEST_F(TextArea, DrawEditAreaWritesRelativeToTheTextWindow) {
  ui.screen.OpenWindow(10, 5, 40, 12, 15, 1, 1, "", true, false);
  ui::SetEditArea(st, 2, 3, 7, 4, 0, 7);
  Text(1, "abcdefgh");
  Text(2, "xy");
  ui::DrawEditArea(ui);
  // The window's interior starts at column 11, row 6.
  EXPECT_EQ(ui.screen.Text(12, 8, 6), "abcdef");
  EXPECT_EQ(ui.screen.Text(12, 9, 6), "xy    ");
  EXPECT_EQ(ui.screen.At(12, 8).attr, ui::MakeAttribute(0, 7));
  EXPECT_EQ(ui.screen.At(18, 8).ch, ' ');  // the seventh character is not drawn
  // Column 18 keeps the colours of the window, so the area does not even paint its background
  // there.
  EXPECT_NE(ui.screen.At(18, 8).attr, ui::MakeAttribute(0, 7));
}

TEST_F(TextArea, PickerHookIsOnOnlyWhileEditing) {
  Area(10, 1);
  bool during = false;
  // The redraw hook runs inside the edit, which makes it the place to sample a flag that is off
  // again afterwards.
  st.redrawHook = [&] { during = ui.keyboard.pickerHookEnabled; };
  Press({{key::kEsc}});
  ASSERT_TRUE(Edit());
  EXPECT_TRUE(during);
  EXPECT_FALSE(ui.keyboard.pickerHookEnabled);
}

}  // namespace
