#pragma once
// A real terminal emulator (libvterm) in memory: the end-to-end tests feed it
// what the program sends and read the screen a user would see.
#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace e2e {

// One cell as the emulator shows it. Colours are palette indexes, -1 for the
// terminal's default colour.
struct ShownCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;
  bool bold = false, reverse = false, underline = false;
};

class VtScreen {
 public:
  VtScreen(int rows, int columns);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  // 1-based row and column, as the program counts them.
  ShownCell At(int column, int row) const;
  // The row as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // columns [column, column + n) of the row as UTF-8 (blanks kept).
  std::string Text(int column, int row, int n) const;
  // Every row joined with newlines (for failure messages).
  std::string Dump() const;
  bool Contains(std::string_view utf8) const;

  int CursorColumn() const;  // 1-based
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool AltScreen() const { return altScreen_; }
  int MouseMode() const { return mouseMode_; }  // VTERM_PROP_MOUSE_*
  int Bells() const { return bells_; }

  // What the emulator answered to queries (to be sent back to the program).
  std::string TakeReplies();

 private:
  static int OnTermProp(int prop, void* value, void* user);
  static int OnBell(void* user);
  static void OnOutput(const char* s, std::size_t len, void* user);

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, columns_;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
  bool altScreen_ = false;
  int mouseMode_ = 0;
  int bells_ = 0;
  std::string replies_;
};

std::string Utf8(char32_t c);

}  // namespace e2e
