/*
 * Paints the editor's state onto the text screen: the two head rows, the lines in view and the
 * cursor. Positions are converted by two sums: row = line - topLine + 3 and screen column = column
 * - horizontalOffset + 1. Drawing reads the state and the store; scrolling and the row switch
 * change topLine and then repaint. DrawKeyLine blanks row 1 without refilling the line, column and
 * page fields, so DrawStatusLine has to come after it.
 */
#include "editor/editor_screen.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "ui/strings.h"

namespace editor {

namespace {
constexpr uint8_t kHighlightAttribute = 15;
}

std::string KeyLineText(const std::string& documentName) {
  return "F1:Hilfe  F2:Speichern  F3:Laden  Alt-F3:Pick  F10:Menu    Text:" +
         ui::AlignLeft(platform::ShownName(platform::FileNamePart(documentName)), 12);
}

// Shows what is free above the reserve kMinFreeForPut, in whole KB and never below 0: 5000 bytes
// above it show as 4.
void DrawFreeMemory(Editor& ed) {
  const auto& c = ed.ui.colours;
  long free = long(ed.budget.FreeBytes()) - kMinFreeForPut;
  ed.ui.screen.WriteAt(60, 1, c.statusFg, c.statusBg,
                       ui::IntToTextWidth(int32_t(std::max(0L, free) / 1024), 3) + " KB  ");
}

void DrawStatusLine(Editor& ed) {
  const auto& c = ed.ui.colours;
  auto& s = ed.ui.screen;
  const auto& st = ed.state;
  s.WriteAt(2, 1, c.statusFg, c.statusBg, ed.store.unchanged ? " " : "*");
  s.WriteAt(4, 1, c.statusFg, c.statusBg, "Zeile " + ui::IntToTextWidth(st.cursorLine, 4));
  s.WriteAt(16, 1, c.statusFg, c.statusBg, "Spalte " + ui::IntToTextWidth(st.cursorColumn, 3));
  s.WriteAt(28, 1, c.statusFg, c.statusBg,
            "Seite " + ui::IntToTextWidth(PageNumber(ed, st.cursorLine), 3));
  // The form the document is saved in, where it is not the program's own.
  s.WriteAt(43, 1, c.statusFg, c.statusBg, ui::AlignLeft(FormLabel(ed.form), 6));
  DrawFreeMemory(ed);
}

void DrawModeFields(Editor& ed) {
  const auto& c = ed.ui.colours;
  ed.ui.screen.WriteAt(50, 1, c.statusFg, c.statusBg, ed.state.overwrite ? "   " : "INS");
  ed.ui.screen.WriteAt(54, 1, c.statusFg, c.statusBg, ed.state.autoJustify ? "BLK" : "   ");
}

void DrawPrefix(Editor& ed, const std::string& prefix) {
  const auto& c = ed.ui.colours;
  ed.ui.screen.WriteAt(40, 1, c.statusFg, c.statusBg, ui::AlignLeft(prefix, 2));
}

void DrawRuler(Editor& ed) {
  const auto& c = ed.ui.colours;
  auto& s = ed.ui.screen;
  s.WriteAt(1, 2, c.textFg, c.textBg, std::string(80, ' '));
  auto mark = [&](int column, const char* ch) {
    int sc = column - ed.state.horizontalOffset + 1;
    // A margin outside the view is left out: at offset 21, margin 1 would land on screen column
    // -19, while margin 100 lands on 80.
    if (sc >= 1 && sc <= 80) s.WriteAt(sc, 2, c.messageBg, c.textBg, ch);
  };
  mark(ed.state.leftMargin, ">");
  mark(ed.state.rightMargin, "<");
}

void DrawKeyLine(Editor& ed) {
  const auto& c = ed.ui.colours;
  auto& s = ed.ui.screen;
  s.WriteAt(1, 1, c.statusFg, c.statusBg, std::string(80, ' '));
  ed.ShowKeyLine(KeyLineText(ed.state.documentName));
  DrawModeFields(ed);
  DrawRuler(ed);
  ed.ui.keyboard.DrawClock();
}

// The four views overlap, and the one chosen holds the given column: 81 gives 21, which shows
// columns 21 to 100, and from 121 on the view is 61 to 140.
int OffsetForColumn(int column) {
  if (column <= 80) return 1;
  if (column <= 100) return 21;
  if (column <= 120) return 41;
  return 61;
}

int PageNumber(const Editor& ed, int line) {
  int usable = ed.paperLength - ed.perforation;
  if (usable <= 0) return 1;
  return (line - 1) / usable + 1;
}

void DrawLine(Editor& ed, int row, int n, std::string_view text) {
  const auto& c = ed.ui.colours;
  auto& s = ed.ui.screen;
  const auto& st = ed.state;
  std::string line = PadLine(text);
  auto mark = line.find(kParagraphMark);
  if (mark != std::string::npos) line[mark] = char(17);
  s.WriteAt(1, row, c.textFg, c.textBg, line.substr(std::size_t(st.horizontalOffset - 1), 80));
  // The page is worked out from the row but the block test uses n, so callers must pass n =
  // topLine + row - 3.
  if (ed.pageDisplay && PageNumber(ed, st.topLine + row - 3) != PageNumber(ed, st.cursorLine))
    s.SetAttributes(1, row, kHighlightAttribute, 80);
  // The block covers the same columns on each of its lines. At offset 21, columns 10 to 50 become
  // -10 to 30 and are cut to 1 to 30. A block wholly off one side leaves before the clamp would
  // pin it to an edge column.
  if (st.HasBlock() && n >= st.blockBeginLine && n <= st.blockEndLine) {
    int first = st.blockBeginColumn - st.horizontalOffset + 1;
    int last = st.blockEndColumn - st.horizontalOffset + 1;
    if ((first < 1 && last < 1) || (first > 80 && last > 80)) return;
    first = std::clamp(first, 1, 80);
    last = std::clamp(last, 1, 80);
    s.SetAttributes(first, row, kHighlightAttribute, last - first + 1);
  }
}

void DrawCursorLine(Editor& ed) {
  int row = ed.state.cursorLine - ed.state.topLine + 3;
  if (row >= ed.FirstTextRow() && row <= ed.LastTextRow())
    DrawLine(ed, row, ed.state.cursorLine, ed.store.Stored(ed.state.cursorLine));
}

void RedrawTextArea(Editor& ed) {
  for (int row = ed.FirstTextRow(); row <= ed.LastTextRow(); ++row) {
    int n = ed.state.topLine + row - 3;
    DrawLine(ed, row, n, ed.store.Stored(n));
  }
}

void ScrollDownOne(Editor& ed) {
  ++ed.state.topLine;
  RedrawTextArea(ed);
}

void ScrollUpOne(Editor& ed) {
  if (ed.state.topLine > 1) {
    --ed.state.topLine;
    RedrawTextArea(ed);
  }
}

void PlaceCursor(Editor& ed) {
  auto& s = ed.ui.screen;
  s.SetCursorPosition(ed.state.cursorColumn - ed.state.horizontalOffset + 1,
                      ed.state.cursorLine - ed.state.topLine + 3);
  if (ed.state.overwrite)
    s.CursorFull();
  else
    s.CursorNormal();
}

void ToggleTallScreen(Editor& ed) {
  auto& s = ed.ui.screen;
  if (s.VideoClass() < 2) return;
  const bool pointerShown = ed.ui.keyboard.MouseShown();
  ed.ui.keyboard.HideMouse();
  s.ToggleScreenLines();
  ed.ui.keyboard.SetMouseRows();
  if (s.SoftColours()) s.ApplySoftColours();
  // Rows() is asked after the switch, so the top line suits the new height; the repainting below
  // depends on it.
  ed.state.topLine = LineStore::CentreTop(ed.state.cursorLine, ed.Rows());
  ed.OnScreenRowsChanged();
  RedrawTextArea(ed);
  DrawKeyLine(ed);
  if (pointerShown) ed.ui.keyboard.ShowMouse();
  s.Delay(50);
}

}  // namespace editor
