#include "editor/editor_screen.h"

#include <gtest/gtest.h>

#include "editor/editor_keys.h"
#include "platform/cp437.h"
#include "support/editor_fixture.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;
const std::string M(1, editor::kParagraphMark);

uint8_t Attr(test::EditorFixture& f, int col, int row) {
  return f.hui.ui.screen.At(col, row).attr;
}
// Colour of plain text, with the foreground in the low four bits and the background above. Marked
// text has attribute 15 instead.
uint8_t TextAttr(test::EditorFixture& f) {
  return uint8_t(f.hui.ui.colours.textFg + 16 * f.hui.ui.colours.textBg);
}

TEST(EditorScreen, StatusLineFieldsAndKeyLine) {
  test::EditorFixture f;
  f.ed.state.documentName = "/home/x/BRIEF.TXT";
  f.ed.state.overwrite = false;
  f.ed.store.Put(1, "geaendert");
  f.ed.state.cursorLine = 1234;
  f.ed.state.cursorColumn = 56;
  editor::DrawKeyLine(f.ed);
  editor::DrawStatusLine(f.ed);
  auto& s = f.hui.ui.screen;
  EXPECT_EQ(s.Text(1, 1, 59), " * Zeile 1234  Spalte  56  Seite  19             INS BLK   ");
  // Free memory from column 60 (the default budget needs a fourth digit).
  const long kb = (long(f.hui.budget.FreeBytes()) - 10000) / 1024;
  EXPECT_EQ(s.Text(60, 1, 9), std::to_string(kb) + " KB  ");
  // The message line centres the key line.
  EXPECT_EQ(s.RowText(25),
            "  F1:Hilfe  F2:Speichern  F3:Laden  Alt-F3:Pick  F10:Menu    Text:BRIEF.TXT     ");
  f.ed.state.overwrite = true;
  f.ed.state.autoJustify = false;
  f.ed.store.unchanged = true;
  editor::DrawKeyLine(f.ed);
  editor::DrawStatusLine(f.ed);
  EXPECT_EQ(s.Text(1, 1, 59), "   Zeile 1234  Spalte  56  Seite  19                       ");
  EXPECT_EQ(s.Text(1, 25, 10), "  F1:Hilfe");
}

// The window shows 80 columns and moves in steps of 20, so columns 81 to 100 give offset 21, and
// column 140 gives 61, the last full window. A ruler mark moves left with it: the right margin 70
// appears in column 70, 50, 30 or 10.
TEST(EditorScreen, HorizontalOffsetRulerMarksAndParagraphMark) {
  struct Case {
    int column, firstShown;
    bool leftMarkShown;
  } cases[] = {
      {80, 1, true}, {81, 21, false}, {100, 21, false}, {101, 41, false}, {140, 61, false}};
  for (const auto& c : cases) {
    test::EditorFixture f;
    std::string line;
    // The letters repeat after 26 columns while the window moves by 20, 40 or 60, so a wrong
    // offset among these shows a different letter.
    for (int i = 1; i <= 140; ++i) line += char('A' + (i - 1) % 26);
    f.SetText({line, "Ende" + M});
    f.ed.state.cursorColumn = c.column;
    f.hui.terminal.PushKey(k::kLeft);  // one key: the loop then places the window
    // Left and Right cancel out, so the cursor is back in the column under test when the loop
    // draws for the last time.
    f.hui.terminal.PushKey(k::kRight);
    f.RunEditorKeys();
    auto& s = f.hui.ui.screen;
    EXPECT_EQ(s.At(1, 3).ch, uint8_t(line[std::size_t(c.firstShown - 1)])) << c.column;
    EXPECT_EQ(s.At(80, 3).ch, uint8_t(line[std::size_t(c.firstShown + 78)])) << c.column;
    EXPECT_EQ(s.Text(1, 2, 80).find('>') != std::string::npos, c.leftMarkShown) << c.column;
    int right = 70 - c.firstShown + 1;
    EXPECT_EQ(s.At(right, 2).ch, uint8_t('<')) << c.column;
    if (c.firstShown == 1) {
      EXPECT_EQ(s.At(10, 2).ch, uint8_t('>'));
      EXPECT_EQ(s.At(5, 4).ch, 17);  // the paragraph mark
      EXPECT_EQ(s.At(10, 2).attr,
                uint8_t(f.hui.ui.colours.messageBg + 16 * f.hui.ui.colours.textBg));
    }
  }
}

// A block column maps to column - offset + 1. With offset 41 the block 5 to 120 would cover -35 to
// 80 and is cut to 1 to 80; the end column itself is still marked. If both ends fall on the same
// side of the window, nothing may be marked.
TEST(EditorScreen, BlockHighlightIsClampedToTheVisibleColumns) {
  struct Case {
    int beginColumn, endColumn, cursorColumn;
    int firstMarked, lastMarked;  // 0: nothing marked
  } cases[] = {
      {5, 120, 110, 1, 80},  // offset 41
      {5, 120, 10, 5, 80},   // offset 1
      {100, 120, 10, 0, 0},  // wholly right of the visible columns
      {5, 15, 130, 0, 0},    // wholly left (offset 61)
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText({std::string(140, 'x'), std::string(140, 'y')});
    f.ed.state.blockBeginLine = 1;
    f.ed.state.blockEndLine = 1;
    f.ed.state.blockBeginColumn = c.beginColumn;
    f.ed.state.blockEndColumn = c.endColumn;
    f.ed.state.cursorLine = 2;
    f.ed.state.cursorColumn = c.cursorColumn;
    // No key loop runs here, so the offset that belongs to the cursor column is worked out by hand
    // before drawing.
    f.ed.state.horizontalOffset = editor::OffsetForColumn(c.cursorColumn);
    editor::RedrawTextArea(f.ed);
    for (int col = 1; col <= 80; ++col) {
      bool marked = c.firstMarked && col >= c.firstMarked && col <= c.lastMarked;
      EXPECT_EQ(Attr(f, col, 3), marked ? 15 : TextAttr(f))
          << c.beginColumn << ".." << c.endColumn << " col " << col;
      EXPECT_EQ(Attr(f, col, 4), TextAttr(f));
    }
  }
}

TEST(EditorScreen, PageNumbersFollowThePaperLength) {
  test::EditorFixture f;
  EXPECT_EQ(editor::PageNumber(f.ed, 66), 1);
  EXPECT_EQ(editor::PageNumber(f.ed, 67), 2);
  f.ed.paperLength = 12;
  // 12 - 12 leaves no line on a page. The page number must then stay 1 instead of coming from a
  // division by zero.
  f.ed.perforation = 12;
  EXPECT_EQ(editor::PageNumber(f.ed, 500), 1);
}

TEST(EditorScreen, PageDisplayFollowsTheCursorToTheNextPage) {
  test::EditorFixture f;
  f.ed.pageDisplay = true;
  f.ed.paperLength = 12;
  f.ed.perforation = 2;  // ten lines a page
  std::vector<std::string> text(30, "Zeile");
  f.SetText(text);
  f.ed.state.cursorLine = 10;
  f.hui.terminal.PushKey(k::kDown);  // line 11: page 2
  f.RunEditorKeys();
  EXPECT_EQ(Attr(f, 1, 3 + 9), 15);            // line 10, page 1
  EXPECT_EQ(Attr(f, 1, 3 + 10), TextAttr(f));  // line 11, page 2
  EXPECT_EQ(Attr(f, 1, 3 + 19), TextAttr(f));  // line 20
  EXPECT_EQ(Attr(f, 1, 3 + 20), 15);           // line 21, page 3
}

// The prefix has to show while the loop waits for the second key, so it is read by an action in
// the middle of the run. An unknown second key clears the field and keeps the editor open; the Ins
// behind it proves that by turning INS on.
TEST(EditorScreen, PrefixAndInsertModeFieldsWhileEditing) {
  for (char prefix : {'K', 'Q', 'O'}) {
    test::EditorFixture f;
    f.hui.terminal.PushKey(k::Ctrl(prefix));
    f.hui.terminal.PushIdle(1);
    f.hui.terminal.PushAction(
        [&] { EXPECT_EQ(f.hui.ui.screen.Text(40, 1, 2), std::string("^") + prefix); });
    f.hui.terminal.PushKey(k::Ctrl('Z') + 1);  // a second key without a command
    f.hui.terminal.PushKey(k::kIns);
    f.RunEditorKeys();
    EXPECT_EQ(f.hui.ui.screen.Text(40, 1, 2), "  ");
    EXPECT_EQ(f.hui.ui.screen.Text(50, 1, 7), "INS BLK");
  }
}

}  // namespace
