#include "editor/blocks.h"

#include <algorithm>
#include <vector>

#include "editor/editor_keys.h"
#include "editor/editor_screen.h"
#include "editor/formatting.h"
#include "editor/text_files.h"
#include "platform/cp437.h"

namespace editor {

namespace {

constexpr char kFrameTopLeft = char(218), kFrameTopRight = char(191);
constexpr char kFrameBottomLeft = char(192), kFrameBottomRight = char(217);
constexpr char kFrameHorizontal = char(196), kFrameVertical = char(179);

// The block's columns and lines as they may be used on a text line.
struct Rect {
  int beginLine, endLine, beginColumn, endColumn;
  int Lines() const { return endLine - beginLine + 1; }
  int Columns() const { return endColumn - beginColumn + 1; }
};

Rect BlockRect(const EditorState& st) {
  return {std::max(1, st.blockBeginLine), std::min(kMaxLines, st.blockEndLine),
          std::max(1, st.blockBeginColumn), std::min(kLineWidth, st.blockEndColumn)};
}

bool NeedBlock(Editor& ed) {
  if (ed.state.HasBlock()) return true;
  ed.Tell("Es ist kein Block markiert!"_cp);
  return false;
}

// Every cell of the block gets ch (^K A, and blanks for ^K Y).
void FillRect(Editor& ed, const Rect& r, char ch) {
  for (int n = r.beginLine; n <= r.endLine; ++n) {
    std::string s = ed.store.Get(n);
    std::fill(s.begin() + (r.beginColumn - 1), s.begin() + r.endColumn, ch);
    ed.store.Put(n, s);
  }
}

void DeleteBlock(Editor& ed) {
  auto& st = ed.state;
  const Rect r = BlockRect(st);
  if (st.IsLineBlock())
    ed.store.DeleteLines(r.beginLine, r.Lines());
  else
    FillRect(ed, r, ' ');
  st.ResetBlock();
}

// Line blocks are inserted as whole lines before the cursor line.
void CopyLineBlock(Editor& ed, bool move) {
  auto& st = ed.state;
  const int b = st.blockBeginLine, e = st.blockEndLine, h = e - b + 1;
  const int t = st.cursorLine;
  if (t >= b && t <= e) {
    if (!move) ed.Tell("Block kann nicht in sich selbst kopiert werden!"_cp);
    return;
  }
  int newBegin = t;
  if (move) {
    // The lines between target and block trade places with the block; the
    // text keeps its length, so a move is never refused.
    if (t < b) {
      ed.store.RotateLines(t, b, e);
    } else {
      ed.store.RotateLines(b, e + 1, t - 1);
      newBegin = t - h;
    }
  } else {
    // A copy that would push text, or its own last line, past line 9999 is
    // refused before anything changes.
    if (t + h - 1 > kMaxLines || !ed.store.CanInsert(t, h)) {
      ed.TellLineLimit();
      return;
    }
    ed.store.InsertLines(t, h);
    const int source = t < b ? b + h : b;
    for (int i = 0; i < h; ++i) {
      const std::string line(ed.store.Stored(source + i));
      ed.store.Put(t + i, line);
    }
  }
  st.cursorColumn = 1;
  st.blockBeginLine = newBegin;
  st.blockEndLine = newBegin + h - 1;
  st.topLine = LineStore::CentreTop(newBegin, ed.Rows());
}

// Column blocks are written cell by cell over the text at the cursor; the
// source is read whole first, which is what the cell order of overlapping
// copies amounts to.
void CopyColumnBlock(Editor& ed, bool move) {
  auto& st = ed.state;
  const Rect r = BlockRect(st);
  const int tl = st.cursorLine, tc = st.cursorColumn;
  const int h = r.Lines(), w = r.Columns();
  // Cells whose target lies beyond column 140 or line 9999 are not written;
  // a move leaves them where they are instead of blanking them.
  const int fitColumns = std::min(w, kLineWidth - tc + 1);
  const int fitLines = std::min(h, kMaxLines - tl + 1);

  auto wait = ed.WaitWindow();
  std::vector<std::string> cells;
  cells.reserve(std::size_t(h));
  for (int i = 0; i < h; ++i)
    cells.push_back(
        ed.store.Get(r.beginLine + i).substr(std::size_t(r.beginColumn - 1), std::size_t(w)));
  if (move) {
    for (int i = 0; i < fitLines; ++i) {
      std::string s = ed.store.Get(r.beginLine + i);
      s.replace(std::size_t(r.beginColumn - 1), std::size_t(fitColumns), std::size_t(fitColumns),
                ' ');
      ed.store.Put(r.beginLine + i, s);
    }
  }
  for (int i = 0; i < fitLines; ++i) {
    std::string s = ed.store.Get(tl + i);
    s.replace(std::size_t(tc - 1), std::size_t(fitColumns), cells[std::size_t(i)], 0,
              std::size_t(fitColumns));
    ed.store.Put(tl + i, s);
  }
  if (move && (fitColumns < w || fitLines < h)) ed.ui.keyboard.ClickSound();

  st.blockEndColumn = std::min(kLineWidth, st.blockEndColumn + tc - st.blockBeginColumn);
  st.blockEndLine = std::min(kMaxLines, st.blockEndLine + tl - st.blockBeginLine);
  st.blockBeginColumn = tc;
  st.blockBeginLine = tl;
}

void CopyOrMove(Editor& ed, bool move) {
  if (!NeedBlock(ed)) return;
  if (ed.state.IsLineBlock())
    CopyLineBlock(ed, move);
  else
    CopyColumnBlock(ed, move);
}

void MarkEnd(EditorState& st) {
  st.blockEndColumn = st.cursorColumn;
  st.blockEndLine = st.cursorLine;
  if (st.blockEndColumn < st.blockBeginColumn) st.blockBeginColumn = st.blockEndColumn;
  if (st.blockEndLine < st.blockBeginLine) st.blockBeginLine = st.blockEndLine;
}

}  // namespace

void BlockCommand(Editor& ed, char letter) {
  auto& st = ed.state;
  switch (letter) {
    case 'A':
      if (NeedBlock(ed))
        FillRect(ed, BlockRect(st), ed.fillChar == kParagraphMark ? ' ' : ed.fillChar);
      break;
    case 'B':
      st.blockBeginColumn = st.cursorColumn;
      st.blockBeginLine = st.cursorLine;
      break;
    case 'C':
      CopyOrMove(ed, false);
      break;
    case 'F':
      FormatBlockCommand(ed);
      break;
    case 'H':
      st.ResetBlock();
      break;
    case 'K':
      MarkEnd(st);
      break;
    case 'N':
      ReformatBlockLines(ed);
      break;
    case 'P':
      if (NeedBlock(ed)) ed.RunFeature(ed.printBlock);
      break;
    case 'R':
      LoadBlock(ed);
      break;
    case 'V':
      CopyOrMove(ed, true);
      break;
    case 'W':
      SaveText(ed, true, st.blockBeginLine, st.blockEndLine, FileFormat::Text);
      break;
    case 'X':
      st.blockBeginColumn = 1;
      st.blockEndColumn = kLineWidth;
      break;
    case 'Y':
      if (NeedBlock(ed)) DeleteBlock(ed);
      break;
    case 'Z':
      CentreBlockLines(ed);
      break;
    default:
      break;
  }
}

void MarkWord(Editor& ed) {
  int first = 0, last = 0;
  if (!WordAtCursor(ed, first, last)) return;
  auto& st = ed.state;
  st.blockBeginLine = st.blockEndLine = st.cursorLine;
  st.blockBeginColumn = first;
  st.blockEndColumn = last;
  RedrawTextArea(ed);
}

void MarkParagraph(Editor& ed) {
  int first = 0, last = 0;
  if (!ParagraphAtCursor(ed, first, last)) return;
  auto& st = ed.state;
  st.blockBeginLine = first;
  st.blockEndLine = last;
  st.blockBeginColumn = 1;
  st.blockEndColumn = kLineWidth;
  RedrawTextArea(ed);
}

void FrameBlock(Editor& ed) {
  if (!NeedBlock(ed)) return;
  if (ed.Ask("Rahmen in dem markierten Block erstellen?") != 1) return;
  const Rect r = BlockRect(ed.state);
  const auto left = std::size_t(r.beginColumn - 1), right = std::size_t(r.endColumn - 1);
  for (int n = r.beginLine; n <= r.endLine; ++n) {
    std::string s = ed.store.Get(n);
    if (n == r.beginLine || n == r.endLine) {
      const bool top = n == r.beginLine && n != r.endLine;
      std::fill(s.begin() + std::ptrdiff_t(left), s.begin() + std::ptrdiff_t(right) + 1,
                kFrameHorizontal);
      s[left] = top ? kFrameTopLeft : kFrameBottomLeft;
      s[right] =
          top ? kFrameTopRight : kFrameBottomRight;  // one column wide: the right corner wins
    } else {
      s[left] = kFrameVertical;
      s[right] = kFrameVertical;
    }
    ed.store.Put(n, s);
  }
  RedrawTextArea(ed);
}

}  // namespace editor
