// Block commands and search through the editor's keys, on the headless
// terminal: the keys are scripted, the editor runs until they are used up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_keys.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "support/headless.h"
#include "support/temp_directory.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

struct EditorRun {
  explicit EditorRun(const std::vector<std::string>& lines) : ed(h.ui, h.budget) {
    ed.store.Create();
    ed.store.Clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
      ed.store.Put(int(i) + 1, platform::Utf8ToCp437(lines[i]));
  }
  void Keys(std::initializer_list<ui::KeyCode> keys) {
    for (auto key : keys) h.terminal.PushKey(key);
  }
  void Text(const std::string& text) { h.terminal.PushText(platform::Utf8ToCp437(text)); }
  // ^K and its letter.
  void Block(char letter) {
    Keys({k::Ctrl('K')});
    Text(std::string(1, letter));
  }
  void Run() { EXPECT_THROW(editor::RunEditor(ed), platform::InputExhausted); }
  std::string Line(int n) const { return platform::Cp437ToUtf8(ed.store.Stored(n)); }

  test::HeadlessUi h;
  editor::Editor ed;
};

TEST(BlockKeys, MarkColumnBlockAndMoveItOneColumnRight) {
  EditorRun r({"xxABCyy", "xxDEFyy", "xxGHIyy"});
  r.ed.state.cursorColumn = 3;
  r.Block('b');
  r.Keys({k::kDown, k::kRight, k::kRight});
  r.Block('k');
  r.Keys({k::kUp, k::kLeft});  // to line 1, column 4
  r.Block('v');
  r.Run();
  EXPECT_EQ(r.Line(1), "xx ABCy");
  EXPECT_EQ(r.Line(2), "xx DEFy");
  EXPECT_EQ(r.Line(3), "xxGHIyy");
  const auto& st = r.ed.state;
  EXPECT_EQ(std::vector<int>(
                {st.blockBeginLine, st.blockBeginColumn, st.blockEndLine, st.blockEndColumn}),
            std::vector<int>({1, 4, 2, 6}));
  // The moved block is shown highlighted.
  EXPECT_EQ(r.h.ui.screen.At(4, 3).attr, 15);
  EXPECT_NE(r.h.ui.screen.At(3, 3).attr, 15);
}

// Text pasted in the terminal goes in as lines before the cursor line,
// marked as the block, also in overwrite mode; what CP437 lacks is "¿".
TEST(BlockKeys, APasteIsInsertedAsABlockInOverwriteMode) {
  EditorRun r({"eins", "zwei", "drei"});
  r.ed.state.overwrite = true;
  r.ed.state.cursorLine = 2;
  platform::InputEvent paste;
  paste.kind = platform::InputEvent::Kind::Paste;
  paste.text = "Grüße\r\n\tnach € Köln\nletzte";
  r.h.terminal.PushEvent(paste);
  r.Run();
  const std::vector<std::string> expected = {"eins",   "Grüße", "        nach ¿ Köln",
                                             "letzte", "zwei",  "drei"};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(r.Line(int(i) + 1), expected[i]) << "line " << i + 1;
  const auto& st = r.ed.state;
  EXPECT_EQ(std::vector<int>({st.blockBeginLine, st.blockEndLine}), std::vector<int>({2, 4}));
}

// A paste is one step: Alt-U takes all of its lines back.
TEST(BlockKeys, APasteIsUndoneAsOneStep) {
  EditorRun r({"eins", "zwei"});
  r.ed.state.cursorLine = 2;
  platform::InputEvent paste;
  paste.kind = platform::InputEvent::Kind::Paste;
  paste.text = "a\nb\nc\n";
  r.h.terminal.PushEvent(paste);
  r.Keys({k::AltLetter('U')});
  r.Run();
  EXPECT_EQ(r.Line(1), "eins");
  EXPECT_EQ(r.Line(2), "zwei");
  EXPECT_EQ(r.ed.store.highest, 2);
}

TEST(BlockKeys, FormatTwoParagraphsIntoOne) {
  EditorRun r({"         Der erste Absatz ist kurz.\xc2\xa0",  // the paragraph mark (255) is shown
                                                               // as a no-break space
               "         Der zweite Absatz ist auch nicht viel l\xc3\xa4nger, aber er hat "
               "genug Worte, um umbrochen zu werden.\xc2\xa0"});
  r.ed.state.cursorLine = 1;
  r.Block('b');
  r.Keys({k::kDown});
  r.Block('k');
  r.Block('f');
  r.Run();
  int marks = 0, last = 0;
  for (int n = 1; n <= r.ed.store.LastNonEmpty(); ++n) {
    const std::string_view s = r.ed.store.Stored(n);
    marks += int(std::count(s.begin(), s.end(), char(255)));
    last = n;
  }
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(r.ed.store.Stored(last).back(), char(255));
  EXPECT_GE(last, 2);
  EXPECT_EQ(r.ed.state.blockEndLine, last);
}

TEST(SearchKeys, ReplaceAByAaWithoutAskingEnds) {
  EditorRun r({"a b a", "banane", "xyz", "aaa"});
  r.Keys({k::Ctrl('Q')});
  r.Text("aa\raa\rn\r");  // ^Q A, word, replacement, options
  r.Run();                // the editor waits for the next key again
  EXPECT_EQ(r.Line(1), "aa b a");
  EXPECT_EQ(r.Line(2), "baanane");
  EXPECT_EQ(r.Line(3), "xyz");
  EXPECT_EQ(r.Line(4), "aaaa");
  EXPECT_EQ(r.ed.search.replaceOptions, "N");
}

TEST(SearchKeys, EscInTheMiddleOfAReplaceKeepsWhatWasReplaced) {
  EditorRun r({"a", "a", "a"});
  r.Keys({k::Ctrl('Q')});
  r.Text("aa\rx\r\r");  // no options: every occurrence is asked for
  r.Text("j");
  r.Keys({k::kEsc});
  r.Text("Z");  // typed into the text: the replace has ended
  r.Run();
  EXPECT_EQ(r.Line(1), "x");
  EXPECT_EQ(r.Line(2), "Z");
  EXPECT_EQ(r.Line(3), "a");
  EXPECT_NE(test::Row(r.h.ui.screen, 25).find("F1:Hilfe"), std::string::npos);
}

TEST(SearchKeys, FindWithPromptThenFindAgain) {
  EditorRun r({"eins", "zwei", "drei", "vier", "fünf", "sechs", "das HAUS", "acht", "Hausboot"});
  r.ed.state.cursorLine = 8;
  r.Keys({k::Ctrl('Q')});
  r.Text("fHaus\rgu\r");
  r.Run();
  EXPECT_EQ(r.ed.state.cursorLine, 7);
  EXPECT_EQ(r.ed.state.cursorColumn, 5);
  EXPECT_EQ(r.ed.search.findOptions, "U");
  r.Keys({k::Ctrl('L')});
  r.Run();
  EXPECT_EQ(r.ed.state.cursorLine, 9);
  EXPECT_EQ(r.ed.state.cursorColumn, 1);
}

TEST(BlockKeys, SaveBlockWritesTheWholeLinesOrAnEmptyFile) {
  test::TempDirectory dir;
  EditorRun r({"L1", "L2 und mehr", "L3", "L4"});
  r.ed.state.cursorLine = 2;
  r.ed.state.cursorColumn = 3;
  r.Block('b');
  r.Keys({k::kDown});
  r.Block('k');  // a column block on lines 2 and 3: the whole lines are saved
  r.Block('w');
  r.Text("teil\r");
  r.Run();
  EXPECT_EQ(dir.Read("TEIL.TXT"), "L2 und mehr\r\nL3\r\n");
  const auto& st = r.ed.state;
  EXPECT_EQ(std::vector<int>(
                {st.blockBeginLine, st.blockBeginColumn, st.blockEndLine, st.blockEndColumn}),
            std::vector<int>({2, 1, 3, 140}));
  EXPECT_EQ(st.documentName, "NONAME.TXT");

  r.Block('h');
  r.Block('w');
  r.Text("leer\r");
  r.Run();
  EXPECT_TRUE(dir.Exists("LEER.TXT"));
  EXPECT_EQ(dir.Read("LEER.TXT"), "");
}

TEST(BlockKeys, SavingABlockOfAllLinesIsATextSave) {
  test::TempDirectory dir;
  auto markAllLinesAndSave = [](EditorRun& r) {
    r.ed.state.cursorColumn = 2;
    r.Block('b');
    r.Keys({k::kDown, k::kRight});
    r.Block('k');  // lines 1 to the last, columns 2 and 3
    r.Block('w');
  };
  EditorRun asked({"L1", "L2"});
  markAllLinesAndSave(asked);
  asked.Run();  // ends while the prompt waits
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    shown = shown || test::Row(asked.h.ui.screen, row).find("Text speichern") != std::string::npos;
  EXPECT_TRUE(shown);

  EditorRun r({"L1", "L2"});
  markAllLinesAndSave(r);
  r.Keys({k::kEnter, k::kEnter});  // the document's name as offered; no pick-list text
  r.Run();
  EXPECT_EQ(dir.Read("NONAME.TXT"), "L1\r\nL2\r\n");
  const auto& st = r.ed.state;
  EXPECT_NE(st.documentName, "NONAME.TXT");  // now the full path
  EXPECT_EQ(platform::FileNamePart(st.documentName), "NONAME.TXT");
  EXPECT_EQ(std::vector<int>(
                {st.blockBeginLine, st.blockBeginColumn, st.blockEndLine, st.blockEndColumn}),
            std::vector<int>({1, 2, 2, 3}));
}

}  // namespace
