#pragma once
// The two character pickers: the special-character table of Ctrl-S
// ("Sonderzeichen", 38 accented letters and signs) and the ASCII table
// ("M/ ASCII #", all 256 codes, 64 at a time) of Ctrl-A in input fields and
// of the editor's Ctrl-F5. Both are modal and refuse to open inside
// themselves: such a nested call answers as if cancelled.
#include <cstdint>
#include <string>

#include "ui/frame_window.h"
#include "ui/keys.h"

namespace ui {

struct Ui;

struct PickerState {
  // The special-character cell of the last choice (column 0..18, row 0..1);
  // the table opens on it again for the whole run.
  struct Cell {
    int column = 0, row = 0;
  } specialCursor;
  // The first of the 64 codes the ASCII table shows, a multiple of 8 in 0..192.
  int asciiPage = 0;
  // The ASCII table's current character. It is the editor's fill character
  // too (F5, ^K A; configuration line 22), so it is kept as the text byte.
  char asciiChar = 'F';
  bool specialOpen = false, asciiOpen = false;
};

// The ASCII table's window, one of the shared dialog objects: created and
// coloured by the dialog layer, opened by PickAsciiCharacter.
class AsciiTable : public FrameWindow {
 public:
  using FrameWindow::FrameWindow;
  using FrameWindow::OpenStored;
  // Column 56, row 4, 19 x 19 cells, titled "M/ ASCII #     ".
  void Init(int f, int b, bool shadow);
};

// The chosen special character, or 0 when the table was left with ESC (or
// was open already).
KeyCode PickSpecialCharacter(Ui& ui);

// In: the character to start on; out: the chosen one. False when cancelled
// (or open already); the character is then unchanged. The caller shows the
// hint of AsciiPickerHint on the message line while it runs.
bool PickAsciiCharacter(Ui& ui, uint8_t& character);
std::string AsciiPickerHint();

// Start-up: the special-character table answers Ctrl-S from now on.
void StartPickers(Ui& ui);

}  // namespace ui
