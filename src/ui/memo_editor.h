#pragma once
// The memo editor: the commands every text area of the program has beyond
// typing (the card form, the labels, the free-text fields). A rectangular
// block with a clipboard (Alt-B/Alt-E or Shift and the arrows to mark, Alt-K
// copy, Alt-V move, Alt-Y blank, Alt-U frame, Alt-S/Alt-L save and load it as
// a file, ^K their menu), line formatting (Alt-C centre, Alt-R squeeze, Alt-F
// justify), Alt-D the date, Alt-T the time, Ctrl-_ a horizontal line and F1
// a window of the keys. They reach the text-area editor through its block
// and redraw hooks.
#include <array>
#include <string>

namespace ui {

struct Ui;

struct MemoBlock {
  // Columns and lines of the area; all 0: no block.
  int beginColumn = 0, endColumn = 0, beginLine = 0, endLine = 0;
  bool Exists() const {
    return beginColumn > 0 && beginLine > 0 && endColumn >= beginColumn && endLine >= beginLine;
  }
};

struct MemoState {
  static constexpr int kClipboardLines = 26;
  MemoBlock block;
  // The last block marked, a line per entry; the first empty entry ends it.
  // It stays when an edit ends, so a block can be pasted into the next field.
  std::array<std::string, kClipboardLines> clipboard;
  // Offered when a block is saved or loaded (at most 12 characters).
  std::string blockFileName = "BLOCK.TMP";
};

// Start-up: an empty clipboard, and from now on every text area has the memo
// commands.
void InstallMemoEditor(Ui& ui);

}  // namespace ui
