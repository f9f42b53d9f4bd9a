/*
 * Keeps the screen's cells and, per row, the range of columns changed since the damage was last
 * cleared. The setters ignore an index outside the grid and a value already there, so rewriting
 * the same picture causes no damage and nothing to send.
 */
#include <algorithm>

#include "platform/terminal.h"

namespace platform {

void CellGrid::SetRows(int rows) {
  rows_ = std::clamp(rows, 25, kMaxRows);
  DamageAll();
}

Cell CellGrid::Get(int index) const {
  if (index < 0 || index >= kColumns * kMaxRows) return Cell{};
  return cells_[index];
}

// Widens the row's range to take in the cell; with 80 columns, index 165 is row 2, column 5.
// Callers have checked the index.
void CellGrid::Mark(int index) {
  auto& d = damage_[index / kColumns];
  int16_t col = int16_t(index % kColumns);
  d.first = std::min(d.first, col);
  d.last = std::max(d.last, col);
}

void CellGrid::Set(int index, Cell cell) {
  if (index < 0 || index >= kColumns * kMaxRows || cells_[index] == cell) return;
  cells_[index] = cell;
  Mark(index);
}

void CellGrid::SetChar(int index, uint8_t ch) {
  if (index < 0 || index >= kColumns * kMaxRows || cells_[index].ch == ch) return;
  cells_[index].ch = ch;
  Mark(index);
}

void CellGrid::SetAttr(int index, uint8_t attr) {
  if (index < 0 || index >= kColumns * kMaxRows || cells_[index].attr == attr) return;
  cells_[index].attr = attr;
  Mark(index);
}

void CellGrid::CopyFrom(const std::vector<Cell>& cells) {
  std::size_t n = std::min(cells.size(), cells_.size());
  for (std::size_t i = 0; i < n; ++i) Set(int(i), cells[i]);
}

void CellGrid::DamageAll() {
  for (auto& d : damage_) d = Damage{0, kColumns - 1};
}

void CellGrid::ClearDamage() {
  for (auto& d : damage_) d = Damage{};
}

}  // namespace platform
