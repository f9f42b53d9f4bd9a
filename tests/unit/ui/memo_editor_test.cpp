#include "ui/memo_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/faulty_files.h"
#include "support/headless.h"
#include "support/temp_directory.h"
#include "ui/keys.h"
#include "ui/strings.h"
#include "ui/text_area.h"

namespace {

using ui::KeyCode;
namespace key = ui::key;

// A key of the script: a command key, with Shift held or typed as a character.
struct K {
  KeyCode code;
  bool shift = false;
  bool literal = false;
};
K Alt(char letter) {
  return {key::AltLetter(letter)};
}
K Shift(KeyCode c) {
  return {c, true};
}
std::vector<K> Repeat(int n, KeyCode code) {
  return std::vector<K>(std::size_t(n), K{code});
}
std::vector<K> operator+(std::vector<K> a, const std::vector<K>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The cursor to (column, line) of the area, from wherever it is.
std::vector<K> At(int column, int line) {
  return std::vector<K>{{key::Ctrl('R')}, {key::kHome}} + Repeat(line - 1, key::kDown) +
         Repeat(column - 1, key::kRight);
}
// Then a key or two.
std::vector<K> At(int column, int line, std::vector<K> keys) {
  return At(column, line) + keys;
}

class Memo : public ::testing::Test {
 protected:
  test::TempDirectory dir;
  test::HeadlessUi h;
  ui::Ui& ui = h.ui;
  ui::TextAreaState& ta = h.ui.textArea;
  ui::MemoState& memo = h.ui.memo;

  // An area at column 1, row 1 of the screen (the text window is the screen).
  void Area(int width, int height, const std::vector<std::string>& text = {}) {
    ui::SetEditArea(ta, 1, 1, width, height, 15, 1);
    ui::ClearEditBuffer(ta);
    for (std::size_t i = 0; i < text.size(); ++i) ta.lines[i + 1] = ui::AlignLeft(text[i], 100);
  }
  std::string Line(int l) const { return ui::TrimRight(ta.lines[std::size_t(l)]); }
  std::vector<std::string> Lines(int n) const {
    std::vector<std::string> lines;
    for (int l = 1; l <= n; ++l) lines.push_back(Line(l));
    return lines;
  }
  void Press(const std::vector<K>& keys) {
    for (K k : keys) h.terminal.PushEvent(platform::InputEvent::Key(k.code, k.literal, k.shift));
  }
  void Type(const std::string& cp437) { h.terminal.PushText(cp437); }
  // f runs once the edit has taken every key scripted before and waits.
  void While(std::function<void()> f) {
    Pause();
    h.terminal.PushAction(std::move(f));
  }
  // Keys after a pause are not read ahead (a message box empties the
  // keyboard buffer when it closes).
  void Pause() { h.terminal.PushIdle(1); }
  // Runs the edit over the script; false when it stopped waiting for a key.
  bool Edit() {
    try {
      ui::EditTextArea(ui);
      return true;
    } catch (const platform::InputExhausted&) {
      return false;
    }
  }
  std::vector<std::string> Clipboard() const {
    std::vector<std::string> entries;
    for (const std::string& e : memo.clipboard)
      if (!e.empty()) entries.push_back(e);
    return entries;
  }
  void ExpectBlock(int beginColumn, int endColumn, int beginLine, int endLine) {
    const ui::MemoBlock& b = memo.block;
    EXPECT_EQ(b.beginColumn, beginColumn);
    EXPECT_EQ(b.endColumn, endColumn);
    EXPECT_EQ(b.beginLine, beginLine);
    EXPECT_EQ(b.endLine, endLine);
  }
  std::string Screen() const { return platform::Cp437ToUtf8(ui.screen.Text(1, 1, 80 * 25)); }
};

TEST_F(Memo, MarkingFromEitherEndFillsTheClipboard) {
  Area(20, 5, {"abcdefgh", "ijklmnop", "qrstuvwx"});
  Press(At(2, 1, {Alt('B')}) + At(5, 3, {Alt('E')}));
  EXPECT_FALSE(Edit());
  ExpectBlock(2, 5, 1, 3);
  EXPECT_EQ(Clipboard(), (std::vector<std::string>{"bcde", "jklm", "rstu"}));
  EXPECT_TRUE(ta.blockMarked);

  // The end above and left of the begin moves the begin to it: one cell.
  Press(At(5, 3, {Alt('B')}) + At(2, 1, {Alt('E')}));
  EXPECT_FALSE(Edit());
  ExpectBlock(2, 2, 1, 1);
  EXPECT_EQ(Clipboard(), std::vector<std::string>{"b"});

  // Shift and the arrows mark from the cursor; Alt-H takes the block away
  // and leaves the clipboard.
  Press(At(3, 2, {Shift(key::kRight), Shift(key::kRight), Shift(key::kDown)}));
  EXPECT_FALSE(Edit());
  ExpectBlock(3, 5, 2, 3);
  EXPECT_EQ(Clipboard(), (std::vector<std::string>{"klm", "stu"}));
  Press({Alt('H')});
  EXPECT_FALSE(Edit());
  EXPECT_FALSE(memo.block.Exists());
  EXPECT_FALSE(ta.blockMarked);
  EXPECT_EQ(Clipboard().size(), 2u);
}

TEST_F(Memo, TheBlockIsShownBrightWhileTheEditRuns) {
  Area(10, 3, {"abcdef", "ghijkl"});
  Press(At(2, 1, {Alt('B')}) + At(4, 2, {Alt('E')}));
  While([&] {
    const uint8_t area = ui::MakeAttribute(15, 1);
    EXPECT_EQ(ui.screen.At(1, 1).attr, area);
    EXPECT_EQ(ui.screen.At(2, 1).attr, 15);
    EXPECT_EQ(ui.screen.At(4, 2).attr, 15);
    EXPECT_EQ(ui.screen.At(5, 2).attr, area);
    EXPECT_EQ(ui.screen.At(2, 3).attr, area);
  });
  Press({{key::kEsc}});
  EXPECT_TRUE(Edit());
  // Leaving the field removes the block but keeps the clipboard.
  EXPECT_FALSE(memo.block.Exists());
  EXPECT_EQ(ui.screen.At(2, 1).attr, ui::MakeAttribute(15, 1));
  EXPECT_EQ(Clipboard(), (std::vector<std::string>{"bcd", "hij"}));
}

TEST_F(Memo, CopyMoveBlankAndFrame) {
  const struct {
    const char* name;
    std::vector<std::string> text;
    std::vector<K> keys;  // the block is marked first: columns 1..4 of lines 1..2
    std::vector<std::string> after;
    int beginColumn, endColumn, beginLine, endLine;
  } cases[] = {
      {"copy pastes over the text at the cursor",
       {"abcd....", "efgh....", "........"},
       At(3, 2, {Alt('K')}),
       {"abcd....", "efabcd..", "..efgh.."},
       3,
       6,
       2,
       3},
      {"copy near the right edge pastes the columns that fit",
       {"abcd", "efgh", ""},
       At(8, 3, {Alt('K')}),
       {"abcd", "efgh", "       abc"},
       8,
       10,
       3,
       3},
      {"move of an overlapping block doubles nothing",
       {"abcdef", "ghijkl", ""},
       At(3, 2, {Alt('V')}),
       {"    ef", "  abcd", "  ghij"},
       3,
       6,
       2,
       3},
      {"Alt-Y blanks the block",
       {"abcdef", "ghijkl"},
       {Alt('Y')},
       {"    ef", "    kl"},
       1,
       4,
       1,
       2},
      {"Alt-U frames the block",
       {"abcdef", "ghijkl", "mnopqr"},
       {Alt('U')},
       {"\xDA\xC4\xC4\xBF"
        "ef",
        "\xC0\xC4\xC4\xD9kl", "mnopqr"},
       1,
       4,
       1,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Area(10, 3, c.text);
    Press(At(1, 1, {Alt('B')}) + At(4, 2, {Alt('E')}) + c.keys);
    EXPECT_FALSE(Edit());
    EXPECT_EQ(Lines(int(c.after.size())), c.after);
    ExpectBlock(c.beginColumn, c.endColumn, c.beginLine, c.endLine);
    Press({{key::kEsc}});
    EXPECT_TRUE(Edit());
  }
}

TEST_F(Memo, TheClipboardGoesIntoTheNextField) {
  Area(10, 2, {"Name", "Vorname"});
  Press(At(1, 1, {Alt('B')}) + At(4, 1, {Alt('E'), {key::kEsc}}));
  EXPECT_TRUE(Edit());

  // Another field: a one-row input field of the dialog layer.
  std::string value = "Herr";
  ui.screen.SetCursorPosition(1, 10);
  Press({{key::kEnd}, {key::kRight}, Alt('K'), {key::kEnter}});
  ui::EditText(ui, value, 20, 20);
  EXPECT_EQ(value, "Herr Name");
  // Without a block and with an empty clipboard, nothing is pasted.
  for (auto& e : memo.clipboard) e.clear();
  Area(10, 1, {"x"});
  Press({Alt('K'), Alt('V'), Alt('Y'), Alt('U'), {key::kEsc}});
  EXPECT_TRUE(Edit());
  EXPECT_EQ(Line(1), "x");
}

TEST_F(Memo, LineCommands) {
  const struct {
    const char* name;
    int width;
    std::string line;
    std::vector<K> keys;
    std::string after;
  } cases[] = {
      {"centre with the odd blank on the right", 9, "Name", {Alt('C')}, "  Name"},
      {"centring keeps the gaps inside", 12, "ab  cd", {Alt('C')}, "   ab  cd"},
      {"centre a blank line", 9, "", {Alt('C')}, ""},
      {"squeeze", 24, "  ein   Wort  zu viel", {Alt('R')}, "ein Wort zu viel"},
      {"justify two words: squeezed only", 20, " zwei    Worte", {Alt('F')}, "zwei Worte"},
      {"justify ends in the column before the width",
       21,
       "Das ist ein Test",
       {Alt('F')},
       "Das  ist  ein   Test"},
      {"justify needs the last column free",
       16,
       "Das ist ein Test",
       {Alt('F')},
       "Das ist ein Test"},
      {"justify counts words of two characters", 20, "a b c Haus", {Alt('F')}, "a b c Haus"},
      {"date at the cursor", 20, "Heute: !", At(8, 1, {Alt('D')}), "Heute: 16.12.26!"},
      {"horizontal line over the area's width", 6, "Text", {{31}}, "\xC4\xC4\xC4\xC4\xC4\xC4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Area(c.width, 1, {c.line});
    Press(c.keys + std::vector<K>{{key::kEsc}});
    EXPECT_TRUE(Edit());
    EXPECT_EQ(Line(1), c.after);
  }
  Area(20, 1, {"um "});
  Press({{key::kEnd}, {key::kRight}, Alt('T'), {key::kEsc}});
  EXPECT_TRUE(Edit());
  EXPECT_EQ(Line(1).substr(0, 9), "um 10:00:");
}

TEST_F(Memo, TheBlockMenuCarriesOutTheAltKeyOfItsEntry) {
  Area(10, 3, {"abc"});
  Press(At(1, 1, {Alt('B')}) + At(3, 1, {Alt('E')}) + At(1, 2, {{key::Ctrl('K')}}));
  While([&] {
    const std::string screen = Screen();
    EXPECT_NE(screen.find("Blockbeginn markieren"), std::string::npos);
    EXPECT_NE(screen.find("Keine Blockoperation     ESC"), std::string::npos);
  });
  Press({{'C', false, true}});
  While([&] { EXPECT_EQ(Line(2), "abc"); });
  Press({{key::Ctrl('K')}, {key::kEsc}});
  EXPECT_FALSE(Edit());
  EXPECT_EQ(ui.lastExit, ui::LastExit::Accepted);  // the menu's Esc does not end the edit
  EXPECT_EQ(Lines(3), (std::vector<std::string>{"abc", "abc", ""}));
}

TEST_F(Memo, F1ShowsTheKeysAndTheEditGoesOn) {
  Area(10, 1, {"x"});
  Press({{key::kF1}});
  While([&] {
    EXPECT_EQ(platform::Cp437ToUtf8(ui.screen.Text(32, 4, 17)), "- Editorbefehle -");
    EXPECT_EQ(platform::Cp437ToUtf8(ui.screen.Text(4, 6, 43)),
              "→←↓↑...: Cursor bewegen" + std::string(19, ' ') + "│");
    EXPECT_EQ(platform::Cp437ToUtf8(ui.screen.Text(47, 21, 24)), "Alt-K...: Block kopieren");
    EXPECT_EQ(
        platform::Cp437ToUtf8(ui.screen.Text(2, 20, 45)), "├" + [] {
          std::string r;
          for (int i = 0; i < 43; ++i) r += "─";
          return r;
        }() + "┤");
    EXPECT_EQ(platform::Cp437ToUtf8(ui.screen.Text(46, 5, 1)), "┬");
    EXPECT_EQ(platform::Cp437ToUtf8(ui.screen.Text(46, 22, 1)), "┴");
  });
  Press({{'q', false, true}});
  While([&] {
    EXPECT_EQ(ui.screen.OpenWindows(), 0);
    EXPECT_EQ(ui.screen.CursorShapeLines(), ui::kCursorFull);  // overwrite mode
  });
  Press({{'y', false, true}, {key::kEsc}});
  EXPECT_TRUE(Edit());
  EXPECT_EQ(Line(1), "y");  // the key that closed the window typed nothing
}

TEST_F(Memo, SaveAndLoadABlockFile) {
  Area(10, 4, {"abcdef", "ghijkl"});
  Press(At(2, 1, {Alt('B')}) + At(4, 2, {Alt('E'), Alt('S')}));
  While([&] { EXPECT_NE(Screen().find("Block speichern unter..."), std::string::npos); });
  Press({{key::kEnter}});
  EXPECT_FALSE(Edit());
  EXPECT_EQ(dir.Read("BLOCK.TMP"), "bcd\r\nhij\r\n");

  // Loaded at line 3, column 5: each file line from there, cut at the width.
  Press(At(5, 3, {Alt('L'), {key::kEnter}}));
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Lines(4), (std::vector<std::string>{"abcdef", "ghijkl", "    bcd", "    hij"}));
  ExpectBlock(2, 4, 1, 2);  // loading leaves the block

  // Another name is offered next time; a new name is upper-cased.
  dir.Write("teil.txt", "12345678901234\nx");
  Press(At(3, 4, {Alt('L')}));
  While([&] { EXPECT_NE(Screen().find("BLOCK.TMP"), std::string::npos); });
  Press({{key::Ctrl('Y')}});
  Type("teil.txt\r");
  EXPECT_FALSE(Edit());
  EXPECT_EQ(Line(4), "  12345678");
  EXPECT_EQ(memo.blockFileName, "teil.txt");
  Press({Alt('S'), {key::Ctrl('Y')}});
  Type("neu.blk\r");
  EXPECT_FALSE(Edit());
  EXPECT_EQ(dir.Read("NEU.BLK"), "bcd\r\nhij\r\n");
}

TEST_F(Memo, SaveAndLoadMessagesAndEsc) {
  auto told = [&](std::vector<K> keys, const std::string& message) {
    SCOPED_TRACE(message);
    Press(keys);
    While([&] { EXPECT_NE(Screen().find(message), std::string::npos) << Screen(); });
    Press({{key::kEnter}});
    EXPECT_FALSE(Edit());
    EXPECT_EQ(ui.lastExit, ui::LastExit::Accepted);
  };
  Area(10, 2, {"abc"});
  told({Alt('S')}, "Es ist kein Block markiert!");
  told({Alt('L'), {key::kEnter}}, "Block nicht gefunden");
  ASSERT_EQ(::mkfifo("ROHR", 0644), 0);  // never waited on
  told({Alt('L'),
        {key::Ctrl('Y')},
        {'R', false, true},
        {'O', false, true},
        {'H', false, true},
        {'R', false, true},
        {key::kEnter}},
       "Block kann nicht gelesen werden!");
  memo.blockFileName = "BLOCK.TMP";
  // Esc in the name prompt cancels the command, not the edit.
  Press({Alt('B'), Alt('S'), {key::kEsc}, Alt('L'), {key::kEsc}});
  EXPECT_FALSE(Edit());
  EXPECT_EQ(ui.lastExit, ui::LastExit::Accepted);
  EXPECT_FALSE(dir.Exists("BLOCK.TMP"));

  // A write-protected file is not replaced.
  dir.Write("BLOCK.TMP", "alt");
  ::chmod("BLOCK.TMP", 0444);
  told({Alt('S'), {key::kEnter}}, "Die bisherige Datei ist unverändert.");
  EXPECT_EQ(dir.Read("BLOCK.TMP"), "alt");
}

// A failure at any step of the save — a full disk while writing, a failing
// sync or rename — ends the save with the message and leaves the file that
// was there as it was.
TEST_F(Memo, AFullDiskWhileSavingLeavesTheOldFile) {
  test::FaultyFiles files;
  ui.files = &files;
  int k = 1;
  for (;; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    dir.Write("BLOCK.TMP", "alt\r\n");
    files.FailAt(k);
    Area(10, 2, {"neu"});
    std::string shown;
    Press({Alt('B'), {key::kRight}, {key::kRight}, Alt('E'), Alt('S'), {key::kEnter}});
    While([&] { shown = Screen(); });
    Press({{key::kEnter}});
    Pause();
    Press({{key::kEsc}});
    EXPECT_TRUE(Edit());
    const bool told = shown.find("Block nicht gespeichert!") != std::string::npos;
    EXPECT_EQ(dir.Read("BLOCK.TMP"), told ? "alt\r\n" : "neu\r\n") << files.Journal();
    EXPECT_FALSE(dir.Exists("BLOCK.TMP.$$S"));
    if (files.Failures() == 0) break;
  }
  EXPECT_GE(k, 5);
  files.FailAt(1, {test::FaultyFiles::Step::Write});
  dir.Write("BLOCK.TMP", "alt\r\n");
  Area(10, 2, {"neu"});
  Press({Alt('B'), Alt('S'), {key::kEnter}});
  While([&] { EXPECT_NE(Screen().find("Die Platte ist voll."), std::string::npos); });
  Press({{key::kEnter}});
  Pause();
  Press({{key::kEsc}});
  EXPECT_TRUE(Edit());
}

// The memo inside the free-text field of the shared input box: its own name
// prompt leaves the outer box, its field and its colours as they were.
TEST_F(Memo, ABlockSavedFromTheFieldOfAnInputBox) {
  const ui::FieldState fields = ui.fields;
  std::string value = "brief";
  Press({Alt('B'), {key::kRight}, Alt('E'), Alt('S'), {key::kEnter}});
  While([&] {
    EXPECT_EQ(dir.Read("BLOCK.TMP"), "br\r\n");
    EXPECT_NE(Screen().find("Text laden"), std::string::npos);
  });
  Type("!\r");
  ui.dialogs.inputBox.Ask("Text laden", std::string(20, 'X'), value, 60);
  EXPECT_EQ(ui.lastExit, ui::LastExit::Accepted);
  EXPECT_EQ(value, "b!ief");
  EXPECT_EQ(ui.fields.foreground, fields.foreground);
  EXPECT_EQ(ui.fields.background, fields.background);
  EXPECT_EQ(ui.screen.OpenWindows(), 0);
}

}  // namespace
