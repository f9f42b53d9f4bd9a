/*
 * Draws into one in-memory cell grid; nothing drawn reaches the terminal until Flush presents the
 * grid, which Delay also does before waiting. The drawing methods turn columns and rows into a
 * linear cell index and build on a few basic writes. Windows form a stack: opening one copies the
 * cells below it, and closing puts them back, so windows close in the reverse order of opening.
 * Pages are separate whole-screen copies kept until disposed. Misuse of pages or windows goes to
 * Fatal, which shows the error and leaves by exception.
 */
#include "ui/screen.h"

#include <algorithm>

#include "platform/program_exit.h"

namespace ui {

uint8_t MakeAttribute(int foreground, int background) {
  // The background takes the high four bits, the foreground the low four: 7 on 1 gives 7 + 16 =
  // 23. A foreground above 15 would carry into the background.
  return uint8_t((foreground + 16 * background) & 0xFF);
}

std::string Replicate(int n, char ch) {
  return n > 0 ? std::string(std::size_t(n), ch) : "";
}

Screen::Screen(platform::Terminal& terminal, platform::MemoryBudget& budget)
    : terminal_(terminal), budget_(budget) {
  videoClass_ = terminal_.HasColours() ? 4 : 0;
  cursorLines_ = videoClass_ == 0 ? kMonoCursorNormal : kCursorNormal;
  // The program screen starts with 25 rows whatever the terminal has; the tall
  // mode is the program's own switch (Alt-F9, configuration line 17).
  grid_.SetRows(25);
  startedTall_ = false;
  // Needs the row count set above, because the full window takes its bottom edge from the grid.
  SetFullTextWindow();
}

Screen::~Screen() = default;

void Screen::SetCell(int col, int row, uint8_t ch, uint8_t attr) {
  grid_.Set(Index(col, row), Cell{ch, attr});
}

// --- Drawing -------------------------------------------------------------

void Screen::WriteAttrAt(int col, int row, uint8_t attr, std::string_view text) {
  int index = Index(col, row);
  for (unsigned char c : text) grid_.Set(index++, Cell{c, attr});
}

void Screen::WriteAt(int col, int row, int f, int b, std::string_view text) {
  WriteAttrAt(col, row, MakeAttribute(f, b), text);
}

void Screen::WriteCharsAt(int col, int row, std::string_view text) {
  int index = Index(col, row);
  // Only characters change; the colours already in the cells stay.
  for (unsigned char c : text) grid_.SetChar(index++, c);
}

void Screen::WriteCentred(int left, int right, int row, int f, int b, std::string_view text) {
  int span = right - left + 1;
  int len = int(text.size());
  // An odd spare column goes to the right: 11 characters in columns 1 to 80 leave 69, so the text
  // starts at 1 + 34 = 35. Text as wide as the span or wider starts at left and is not cut, so it
  // can run past right.
  int start = len < span ? left + (span - len) / 2 : left;
  WriteAt(start, row, f, b, text);
}

void Screen::WriteInWindow(int col, int row, int f, int b, std::string_view text) {
  WriteAt(col + textWindow_.left - 1, row + textWindow_.top - 1, f, b, text);
}

void Screen::WriteCharsInWindow(int col, int row, std::string_view text) {
  WriteCharsAt(col + textWindow_.left - 1, row + textWindow_.top - 1, text);
}

void Screen::SetAttributes(int col, int row, uint8_t attr, int count) {
  int index = Index(col, row);
  for (int i = 0; i < count; ++i) grid_.SetAttr(index + i, attr);
}

void Screen::ColourArea(int left, int top, int right, int bottom, int f, int b) {
  uint8_t attr = MakeAttribute(f, b);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) grid_.SetAttr(Index(c, r), attr);
}

void Screen::FillArea(int left, int top, int right, int bottom, int f, int b, char ch) {
  uint8_t attr = MakeAttribute(f, b);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) SetCell(c, r, uint8_t(ch), attr);
}

void Screen::WriteAttributes(int col, int row, std::string_view attrs) {
  int index = Index(col, row);
  // Each byte of the string is an attribute, not a character. Reading it as unsigned keeps values
  // from 128 up intact.
  for (unsigned char a : attrs) grid_.SetAttr(index++, a);
}

void Screen::ClearArea(int left, int top, int right, int bottom, int f, int b) {
  if (bottom < top) return;
  // The right edge is held to column 80; a larger column would index into the start of the next
  // row.
  FillArea(left, top, std::min(right, 80), bottom, f, b, ' ');
}

namespace {
struct BoxChars {
  uint8_t tl, tr, bl, br, h, v;
};
BoxChars BoxStyle(int style) {
  switch (style) {
    case 0:
      return {' ', ' ', ' ', ' ', ' ', ' '};
    case 1:
      return {218, 191, 192, 217, 196, 179};
    case 2:
      return {201, 187, 200, 188, 205, 186};
    case 3:
      return {214, 183, 211, 189, 196, 186};
    case 4:
      return {213, 184, 212, 190, 205, 179};
    // Any other style number is itself the character code for all corners and edges, so style 219
    // draws the whole frame with character 219.
    default: {
      auto v = uint8_t(style);
      return {v, v, v, v, v, v};
    }
  }
}
}  // namespace

void Screen::DrawBox(int left, int top, int right, int bottom, int f, int b, int style) {
  BoxChars bc = BoxStyle(style);
  uint8_t attr = MakeAttribute(f, b);
  SetCell(left, top, bc.tl, attr);
  for (int c = left + 1; c <= right - 1; ++c) SetCell(c, top, bc.h, attr);
  SetCell(right, top, bc.tr, attr);
  for (int r = top + 1; r <= bottom - 1; ++r) {
    SetCell(left, r, bc.v, attr);
    SetCell(right, r, bc.v, attr);
  }
  SetCell(left, bottom, bc.bl, attr);
  for (int c = left + 1; c <= right - 1; ++c) SetCell(c, bottom, bc.h, attr);
  SetCell(right, bottom, bc.br, attr);
}

void Screen::DrawFilledBox(int left, int top, int right, int bottom, int f, int b, int style) {
  DrawBox(left, top, right, bottom, f, b, style);
  ClearArea(left + 1, top + 1, right - 1, bottom - 1, f, b);
}

void Screen::DrawShadow(int left, int top, int right, int bottom) {
  auto shade = [&](int col, int row) {
    int index = Index(col, row);
    // Masking with 15 keeps the foreground and makes the background black: attribute 23 becomes 7.
    // The character stays readable under the shadow, and shading a cell twice changes nothing
    // more.
    grid_.SetAttr(index, uint8_t(grid_.Get(index).attr & 15));
  };
  for (int c = left + 2; c <= right; ++c) shade(c, bottom + 1);
  // The side shadow is two columns wide, one when right is 79 and absent when right is 80, so that
  // it does not wrap onto the next row.
  if (right < 80) {
    shade(right + 1, bottom + 1);
    for (int r = top + 1; r <= bottom + 1; ++r) shade(right + 1, r);
  }
  if (right < 79)
    for (int r = top + 1; r <= bottom + 1; ++r) shade(right + 2, r);
}

// --- Pages ---------------------------------------------------------------

Screen::Page& Screen::SavedPage(int n, int errorIfMissing) {
  if (n < 1 || n > kPages) Fatal(ToolkitError::kPageNumber);
  // The caller picks the error number for an empty slot. Fatal does not return, so the dereference
  // below is reached only with a saved page.
  if (!pages_[n - 1]) Fatal(errorIfMissing);
  return *pages_[n - 1];
}

bool Screen::PageSaved(int n) const {
  return n >= 1 && n <= kPages && pages_[n - 1] != nullptr;
}

void Screen::SaveScreenPage(int n) {
  if (n < 1 || n > kPages) Fatal(ToolkitError::kPageNumber);
  if (!pages_[n - 1]) {
    // Never refused: a full memory must not end the program the moment a
    // menu or a message opens.
    pages_[n - 1] = std::make_unique<Page>();
    pages_[n - 1]->charge = platform::BudgetCharge::EvenOverTheLimit(budget_, kPageBytes);
  }
  // Saving to a used slot replaces its cells and keeps the budget charge taken at the first save.
  pages_[n - 1]->cells = grid_.Snapshot();
}

void Screen::RestoreScreenPage(int n) {
  grid_.CopyFrom(SavedPage(n, ToolkitError::kPageNotSaved).cells);
}

void Screen::RestoreScreenPart(int n, int left, int top, int right, int bottom, int destCol,
                               int destRow) {
  const auto& cells = SavedPage(n, ToolkitError::kPageNotSaved).cells;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      int src = Index(c, r);
      // Source cells outside the saved copy are skipped and leave the destination as it was. The
      // test is on the linear index, so it does not catch a column beyond 80.
      if (src < 0 || src >= int(cells.size())) continue;
      grid_.Set(Index(destCol + c - left, destRow + r - top), cells[src]);
    }
}

void Screen::SlideRestoreScreenPage(int n, int way) {
  SavedPage(n, ToolkitError::kPageNotSaved);
  const int lines = ScreenLines();
  switch (way) {
    case 1:
      // The page rises from the bottom edge. With 25 lines the first step puts its row 1 on row
      // 25, the next rows 1 and 2 on 24 and 25, and the last, k = 1, the whole page.
      for (int k = lines; k >= 1; --k) {
        RestoreScreenPart(n, 1, 1, 80, lines - k + 1, 1, k);
        Delay(10);
      }
      break;
    case 2:
      // The page comes down from the top edge: first its last row appears on row 1, then its last
      // two rows on 1 and 2, until all rows are in place.
      for (int k = 1; k <= lines; ++k) {
        RestoreScreenPart(n, 1, lines - k + 1, 80, lines, 1, 1);
        Delay(10);
      }
      break;
    case 3:
      // The page enters from the right: its column 1 lands on column 80 first, then columns 1 and
      // 2 on 79 and 80. The sideways slides present each step without a timed wait.
      for (int k = 1; k <= 80; ++k) {
        RestoreScreenPart(n, 1, 1, k, lines, 81 - k, 1);
        Flush();
      }
      break;
    case 4:
      // The page enters from the left, its column 80 first on column 1.
      for (int k = 80; k >= 1; --k) {
        RestoreScreenPart(n, k, 1, 80, lines, 1, 1);
        Flush();
      }
      break;
    default:
      RestoreScreenPage(n);
  }
}

void Screen::DisposeScreenPage(int n) {
  if (n < 1 || n > kPages) Fatal(ToolkitError::kPageNumber);
  // A second release of the same page ends the program too, since the slot is empty after the
  // first.
  if (!pages_[n - 1]) Fatal(ToolkitError::kReleaseNotSaved);
  pages_[n - 1].reset();
}

// --- Windows -------------------------------------------------------------

void Screen::PlaceTitle(int left, int right, int top, int f, int b, std::string_view title) {
  if (title.empty()) return;
  if (title.size() >= 2 && title[1] == '/' && (title[0] == 'M' || title[0] == 'm')) {
    WriteCentred(left, right, top, f, b, title.substr(2));
  } else if (title.size() >= 2 && title[1] == '/' && (title[0] == 'R' || title[0] == 'r')) {
    // The length still counts the two marker characters, which leaves a gap at the right. "R/Help"
    // with right at 40 starts at 40 - 6 + 1 = 35 and ends at 38, clear of the corner.
    WriteAt(right - int(title.size()) + 1, top, f, b, title.substr(2));
  } else {
    WriteAt(left + 1, top, f, b, title);
  }
}

Rect Screen::Interior(int left, int top, int right, int bottom, int style) {
  if (style != 0) return Rect{left + 1, top + 1, right - 1, bottom - 1};
  return Rect{left, top, right, bottom};
}

void Screen::DrawWindow(int left, int top, int right, int bottom, int f, int b, int style,
                        std::string_view title, bool filled, bool shadow) {
  // The limit counts a leading "M/" or "R/" as well, so such a title shows at most 38 characters.
  if (title.size() > 40) title = title.substr(0, 40);
  if (shadow) DrawShadow(left, top, right, bottom);
  if (filled) {
    DrawFilledBox(left, top, right, bottom, f, b, style);
  } else {
    if (style != 0) DrawBox(left, top, right, bottom, f, b, style);
    // An unfilled window keeps the characters beneath it and recolours them only if both colours
    // are nonzero; with a 0 in either, the old colours stay too.
    if (f != 0 && b != 0) ColourArea(left, top, right, bottom, f, b);
  }
  PlaceTitle(left, right, top, f, b, title);
  textWindow_ = Interior(left, top, right, bottom, style);
}

void Screen::OpenWindow(int left, int top, int right, int bottom, int f, int b, int style,
                        std::string_view title, bool filled, bool shadow) {
  if (int(windows_.size()) >= kMaxWindows) Fatal(ToolkitError::kTooManyWindows);
  // The saved area takes the shadow in; it never runs past column 80, where
  // the row stride would wrap it onto cells the window does not touch.
  const int savedRight = std::min(shadow ? right + 2 : right, 80);
  const int savedBottom = shadow ? bottom + 1 : bottom;
  // An inverted rectangle counts as zero cells instead of a huge unsigned size. A shadowed window
  // from (10,5) to (30,10) saves columns 10 to 32 and rows 5 to 11, 23 * 7 = 161 cells, and is
  // charged 19 + 322 bytes.
  const std::size_t cells = std::size_t(std::max(0, savedRight - left + 1)) *
                            std::size_t(std::max(0, savedBottom - top + 1));
  // Never refused, as the pages: the window that says the memory is full
  // must open.
  platform::BudgetCharge charge =
      platform::BudgetCharge::EvenOverTheLimit(budget_, kWindowEntryBytes + cells * 2);
  // Takes the cursor position and shape as they are before the window, for CloseWindow to bring
  // back. The entry owns the budget charge from here on.
  WindowEntry entry{{},
                    left,
                    top,
                    savedRight,
                    savedBottom,
                    Interior(left, top, right, bottom, style),
                    f,
                    b,
                    style,
                    shadow,
                    cursorCol_,
                    cursorRow_,
                    cursorLines_,
                    std::move(charge)};
  entry.saved.reserve(cells);
  // The copy must be complete before DrawWindow changes these cells. Row by row, left to right, is
  // the order CloseWindow reads them back in.
  for (int r = top; r <= savedBottom; ++r)
    for (int c = left; c <= savedRight; ++c) entry.saved.push_back(grid_.Get(Index(c, r)));
  windows_.push_back(std::move(entry));
  DrawWindow(left, top, right, bottom, f, b, style, title, filled, shadow);
}

void Screen::CloseWindow() {
  if (windows_.empty()) Fatal(ToolkitError::kNoWindowOpen);
  WindowEntry& w = windows_.back();
  std::size_t i = 0;
  for (int r = w.top; r <= w.bottom; ++r)
    for (int c = w.left; c <= w.right; ++c) grid_.Set(Index(c, r), w.saved[i++]);
  // The cursor values are copied out because pop_back destroys the entry that w refers to.
  const int col = w.cursorCol, row = w.cursorRow;
  const CursorLines lines = w.cursorLines;
  windows_.pop_back();
  cursorCol_ = col;
  cursorRow_ = row;
  // Comes after the position is set, since it also passes position and visibility on to the grid.
  SetCursorShape(lines);
  if (windows_.empty())
    SetFullTextWindow();
  else
    textWindow_ = windows_.back().interior;
}

void Screen::SetTextWindow(int left, int top, int right, int bottom) {
  textWindow_ = Rect{left, top, right, bottom};
}

void Screen::SetFullTextWindow() {
  SetTextWindow(1, 1, 80, ScreenLines());
}

// --- Cursor --------------------------------------------------------------

void Screen::SyncCursor() {
  // The grid counts from 0. Only its copy is clamped; the stored position may lie off the screen
  // and is still what CursorColumn and CursorRow report.
  grid_.cursorColumn = std::clamp(cursorCol_, 1, 80) - 1;
  grid_.cursorRow = std::clamp(cursorRow_, 1, platform::CellGrid::kMaxRows) - 1;
  using platform::CursorShape;
  if (!cursorVisible_)
    grid_.cursorShape = CursorShape::Hidden;
  else if (cursorLines_.start == 0)
    grid_.cursorShape = CursorShape::Block;
  else
    grid_.cursorShape = CursorShape::Underline;
}

void Screen::SetCursorShape(CursorLines lines) {
  cursorLines_ = lines;
  cursorVisible_ = lines.start < 16;
  SyncCursor();
}

void Screen::SetCursorPosition(int col, int row) {
  cursorCol_ = col;
  cursorRow_ = row;
  SyncCursor();
}

void Screen::GotoInWindow(int col, int row) {
  SetCursorPosition(textWindow_.left + col - 1, textWindow_.top + row - 1);
}

void Screen::WriteLineAtCursor(std::string_view text) {
  uint8_t attr = grid_.Get(Index(cursorCol_, cursorRow_)).attr;
  // Attribute 0 is black on black and would hide the text, so light grey on black is used instead.
  if (attr == 0) attr = 7;
  WriteAttrAt(cursorCol_, cursorRow_, attr, text);
  // On the last line the cursor stays there and nothing scrolls; the next line overwrites this
  // one.
  SetCursorPosition(1, std::min(cursorRow_ + 1, ScreenLines()));
}

uint8_t Screen::ReadScreenChar(int col, int row) {
  GotoInWindow(col, row);
  return grid_.Get(Index(cursorCol_, cursorRow_)).ch;
}

uint8_t Screen::ReadScreenAttr(int col, int row) {
  GotoInWindow(col, row);
  return grid_.Get(Index(cursorCol_, cursorRow_)).attr;
}

std::string Screen::ReadScreenText(int col, int row, int n) {
  GotoInWindow(col, row);
  // Reads n cells in absolute coordinates; the loop below then drops trailing spaces, so a blank
  // field gives an empty string.
  std::string s = Text(cursorCol_, cursorRow_, n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Cell Screen::At(int col, int row) const {
  return grid_.Get(Index(col, row));
}

std::string Screen::Text(int col, int row, int n) const {
  std::string s;
  int index = Index(col, row);
  for (int i = 0; i < n; ++i) s += char(grid_.Get(index + i).ch);
  return s;
}

// --- Line mode -------------------------------------------------------------

int Screen::TallRows() const {
  int rows = terminal_.Rows();
  // Takes the largest mode that fits: 60 terminal rows give 50, 45 give 43, and 30 give 25.
  if (rows >= 50) return 50;
  if (rows >= 43) return 43;
  return 25;
}

void Screen::ToggleScreenLines() {
  if (videoClass_ < 2) return;
  bool wasVisible = cursorVisible_;
  int target = ScreenLines() == 25 ? TallRows() : 25;
  // With fewer than 43 terminal rows the target is 25 again, and the picture is left alone.
  if (target == ScreenLines()) return;
  // The old mode's picture does not survive a mode change.
  std::vector<Cell> blank(std::size_t(80 * platform::CellGrid::kMaxRows), Cell{' ', 7});
  grid_.CopyFrom(blank);
  // The row count changes before the text window is reset, because SetFullTextWindow reads it.
  grid_.SetRows(target);
  SetFullTextWindow();
  SetCursorPosition(1, 1);
  if (!wasVisible) CursorOff();
  SetBrightBackgrounds(brightBackgrounds_);
}

void Screen::SetBrightBackgrounds(bool on) {
  // Terminals show background colours 8..15 as bright colours; nothing blinks.
  brightBackgrounds_ = on && videoClass_ >= 2;
}

void Screen::RestoreBlinking() {
  brightBackgrounds_ = false;
}

bool Screen::ApplySoftColours() {
  if (videoClass_ <= 2) {
    softColours_ = false;
    return false;
  }
  static constexpr std::array<std::array<uint8_t, 3>, 16> kSoft = {{
      {0, 0, 0},
      {5, 16, 31},
      {6, 24, 20},
      {14, 24, 29},
      {26, 17, 19},
      {21, 12, 15},
      {25, 25, 13},
      {38, 42, 38},
      {22, 22, 22},
      {0, 32, 52},
      {11, 47, 39},
      {27, 47, 57},
      {51, 34, 38},
      {42, 24, 30},
      {49, 49, 26},
      {63, 63, 63},
  }};
  // The flag follows the terminal's answer, so SoftColours is true only after the palette was
  // accepted.
  softColours_ = terminal_.SetPalette(kSoft);
  return softColours_;
}

// --- Presentation ---------------------------------------------------------

void Screen::Flush() {
  // The constructor chooses a cursor shape without passing it to the grid; syncing here makes even
  // the first picture carry it.
  SyncCursor();
  terminal_.Present(grid_);
}

void Screen::Delay(int ms) {
  Flush();
  GetClock().SleepMs(ms);
}

void Screen::Fatal(int number) {
  std::string text = "WinTTT Error: " + std::to_string(number);
  WriteLineAtCursor(text);
  // Delay presents the message before waiting; without it the text would stay in the grid unseen.
  Delay(5000);
  // Leaving by exception lets the scopes on the way out undo their state.
  throw platform::ProgramExit(platform::kExitToolkitError, text);
}

}  // namespace ui
