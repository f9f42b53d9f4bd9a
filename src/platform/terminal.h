#pragma once
// The display and input backend. The program draws only into a CellGrid (the
// PC screen buffer: 80 columns of CP437 byte + attribute); a Terminal presents
// it and turns what the user does into input events.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape : uint8_t { Hidden, Underline, Block };

// The screen buffer. Rows are 80 cells; a write past column 80 continues on the
// next row as on the PC. Every change is recorded as a damaged column range of
// its row so that a backend compares only those cells with what it sent.
class CellGrid {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kMaxRows = 50;

  int Rows() const { return rows_; }
  void SetRows(int rows);  // clamps to 25..kMaxRows; damages everything

  // 0-based linear index (row * 80 + column); out-of-range indexes are ignored.
  Cell Get(int index) const;
  void Set(int index, Cell cell);
  void SetChar(int index, uint8_t ch);
  void SetAttr(int index, uint8_t attr);
  const Cell* Data() const { return cells_.data(); }
  void CopyFrom(const std::vector<Cell>& cells);  // whole buffer (kColumns*kMaxRows)
  std::vector<Cell> Snapshot() const { return {cells_.begin(), cells_.end()}; }

  // Damage per row: [first, last] columns, first > last when clean.
  struct Damage {
    int16_t first = kColumns;
    int16_t last = -1;
  };
  const Damage& RowDamage(int row) const { return damage_[row]; }
  void DamageAll();
  void ClearDamage();

  // Cursor as the backend shows it: 0-based cell and shape.
  int cursorColumn = 0;
  int cursorRow = 0;
  CursorShape cursorShape = CursorShape::Hidden;

 private:
  void Mark(int index);
  int rows_ = 25;
  std::array<Cell, kColumns * kMaxRows> cells_{};
  std::array<Damage, kMaxRows> damage_{};
};

struct InputEvent {
  enum class Kind : uint8_t { Key, MouseButton, MouseMove, Resize, Refused, Paste };
  Kind kind = Kind::Key;
  // Key: the KeyCode (see ui/keys.h); literal: an ordinary typed character.
  uint8_t code = 0;
  bool literal = false;
  bool shift = false;
  // Mouse: button 1 left, 2 right; pressed or released; 0-based cell.
  uint8_t button = 0;
  bool pressed = false;
  int column = 0;
  int row = 0;
  // Paste: the text as the terminal sent it (UTF-8 as a rule, unchecked).
  std::string text;

  static InputEvent Key(uint8_t code, bool literal, bool shift = false) {
    InputEvent e;
    e.code = code;
    e.literal = literal;
    e.shift = shift;
    return e;
  }
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Size of the real screen (the program uses the top-left 80 x rows of it).
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
  // False on a terminal without colours: video class 0.
  virtual bool HasColours() const = 0;
  virtual bool HasMouse() const = 0;

  // Shows what changed in the grid since the last Present; clears its damage.
  virtual void Present(CellGrid& grid) = 0;

  // Waits up to timeoutMs for an input event; true when one is ready.
  virtual bool WaitForInput(int timeoutMs) = 0;
  virtual std::optional<InputEvent> NextEvent() = 0;

  virtual void Bell() = 0;
  virtual Clock& GetClock() = 0;
  // The screen is blanked by its own saver (the Linux console's blanking):
  // nothing drawn now would be seen, and the clock need not be sent.
  virtual bool ScreenBlanked() { return false; }

  // Soft colours: colour c (1..14) shown as r,g,b (0..63 each). False when the
  // terminal cannot change its palette.
  virtual bool SetPalette(const std::array<std::array<uint8_t, 3>, 16>& rgb) {
    (void)rgb;
    return false;
  }
};

}  // namespace platform
