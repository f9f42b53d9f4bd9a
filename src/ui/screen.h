#pragma once
// The PC text screen: an 80-column grid of CP437 characters and attribute
// bytes, the window stack with saved areas (at most 30), ten whole-screen
// pages, the cursor and the 25/43/50-row switch. All drawing of the program
// goes through here; the terminal backend presents the grid.
//
// Coordinates are 1-based absolute cells unless an operation says it works in
// the current text window. The row stride is 80 cells: a write that runs past
// column 80 continues at column 1 of the next row.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_budget.h"
#include "platform/terminal.h"

namespace ui {

using platform::Cell;

uint8_t MakeAttribute(int foreground, int background);
std::string Replicate(int n, char ch);

struct Rect {
  int left = 1, top = 1, right = 80, bottom = 25;
};

// Cursor scan lines. A start line of 16 or more hides the cursor; a start
// line of 0 is a full block, anything else an underline.
struct CursorLines {
  uint8_t start = 6, end = 7;
  bool operator==(const CursorLines&) const = default;
};
// Colour adapters (every colour terminal).
constexpr CursorLines kCursorNormal{6, 7};
constexpr CursorLines kCursorHalf{5, 7};
constexpr CursorLines kCursorFull{0, 7};
// Monochrome adapters (a terminal without colours, video class 0).
constexpr CursorLines kMonoCursorNormal{13, 14};
constexpr CursorLines kMonoCursorHalf{9, 14};
constexpr CursorLines kMonoCursorFull{0, 14};
constexpr CursorLines kCursorOff{16, 0};

// What GetCursor reports: absolute 1-based cell and scan lines.
struct CursorState {
  int column = 1, row = 1;
  CursorLines lines;
};

class Screen {
 public:
  static constexpr int kMaxWindows = 30;
  static constexpr int kPages = 10;
  static constexpr int kPageBytes = 8000;
  static constexpr int kWindowEntryBytes = 19;

  Screen(platform::Terminal& terminal, platform::MemoryBudget& budget);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  platform::Terminal& Term() { return terminal_; }
  platform::Clock& GetClock() { return terminal_.GetClock(); }
  platform::MemoryBudget& Budget() { return budget_; }
  platform::CellGrid& Grid() { return grid_; }

  int ScreenLines() const { return grid_.Rows(); }
  // 0 monochrome (a terminal without colours), 4 VGA (every colour terminal).
  int VideoClass() const { return videoClass_; }

  // --- Toolkit drawing ---------------------------------------------------
  void WriteAttrAt(int col, int row, uint8_t attr, std::string_view text);
  void WriteAt(int col, int row, int f, int b, std::string_view text);
  void WriteCharsAt(int col, int row, std::string_view text);
  void WriteCentred(int left, int right, int row, int f, int b, std::string_view text);
  void WriteInWindow(int col, int row, int f, int b, std::string_view text);
  void WriteCharsInWindow(int col, int row, std::string_view text);
  void SetAttributes(int col, int row, uint8_t attr, int count);
  void ColourArea(int left, int top, int right, int bottom, int f, int b);
  void FillArea(int left, int top, int right, int bottom, int f, int b, char ch);
  void WriteAttributes(int col, int row, std::string_view attrs);
  void ClearArea(int left, int top, int right, int bottom, int f, int b);
  void DrawBox(int left, int top, int right, int bottom, int f, int b, int style);
  void DrawFilledBox(int left, int top, int right, int bottom, int f, int b, int style);
  void DrawShadow(int left, int top, int right, int bottom);
  // Shadow, frame (or interior colouring), title, and the text window set to
  // the interior: what OpenWindow draws after saving the area, and what a
  // FrameWindow's Redraw draws again without saving anything.
  void DrawWindow(int left, int top, int right, int bottom, int f, int b, int style,
                  std::string_view title, bool filled, bool shadow);

  // --- Screen pages 1..10 ------------------------------------------------
  void SaveScreenPage(int n);
  void RestoreScreenPage(int n);
  void RestoreScreenPart(int n, int left, int top, int right, int bottom, int destCol, int destRow);
  void SlideRestoreScreenPage(int n, int way);
  void DisposeScreenPage(int n);
  bool PageSaved(int n) const;

  // --- Window stack --------------------------------------------------------
  // Saves the area under the window (with its shadow), draws it and makes its
  // interior the text window. A 31st window ends the program with toolkit
  // error 4; an area the memory budget cannot hold with error 5.
  void OpenWindow(int left, int top, int right, int bottom, int f, int b, int style,
                  std::string_view title, bool filled, bool shadow);
  // Restores the top window's area, cursor and shape; the text window becomes
  // the interior of the window now on top (the whole screen when none is).
  // Error 6 when no window is open.
  void CloseWindow();
  int OpenWindows() const { return int(windows_.size()); }
  // The background colour of the window on top (0 when none is open).
  int WindowBackground() const { return windows_.empty() ? 0 : windows_.back().background; }
  // Title placement of a window frame ("M/" centred, "R/" right, else left).
  void PlaceTitle(int left, int right, int top, int f, int b, std::string_view title);

  // The current text window (absolute rectangle) used by the *InWindow writes.
  const Rect& TextWindow() const { return textWindow_; }
  void SetTextWindow(int left, int top, int right, int bottom);
  void SetFullTextWindow();

  // --- Cursor ------------------------------------------------------------
  void SetCursorShape(CursorLines lines);
  void SetCursorShape(int start, int end) {
    SetCursorShape(CursorLines{uint8_t(start), uint8_t(end)});
  }
  // The shapes of this adapter class; they set CursorVisible, CursorOff clears it.
  void CursorNormal() { SetCursorShape(videoClass_ == 0 ? kMonoCursorNormal : kCursorNormal); }
  void CursorHalf() { SetCursorShape(videoClass_ == 0 ? kMonoCursorHalf : kCursorHalf); }
  void CursorFull() { SetCursorShape(videoClass_ == 0 ? kMonoCursorFull : kCursorFull); }
  void CursorOff() { SetCursorShape(kCursorOff); }
  bool CursorVisible() const { return cursorVisible_; }
  CursorLines CursorShapeLines() const { return cursorLines_; }
  CursorState GetCursor() const { return {cursorCol_, cursorRow_, cursorLines_}; }
  int CursorColumn() const { return cursorCol_; }
  int CursorRow() const { return cursorRow_; }
  void SetCursorPosition(int col, int row);
  // Text cursor relative to the current text window (GotoXY).
  void GotoInWindow(int col, int row);
  int WhereX() const { return cursorCol_ - textWindow_.left + 1; }
  int WhereY() const { return cursorRow_ - textWindow_.top + 1; }
  // Writes a line of plain text output at the cursor (as a program's Write).
  void WriteLineAtCursor(std::string_view text);

  // --- Cell reads (relative to the text window; the cursor moves there) ---
  uint8_t ReadScreenChar(int col, int row);
  uint8_t ReadScreenAttr(int col, int row);
  std::string ReadScreenText(int col, int row, int n);

  // Absolute reads without side effects.
  Cell At(int col, int row) const;
  std::string Text(int col, int row, int n) const;
  std::string RowText(int row) const { return Text(1, row, 80); }

  // --- Line mode, bright backgrounds, soft colours ------------------------
  int CountScreenLines() const { return grid_.Rows(); }
  // The rows the tall mode has on this terminal: 50, 43, or 25 when it has none.
  int TallRows() const;
  // 25 rows <-> the tall mode (nothing below video class 2 or when the
  // terminal has no room for it). The screen comes back blank with the cursor
  // at (1,1); the caller re-applies soft colours and redraws.
  void ToggleScreenLines();
  bool StartedTall() const { return startedTall_; }
  void SetBrightBackgrounds(bool on);
  void RestoreBlinking();
  bool BrightBackgrounds() const { return brightBackgrounds_; }
  // Soft palette; false (and nothing changed) below VGA class or when the
  // terminal cannot change its palette. The caller shows the message.
  bool ApplySoftColours();
  bool SoftColours() const { return softColours_; }

  // --- Presentation ------------------------------------------------------
  void Flush();
  // Shows what is drawn and waits ms on the program's clock.
  void Delay(int ms);
  // The toolkit's error numbers.
  struct ToolkitError {
    static constexpr int kPageNumber = 1;       // a screen page above 10
    static constexpr int kPageNotSaved = 2;     // restore of a page never saved
    static constexpr int kReleaseNotSaved = 3;  // release of a page never saved
    static constexpr int kTooManyWindows = 4;   // a 31st window
    static constexpr int kNoWindowMemory = 5;   // a window entry or its saved area
    static constexpr int kNoPageMemory = 6;     // a screen page
    static constexpr int kNoWindowOpen = 6;     // CloseWindow with none open
  };
  // A toolkit error: "WinTTT Error: " n at the cursor, 5 s, then the end
  // with platform::kExitToolkitError.
  [[noreturn]] void Fatal(int number);

 private:
  struct WindowEntry {
    std::vector<Cell> saved;
    int left, top, right, bottom;  // the saved area, shadow included
    Rect interior;                 // the text window the window gives
    int foreground, background, style;
    bool shadow;
    int cursorCol, cursorRow;
    CursorLines cursorLines;
    platform::BudgetCharge charge;
  };
  struct Page {
    std::vector<Cell> cells;
    platform::BudgetCharge charge;
  };

  static int Index(int col, int row) { return (row - 1) * 80 + (col - 1); }
  void SetCell(int col, int row, uint8_t ch, uint8_t attr);
  Page& SavedPage(int n, int errorIfMissing);
  static Rect Interior(int left, int top, int right, int bottom, int style);
  void SyncCursor();

  platform::Terminal& terminal_;
  platform::MemoryBudget& budget_;
  platform::CellGrid grid_;
  int videoClass_ = 4;
  std::vector<WindowEntry> windows_;
  std::array<std::unique_ptr<Page>, kPages> pages_;
  Rect textWindow_;
  int cursorCol_ = 1, cursorRow_ = 1;
  CursorLines cursorLines_ = kCursorNormal;
  bool cursorVisible_ = true;
  bool startedTall_ = false;
  bool brightBackgrounds_ = false;
  bool softColours_ = false;
};

}  // namespace ui
