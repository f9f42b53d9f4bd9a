/*
 * Edits one-line fields on the screen and hands back the text or number entered. EditField chooses
 * by the mask: a mask of X only borrows the text-area editor for one row, and other masks go to a
 * MaskedField, which loops over keys, changes its own copy of the value and redraws it. The number
 * functions build a mask of 9s, run it through EditField and write the result right-aligned over
 * the field. How the user left is told in ui.lastExit, and the value is written back even after
 * Esc, so a caller has to look at lastExit before using it.
 */
#include "ui/fields.h"

#include <algorithm>

#include "platform/cp437.h"
#include "ui/strings.h"
#include "ui/text_area.h"
#include "ui/ui.h"

namespace ui {

namespace {

bool IsDigit(uint8_t k) {
  return k >= '0' && k <= '9';
}
bool IsLetter(uint8_t k) {
  return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}
// ü ä Ä ö Ö Ü ß
bool IsUmlaut(uint8_t k) {
  return k == 129 || k == 132 || k == 142 || k == 148 || k == 153 || k == 154 || k == 225;
}

// The list for F holds neither a blank nor a full stop, so a mask for a name with an extension
// needs the point as a literal. A sign position falls to the default and takes no typed character;
// Run changes the sign itself.
bool Allowed(char maskChar, uint8_t k) {
  switch (maskChar) {
    case '9':
      return IsDigit(k);
    case 'Z':
      return k == ' ' || k == '+' || k == '-' || IsDigit(k);
    case 'A':
      return k == ' ' || IsLetter(k);
    case 'N':
      return IsDigit(k) || IsLetter(k);
    case 'F':
      return IsDigit(k) || IsLetter(k) || IsUmlaut(k) ||
             std::string_view("!#$%&'()-@^_`{}").find(char(k)) != std::string_view::npos;
    case 'X':
      return (k >= 32 && k <= 126) || IsUmlaut(k);
    default:
      return false;
  }
}

bool IsLiteral(char maskChar) {
  return maskChar == ' ' || maskChar == ',' || maskChar == '.';
}
// Characters that do not count as entered.
bool IsFiller(char c) {
  return c == ' ' || c == ',' || c == '.';
}

// "999,99" and "+99.9" pass; "99" fails for want of a separator and "9,9,9" for having two.
// AlignOnComma relies on there being exactly one.
bool IsNumericMask(std::string_view mask) {
  if (mask.empty() || std::string_view("+-9").find(mask[0]) == std::string_view::npos) return false;
  int separators = 0;
  for (char c : mask.substr(1)) {
    if (c == ',' || c == '.')
      ++separators;
    else if (c != '9')
      return false;
  }
  return separators == 1;
}

bool IsFreeText(std::string_view mask) {
  return !mask.empty() && std::all_of(mask.begin(), mask.end(), [](char c) { return c == 'X'; });
}

// A sign is no filler, so a field left empty under "+99" comes back as "+", not as an empty
// string.
std::string TrimFillers(std::string s) {
  while (!s.empty() && IsFiller(s.back())) s.pop_back();
  return s;
}

// "X" masks: one row of the text-area editor at the cursor.
void EditFreeText(Ui& ui, std::string_view mask, std::string& value, int maxLength) {
  TextAreaState& ta = ui.textArea;
  // The text-area state is shared by the whole interface, so it is saved before the first change
  // here and put back as the last step, the two restores running in the reverse order of the
  // saves.
  SaveEditorState(ta);
  SaveSource(ta);
  ta.source = EditSource{};
  const int width = std::min<int>(int(mask.size()), TextAreaState::kLineLength);
  const int col = ui.screen.WhereX();
  const int row = ui.screen.WhereY();
  SetEditArea(ta, col, row, col + width - 1, row, ui.fields.foreground, ui.fields.background);
  ta.wordWrap = false;
  ta.enterEndsOnLastLine = true;
  // A value longer than the field (a path) scrolls sideways in it.
  const int limit = std::clamp(maxLength, 1, TextAreaState::kLineLength);
  // With 20 X and a maxLength of 60 the row scrolls and up to 60 characters are kept; with a
  // maxLength of 10 it does not scroll and the result is cut to 10.
  ta.scrollMode = limit > width;
  if (ta.scrollMode) ta.lineLimit.fill(limit);
  ClearEditBuffer(ta);
  ta.lines[1] = AlignLeft(value, TextAreaState::kLineLength);
  EditTextArea(ui);
  std::string result = TrimRight(ta.lines[1]);
  const int kept = ta.scrollMode ? limit : std::min(width, maxLength);
  // The editor's limit is at least 1, but the kept length may be 0, so a maxLength of 0 gives an
  // empty value.
  result.resize(std::min(result.size(), std::size_t(std::max(0, kept))));
  value = result;
  RestoreSource(ta);
  RestoreEditorState(ta);
}

// Every other mask: edited here, in overwrite mode.
class MaskedField {
 public:
  MaskedField(Ui& ui, std::string_view mask, std::string& value)
      : ui_(ui), mask_(mask), value_(value) {}
  void Run();

 private:
  int Size() const { return int(mask_.size()); }
  // Positions in mask and value count from 1, as cursor_ does; 0 would index in front of the
  // string. EditField turns an empty mask away, so position 1 exists.
  char M(int i) const { return mask_[std::size_t(i - 1)]; }
  char& V(int i) { return v_[std::size_t(i - 1)]; }
  bool Signed() const { return M(1) == '+' || M(1) == '-'; }
  int LastEntered() const;
  int EndPosition() const;
  void Draw();
  void Type(KeyCode k, bool literal);
  void AlignOnComma();
  void Backspace();
  void Left();
  void Right();
  void WordLeft();
  void WordRight();

  Ui& ui_;
  std::string mask_;
  std::string& value_;
  std::string v_;
  bool numeric_ = false;
  int first_ = 1;
  int cursor_ = 1;
  bool full_ = false;
  int originColumn_ = 1, originRow_ = 1;
};

// Gives 0 when there are only fillers. The sign counts as entered: an otherwise empty "+99" gives
// 1.
int MaskedField::LastEntered() const {
  for (int i = Size(); i >= 1; --i)
    if (!IsFiller(v_[std::size_t(i - 1)])) return i;
  return 0;
}

// The place where typing goes on: behind the last entered character and the literals after it, but
// not beyond the field. Under "99.99" with "12" entered, the last entered position is 2, the point
// at 3 is passed, and the result is 4.
int MaskedField::EndPosition() const {
  int p = LastEntered();
  while (p + 1 <= Size() && IsLiteral(M(p + 1))) ++p;
  return std::min(p + 1, Size());
}

void MaskedField::Draw() {
  ui_.screen.WriteAt(originColumn_, originRow_, ui_.fields.foreground, ui_.fields.background, v_);
}

void MaskedField::Run() {
  numeric_ = IsNumericMask(mask_);
  // AlignOnComma searches the mask for a comma only, so a full stop in a numeric mask has to
  // become one before the value is laid out.
  if (numeric_) std::replace(mask_.begin(), mask_.end(), '.', ',');
  v_ = AlignLeft(value_, Size());
  for (int i = 1; i <= Size(); ++i) {
    // Only blank positions take the separator. As separators are fillers, an empty value still
    // counts as empty afterwards.
    if (V(i) == ' ' && (M(i) == ',' || M(i) == '.')) V(i) = M(i);
    // The sign position shows the mask's sign until one was chosen.
    if ((M(i) == '+' || M(i) == '-') && V(i) != '+' && V(i) != '-') V(i) = M(i);
  }
  // The first position that is neither a sign nor a literal, which is 2 for "+99,99". The cursor
  // does not go left of it; a mask without such a position uses its last one.
  first_ = Size();
  for (int i = 1; i <= Size(); ++i)
    if (std::string_view(" +,-.").find(M(i)) == std::string_view::npos) {
      first_ = i;
      break;
    }
  Screen& screen = ui_.screen;
  originColumn_ = screen.CursorColumn();
  originRow_ = screen.CursorRow();
  Draw();
  cursor_ = first_;
  screen.CursorHalf();
  // The loop below takes any value other than Accepted as a wish to leave, so a result left over
  // from an earlier field would end this one at its first handled key.
  ui_.lastExit = LastExit::Accepted;
  // Both settings are references, so a change made while the field waits for a key counts at once.
  const bool& autoExit = ui_.textArea.autoExitWhenFull;
  const bool& mouseLeaves = ui_.textArea.mouseLeavesField;

  for (;;) {
    screen.SetCursorPosition(originColumn_ + cursor_ - 1, originRow_);
    const KeyCode k = ui_.keyboard.GetKey();
    const bool literal = ui_.keyboard.LastKeyLiteral();
    bool accepted = false;
    if (!literal) {
      accepted = true;
      switch (k) {
        case key::kBackspace:
          Backspace();
          break;
        // Deletes from the cursor to the end by backspacing from the end position. The guard
        // limits the rounds, because Backspace may delete a character without moving the cursor,
        // as it does on the last position of a full field.
        case key::Ctrl('T'): {
          const int back = cursor_;
          cursor_ = EndPosition();
          for (int guard = 0; cursor_ > back && guard <= Size(); ++guard) Backspace();
          cursor_ = std::max(cursor_, back);
          break;
        }
        case key::Ctrl('Y'):
          cursor_ = EndPosition();
          for (int guard = 0; guard <= Size(); ++guard) {
            Backspace();
            // The comparison is with first_ and not with 0, since a sign in position 1 stays and
            // still counts as entered.
            if (cursor_ <= first_ && LastEntered() < first_) break;
          }
          cursor_ = first_;
          break;
        case key::kEsc:
        case key::kMouseRightButton:
          ui_.lastExit = LastExit::Cancelled;
          break;
        case key::kUp:
          ui_.lastExit = LastExit::Up;
          break;
        case key::kMouseUp:
          if (mouseLeaves) ui_.lastExit = LastExit::Up;
          break;
        case key::kDown:
          ui_.lastExit = LastExit::Down;
          break;
        case key::kMouseDown:
          if (mouseLeaves) ui_.lastExit = LastExit::Down;
          break;
        case key::kLeft:
        case key::kMouseLeft:
          Left();
          break;
        case key::kRight:
        case key::kMouseRight:
          Right();
          break;
        case key::kHome:
          cursor_ = first_;
          break;
        case key::kEnd:
          cursor_ = EndPosition();
          break;
        case key::kCtrlLeft:
          WordLeft();
          break;
        case key::kCtrlRight:
          WordRight();
          break;
        case key::kEnter:
        case key::kMouseLeftButton:
          ui_.lastExit = LastExit::Accepted;
          break;
        default:
          accepted = false;
      }
      if (accepted) {
        Draw();
        // Enter needs a test of its own: it sets Accepted, which is also the value during editing.
        // The mouse up and down keys leave only if mouseLeaves let them change lastExit.
        if (k == key::kEnter || k == key::kMouseLeftButton || ui_.lastExit != LastExit::Accepted)
          break;
        continue;
      }
    }
    // Under a signed mask + and - replace the sign from any cursor position and leave the cursor
    // where it is. Without a sign position they go to Type, where masks such as Z accept them.
    if (literal && (k == '+' || k == '-') && Signed()) {
      V(1) = char(k);
    } else {
      Type(k, literal);
    }
    Draw();
    if (full_ && autoExit) break;
  }
  screen.CursorOff();
  value_ = TrimFillers(v_);
}

// Overwrites the character at the cursor and steps on, or refuses the key with a click. Keys that
// are not literal are refused whatever their code, and a refused blank stays silent.
void MaskedField::Type(KeyCode k, bool literal) {
  full_ = false;
  if (literal && M(cursor_) == '9' && (k == ',' || k == '.') && numeric_) {
    AlignOnComma();
    return;
  }
  if (!literal || !Allowed(M(cursor_), k)) {
    const bool quiet = k == key::kBackspace || k == key::kEnter || k == key::kEsc || k == ' ' ||
                       k == key::kMouseLeftButton;
    if (!quiet) ui_.keyboard.ClickSound();
    return;
  }
  V(cursor_) = char(k);
  if (cursor_ < Size())
    ++cursor_;
  else
    full_ = true;
  // Literals behind the typed character are written again, because Backspace may have blanked
  // them. A mask that ends in a literal is full once its last real position is typed: "99," after
  // the second digit.
  while (!full_ && IsLiteral(M(cursor_))) {
    V(cursor_) = M(cursor_);
    if (cursor_ < Size())
      ++cursor_;
    else
      full_ = true;
  }
}

// Moves the whole part up to the comma and the cursor behind it. Under "9999,99" with "12" typed,
// comma is 5, the digits of positions 1 to 4 are "12", they are set right-aligned in those four
// positions, and the cursor goes to 6.
void MaskedField::AlignOnComma() {
  const int comma = int(mask_.find(',')) + 1;
  const int from = Signed() ? 2 : 1;
  std::string digits;
  for (int i = from; i < comma; ++i)
    if (IsDigit(uint8_t(V(i)))) digits += V(i);
  // Leading zeros go, so "007" becomes "7". For "000" the search finds nothing, the min turns that
  // into the full length, all digits are erased and a single "0" is put back.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) digits.push_back('0');
  std::string aligned = Signed() ? std::string(1, V(1)) : std::string();
  aligned += AlignRight(digits, comma - from);
  aligned += ',';
  aligned += v_.substr(std::size_t(comma));
  v_ = aligned;
  cursor_ = std::min(comma + 1, Size());
}

// Deletes the last entered character.
void MaskedField::Backspace() {
  const int last = LastEntered();
  // Inside the text nothing is deleted; the cursor has to be on the last entered character or
  // behind it. The second test matters when literals follow: with "12" under "99.99" the end is 4,
  // yet position 2 may still be deleted.
  if (cursor_ < EndPosition() - 1 && cursor_ != last) return;
  // Walks back over blanks and literals to the last real character, blanking them on the way; Type
  // writes the literals again.
  for (;;) {
    while (IsFiller(V(cursor_)) && cursor_ > first_) {
      V(cursor_) = ' ';
      --cursor_;
    }
    if (IsLiteral(M(cursor_)) && cursor_ != first_ && cursor_ > 1) {
      V(cursor_) = ' ';
      --cursor_;
      continue;
    }
    break;
  }
  const int end = EndPosition();
  if (IsFiller(V(end)) || end == cursor_) V(cursor_) = ' ';
}

void MaskedField::Left() {
  cursor_ = std::max(cursor_ - 1, first_);
  while (cursor_ > first_ && IsLiteral(M(cursor_))) --cursor_;
}

// The end position is the limit, so the cursor cannot leave a gap behind the entered text. The max
// with first_ keeps it from falling in front of the first editable position.
void MaskedField::Right() {
  const int end = EndPosition();
  cursor_ = std::min(cursor_ + 1, std::max(end, first_));
  while (cursor_ < end && IsLiteral(M(cursor_))) ++cursor_;
}

void MaskedField::WordLeft() {
  while (cursor_ > first_ && V(cursor_ - 1) == ' ') --cursor_;
  while (cursor_ > first_ && V(cursor_ - 1) != ' ') --cursor_;
  while (cursor_ > first_ && IsLiteral(M(cursor_))) --cursor_;
}

// Passes the blanks, then the word, then any literals, and stops at the end position at the
// latest.
void MaskedField::WordRight() {
  const int end = EndPosition();
  while (cursor_ < end && V(cursor_) == ' ') ++cursor_;
  while (cursor_ < end && V(cursor_) != ' ') ++cursor_;
  while (cursor_ < end && IsLiteral(M(cursor_))) ++cursor_;
}

void ShowNumber(Ui& ui, int col, int row, int32_t n, int digits) {
  ui.screen.WriteAt(col, row, ui.fields.foreground, ui.fields.background,
                    AlignRight(IntToText(n), digits));
}

}  // namespace

void EditField(Ui& ui, std::string_view mask, std::string& value, int maxLength) {
  if (mask.empty()) {
    ui.lastExit = LastExit::Accepted;
    return;
  }
  if (IsFreeText(mask)) {
    EditFreeText(ui, mask, value, maxLength);
    return;
  }
  MaskedField(ui, mask, value).Run();
  // The cut comes after the trimming, so trailing fillers do not use up the permitted length.
  if (int(value.size()) > maxLength) value.resize(std::size_t(std::max(0, maxLength)));
}

std::string EditNew(Ui& ui, std::string_view mask) {
  std::string value;
  EditField(ui, mask, value, 80);
  return value;
}

void EditText(Ui& ui, std::string& value, int width, int maxLength) {
  EditField(ui, std::string(std::size_t(std::max(0, width)), 'X'), value, maxLength);
}

// The position is taken before the edit, since the number is later written over the same columns.
// Four digits fit a 16-bit word, which 99999 would not, so from five digits on only the notice is
// written and nothing is read.
int32_t ReadNumber(Ui& ui, int digits) {
  const int col = ui.screen.CursorColumn();
  const int row = ui.screen.CursorRow();
  std::string value;
  if (digits < 5)
    value = EditNew(ui, std::string(std::size_t(std::max(0, digits)), '9'));
  else
    ui.screen.WriteLineAtCursor("ACHTUNG: Word-Wert zu Groß"_cp);
  const int32_t n = TextToInt(value);
  ShowNumber(ui, col, row, n, digits);
  return n;
}

// A zero starts with an empty field, so the user has no 0 to overwrite. Other numbers are put in
// as text, cut to the field's width.
void EditNumber(Ui& ui, int32_t& number, int digits) {
  if (number == 0) {
    number = ReadNumber(ui, digits);
    return;
  }
  const int col = ui.screen.CursorColumn();
  const int row = ui.screen.CursorRow();
  std::string text = IntToText(number).substr(0, std::size_t(std::max(0, digits)));
  if (digits < 5)
    EditField(ui, std::string(std::size_t(std::max(0, digits)), '9'), text, 5);
  else
    ui.screen.WriteLineAtCursor("ACHTUNG: Word-Wert zu groß"_cp);
  number = TextToIntLenient(text);
  ShowNumber(ui, col, row, number, digits);
}

// The pair in use is saved before the new one is set. A second call before RestoreFieldColours
// replaces the saved pair, so calls cannot be nested.
void SetFieldColours(Ui& ui, int f, int b) {
  FieldState& s = ui.fields;
  s.previousForeground = s.foreground;
  s.previousBackground = s.background;
  if (ui.screen.VideoClass() == 0) {
    f = 0;
    b = 7;
  }
  s.foreground = uint8_t(f);
  s.background = uint8_t(b);
}

void RestoreFieldColours(Ui& ui) {
  ui.fields.foreground = ui.fields.previousForeground;
  ui.fields.background = ui.fields.previousBackground;
}

// When on, a masked field ends as soon as its last position is typed, without Enter, and lastExit
// stays Accepted.
void SetAutoExit(Ui& ui, bool on) {
  ui.textArea.autoExitWhenFull = on;
}

}  // namespace ui
