// Block commands and search through the editor's keys, on the headless
// terminal: the keys are scripted, the editor runs until they are used up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_keys.h"
#include "platform/cp437.h"
#include "support/headless.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

struct EditorRun {
  explicit EditorRun(const std::vector<std::string>& lines) : ed(h.ui, h.budget) {
    ed.store.Create();
    ed.store.Clear();
    for (std::size_t i = 0; i < lines.size(); ++i) ed.store.Put(int(i) + 1, platform::Utf8ToCp437(lines[i]));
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
  EXPECT_EQ(std::vector<int>({st.blockBeginLine, st.blockBeginColumn, st.blockEndLine, st.blockEndColumn}),
            std::vector<int>({1, 4, 2, 6}));
  // The moved block is shown highlighted.
  EXPECT_EQ(r.h.ui.screen.At(4, 3).attr, 15);
  EXPECT_NE(r.h.ui.screen.At(3, 3).attr, 15);
}

TEST(BlockKeys, FormatTwoParagraphsIntoOne) {
  EditorRun r({"         Der erste Absatz ist kurz.\xc2\xa0",  // the paragraph mark (255) is shown as a no-break space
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
    const std::string& s = r.ed.store.Stored(n);
    marks += int(std::count(s.begin(), s.end(), char(255)));
    last = n;
  }
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(r.ed.store.Stored(last).back(), char(255));
  EXPECT_GE(last, 2);
  EXPECT_EQ(r.ed.state.blockEndLine, last);
}

}  // namespace
