/*
 * Draws a centred hint on one screen row and keeps a stack of the rows it covered. Push copies the
 * row before writing and Pop puts the newest copy back, so the two must be called in pairs.
 */
#include "ui/message_line.h"

#include "platform/cp437.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace ui {

void MessageLine::Init(int r, int col, int w, int f, int b) {
  row = r;
  column = col;
  width = w;
  SetColours(f, b);
  defaultText.clear();
}

void MessageLine::SetColours(int f, int b) {
  if (ui_.screen.VideoClass() == 0) {
    f = 0;
    b = 7;
  }
  foreground = uint8_t(f);
  background = uint8_t(b);
}

void MessageLine::SetPosition(int col, int w) {
  column = col;
  width = w;
}

void MessageLine::Write(std::string_view text) {
  ui_.screen.WriteAt(column, row, foreground, background, AlignCentre(text, width));
}

void MessageLine::Push(std::string_view text) {
  if (int(saved_.size()) >= kMaxSaved) {
    ++ignoredPushes_;
    return;
  }
  std::vector<platform::Cell> cells;
  cells.reserve(80);
  // All 80 columns are saved, whatever column and width say, together with the row number, so Pop
  // still hits the right row after SetRow.
  for (int c = 1; c <= 80; ++c) cells.push_back(ui_.screen.At(c, row));
  saved_.push_back({row, std::move(cells)});
  Write(text);
}

void MessageLine::Pop() {
  // Ignored pushes are the innermost ones, so they are paid off before a saved row is touched.
  if (ignoredPushes_ > 0) {
    --ignoredPushes_;
    return;
  }
  if (saved_.empty()) return;
  const SavedRow& saved = saved_.back();
  for (int c = 1; c <= 80; ++c) {
    const platform::Cell& cell = saved.cells[std::size_t(c - 1)];
    ui_.screen.WriteAttrAt(c, saved.row, cell.attr, std::string(1, char(cell.ch)));
  }
  saved_.pop_back();
}

void MessageLine::Show(std::string_view text) {
  Write(text.empty() ? defaultText : text);
}

void MessageLine::Confirm() {
  Push("Mit einer [Taste] bestätigen"_cp);
  ui_.keyboard.WaitForKeyOrClick();
  Pop();
}

}  // namespace ui
