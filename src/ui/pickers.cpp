/*
 * Runs two modal character pickers, each a loop that redraws its table, reads a key and moves the
 * current cell until the user accepts or cancels. The last special cell and the ASCII page live in
 * the shared PickerState and are changed in place while a picker runs, so cancelling has to put
 * the starting values back. An open flag per picker refuses a nested call. The cursor is noted
 * before the window opens and restored after it closes.
 */
#include "ui/pickers.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "ui/scope_exit.h"
#include "ui/ui.h"

namespace ui {

namespace {

// The special characters by column (top row, bottom row).
constexpr int kSpecialColumns = 19;
// Indexed by the cursor's row and column. The chosen byte is returned as the key code, and since
// no cell holds 0, a result of 0 can only mean that nothing was chosen.
constexpr uint8_t kSpecial[2][kSpecialColumns] = {
    {132, 131, 133, 160, 134, 142, 143, 145, 146, 137, 136, 138, 130, 144, 139, 140, 141, 161, 173},
    {148, 147, 149, 162, 237, 153, 129, 150, 151, 163, 154, 135, 128, 164, 165, 152, 155, 225, 168},
};
constexpr int kSpecialLeft = 20, kSpecialTop = 7, kSpecialRight = 62, kSpecialBottom = 16;
// The current special character: white on black, as the current item of the
// menus and lists.
constexpr int kSelectedFg = 15, kSelectedBg = 0;

constexpr int kAsciiCodes = 64;  // shown at a time, 8 rows of 8
// 256 - 64, the page on which code 255 fills the last cell.
constexpr int kLastPage = 192;

// ↑↓←→ (24, 25, 27, 26)
constexpr char kArrows[] = "\x18\x19\x1b\x1a";
// ◄┘ (17, 217), the Enter key
constexpr char kEnterKey[] = "\x11\xd9";

std::string Hint(const std::string& what) {
  return what + "║ "_cp + kArrows + " Auswählen │ Enter Übernehmen │ ESC Zurück"_cp;
}

// Set while a picker runs; cleared however the run ends.
class OpenMark {
 public:
  // Construct it only after testing the flag: a refused nested call that made its own mark would
  // clear the flag of the run still open.
  explicit OpenMark(bool& flag) : flag_(flag) { flag_ = true; }
  ~OpenMark() { flag_ = false; }
  OpenMark(const OpenMark&) = delete;
  OpenMark& operator=(const OpenMark&) = delete;

 private:
  bool& flag_;
};

// The cursor as it was when a picker opened.
class KeepCursor {
 public:
  // Nothing is restored by a destructor; the picker calls Restore itself once its window is
  // closed.
  explicit KeepCursor(Screen& screen) : screen_(screen), cursor_(screen.GetCursor()) {}
  void Restore() {
    screen_.SetCursorPosition(cursor_.column, cursor_.row);
    screen_.SetCursorShape(cursor_.lines);
  }

 private:
  Screen& screen_;
  CursorState cursor_;
};

void TellLines(Ui& ui, std::initializer_list<std::string> lines) {
  MessageBox& box = ui.dialogs.messageBox;
  int i = 0;
  for (const std::string& line : lines) box.SetLine(i++, line);
  box.Tell();
}

// --- Special characters ---------------------------------------------------

class SpecialTable {
 public:
  // cursor_ refers to the cell in PickerState, so a move outlasts this object and the next run
  // opens there.
  explicit SpecialTable(Ui& ui) : ui_(ui), screen_(ui.screen), cursor_(ui.pickers.specialCursor) {}
  KeyCode Run();

 private:
  void Draw();
  void Help();

  Ui& ui_;
  Screen& screen_;
  PickerState::Cell& cursor_;
};

void SpecialTable::Draw() {
  const Colours& c = ui_.colours;
  // 41 inner columns: the 19 characters stand at columns 3, 5 and so on up to 39, which leaves
  // room for the bar around the last one.
  const int width = kSpecialRight - kSpecialLeft - 1;
  // Rows 1 to 5 hold the arrow, the two rows of characters and the blank
  // rows between them.
  for (int row = 1; row <= 5; ++row)
    screen_.WriteInWindow(1, row, c.dialogFg, c.dialogBg, std::string(std::size_t(width), ' '));
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < kSpecialColumns; ++col)
      screen_.WriteInWindow(2 * col + 3, 2 * r + 2, c.dialogFg, c.dialogBg,
                            std::string{char(kSpecial[r][col]), ' '});
  const char current = char(kSpecial[cursor_.row][cursor_.column]);
  // The bar is three cells wide and covers the blanks beside the character: column 18 fills window
  // columns 38 to 40. The full redraw on each pass wipes the bar's old place.
  screen_.WriteInWindow(2 * cursor_.column + 2, 2 * cursor_.row + 2, kSelectedFg, kSelectedBg,
                        std::string{' ', current, ' '});
  // The arrow points at the current character from outside, down from row 1 for the upper row and
  // up from row 5 for the lower one.
  screen_.WriteInWindow(2 * cursor_.column + 3, cursor_.row == 0 ? 1 : 5, c.dialogFg, c.dialogBg,
                        cursor_.row == 0 ? "\x19" : "\x18");
}

void SpecialTable::Help() {
  // The lines are padded to 40 columns, the length of the rule, so that centring them keeps their
  // left edges in line.
  TellLines(ui_, {"Hilfe zur Sonderzeichen-Auswahl", std::string(40, '\xc4'),
                  std::string(kArrows) + "...: Auswahlbalken bewegen          ",
                  std::string(kEnterKey) + ".....: Beenden und Zeichen übernehmen "_cp,
                  "ESC....: Beenden ohne Übernahme         "_cp});
}

KeyCode SpecialTable::Run() {
  PickerState& st = ui_.pickers;
  if (st.specialOpen) return 0;
  OpenMark open(st.specialOpen);
  KeepCursor cursor(screen_);
  MessageLine& hint = ui_.dialogs.messageLine;
  hint.Push(Hint("Sonderzeichentabelle          "));
  // The guard keeps Push and Pop paired when an exception leaves the loop.
  ScopeExit popHint([&hint] { hint.Pop(); });

  const Colours& c = ui_.colours;
  screen_.OpenWindow(kSpecialLeft, kSpecialTop, kSpecialRight, kSpecialBottom, c.dialogFg,
                     c.dialogBg, 1, "Sonderzeichen", true, c.shadows);
  screen_.CursorOff();
  const InputBox& field = ui_.dialogs.inputBox;
  screen_.WriteInWindow(3, 7, field.fieldForeground, field.fieldBackground,
                        " Enter = Übernehmen "_cp);
  screen_.WriteInWindow(25, 7, field.fieldForeground, field.fieldBackground, " ESC = Zurück "_cp);

  // A copy, since the keys below change the stored cell directly.
  const PickerState::Cell start = cursor_;
  KeyCode result = 0;
  for (bool done = false; !done;) {
    Draw();
    const KeyCode k = ui_.keyboard.GetKey();
    // Typed characters (and what a nested picker gave) choose nothing here.
    if (ui_.keyboard.LastKeyLiteral()) continue;
    switch (k) {
      case key::kRight:
      case key::kTab:
      case key::kMouseRight:
        // Moves stop at the edges and do not wrap around.
        cursor_.column = std::min(cursor_.column + 1, kSpecialColumns - 1);
        break;
      case key::kLeft:
      case key::kMouseLeft:
        cursor_.column = std::max(cursor_.column - 1, 0);
        break;
      case key::kDown:
      case key::kMouseDown:
        cursor_.row = 1;
        break;
      case key::kUp:
      case key::kMouseUp:
        cursor_.row = 0;
        break;
      case key::kF1:
        Help();
        break;
      case key::kEnter:
      case key::kMouseLeftButton:
        result = kSpecial[cursor_.row][cursor_.column];
        done = true;
        break;
      case key::kEsc:
      case key::kMouseRightButton:
        // The table opens again on the cell of the last choice.
        cursor_ = start;
        done = true;
        break;
      default:
        break;
    }
  }
  popHint.Now();
  screen_.CloseWindow();
  cursor.Restore();
  return result;
}

// --- ASCII table ----------------------------------------------------------

class AsciiPicker {
 public:
  explicit AsciiPicker(Ui& ui)
      : ui_(ui), screen_(ui.screen), table_(ui.dialogs.asciiTable), page_(ui.pickers.asciiPage) {}
  bool Run(uint8_t& character);

 private:
  void Draw();
  void Help();
  // After a move by the arrow keys: one row of 8 when the code left the page.
  void FollowCurrent();

  Ui& ui_;
  Screen& screen_;
  AsciiTable& table_;
  int& page_;
  int current_ = 0;
};

// Expects current_ to lie within the 64 codes from page_ on; otherwise the frame would be drawn
// outside the grid.
void AsciiPicker::Draw() {
  const int f = table_.foreground, b = table_.background;
  screen_.ClearArea(table_.left + 1, table_.top + 1, table_.right - 1, table_.bottom - 1, f, b);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      screen_.WriteAt(table_.left + 2 + 2 * c, table_.top + 2 + 2 * r, f, b,
                      std::string(1, char(page_ + 8 * r + c)));
  // The offset in the page gives the cell: page_ 64 and current_ 74 differ by 10, so row 1, column
  // 2, at left + 6 and top + 4. Characters stand two cells apart, which leaves the gaps the frame
  // is drawn in.
  const int x = table_.left + 2 + 2 * ((current_ - page_) % 8);
  const int y = table_.top + 2 + 2 * ((current_ - page_) / 8);
  screen_.DrawBox(x - 1, y - 1, x + 1, y + 1, f, b, 1);
  // Three digits and the closing NUL, enough for 0 to 255.
  char code[4];
  std::snprintf(code, sizeof code, "%03d", current_);
  screen_.WriteAt(table_.left + 12, table_.top, f, b, code);
}

void AsciiPicker::Help() {
  TellLines(
      ui_,
      {"Hilfe zur ASCII-Zeichen-Auswahl", std::string(40, '\xc4'),
       std::string(kArrows) + "...: Auswahlrahmen bewegen          ",
       "Bild↑..: Eine Seite nach oben blättern  "_cp, "Bild↓..: Eine Seite nach unten blättern "_cp,
       "Pos1...: An den Anfang springen         ", "Ende...: An das Ende springen           ",
       std::string(kEnterKey) + ".....: Beenden und Zeichen übernehmen "_cp,
       "ESC....: Beenden ohne Übernahme         "_cp});
}

// One row is enough because an arrow key moves by 8 codes at most. From page 0, Down on code 60
// gives 68, and the page becomes 8, showing 8 to 71. The page stays a multiple of 8.
void AsciiPicker::FollowCurrent() {
  if (current_ < page_) page_ -= 8;
  if (current_ > page_ + kAsciiCodes - 1) page_ += 8;
}

bool AsciiPicker::Run(uint8_t& character) {
  PickerState& st = ui_.pickers;
  if (st.asciiOpen) return false;
  OpenMark open(st.asciiOpen);
  KeepCursor cursor(screen_);

  const int startPage = page_;
  current_ = character;
  // A starting code already in view keeps the page as it was left; otherwise the page becomes the
  // block of 64 holding it, for example 192 for code 200.
  if (current_ < page_ || current_ > page_ + kAsciiCodes - 1)
    page_ = current_ / kAsciiCodes * kAsciiCodes;
  table_.OpenStored();
  screen_.CursorOff();

  bool chosen = false;
  for (bool done = false; !done;) {
    Draw();
    const KeyCode k = ui_.keyboard.GetKey();
    if (ui_.keyboard.LastKeyLiteral()) continue;
    switch (k) {
      case key::kRight:
      case key::kTab:
      case key::kMouseRight:
        if (current_ < 255) ++current_;
        FollowCurrent();
        break;
      case key::kLeft:
      case key::kMouseLeft:
        if (current_ > 0) --current_;
        FollowCurrent();
        break;
      case key::kDown:
      case key::kMouseDown:
        if (current_ < 247) current_ += 8;
        FollowCurrent();
        break;
      case key::kUp:
      case key::kMouseUp:
        if (current_ >= 8) current_ -= 8;
        FollowCurrent();
        break;
      case key::kHome:
        page_ = 0;
        current_ = 0;
        break;
      case key::kEnd:
        page_ = kLastPage;
        current_ = 255;
        break;
      case key::kPgUp:
        // Less than a full page remains above, so the code moves by the same distance as the page
        // and the frame keeps its cell: page 24 with code 30 becomes page 0 with code 6.
        if (page_ < kAsciiCodes) {
          current_ -= page_;
          page_ = 0;
        } else {
          current_ -= kAsciiCodes;
          page_ -= kAsciiCodes;
        }
        break;
      case key::kPgDn:
        // The same at the end: page 136 with code 140 moves by 56 to page 192 with code 196.
        if (page_ > kLastPage - kAsciiCodes) {
          current_ += kLastPage - page_;
          page_ = kLastPage;
        } else {
          current_ += kAsciiCodes;
          page_ += kAsciiCodes;
        }
        break;
      case key::kF1:
        Help();
        break;
      case key::kEnter:
      case key::kMouseLeftButton:
        chosen = true;
        done = true;
        break;
      case key::kEsc:
      case key::kMouseRightButton:
        // Putting the starting code back makes the common assignment after the loop leave the
        // caller's character unchanged.
        current_ = character;
        page_ = startPage;
        done = true;
        break;
      default:
        break;
    }
  }
  character = uint8_t(current_);
  table_.Close();
  cursor.Restore();
  return chosen;
}

}  // namespace

void AsciiTable::Init(int f, int b, bool withShadow) {
  // 19 cells each way: 8 characters, the 9 gaps around them and the two borders.
  FrameWindow::Init(56, 4, 74, 22, f, b, 1, "M/ ASCII #     ", true, withShadow);
}

KeyCode PickSpecialCharacter(Ui& ui) {
  return SpecialTable(ui).Run();
}

bool PickAsciiCharacter(Ui& ui, uint8_t& character) {
  return AsciiPicker(ui).Run(character);
}

std::string AsciiPickerHint() {
  return Hint("ASCII-Zeichen Auswahlbox      ");
}

void StartPickers(Ui& ui) {
  // The hook holds ui by reference, so ui must outlive it. Ctrl-S pressed inside the table ends in
  // the refused nested call and yields 0.
  ui.keyboard.specialCharHook = [&ui] { return PickSpecialCharacter(ui); };
}

}  // namespace ui
