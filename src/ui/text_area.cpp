/*
 * Edits the text of ui.textArea on the screen. Callers set the area, load the lines from an array
 * of length-prefixed strings, run the edit and then store the lines back themselves; the edit does
 * not write the array. One AreaEditor serves one edit: it reads a key, turns it into a command, a
 * typed character or a block mark, brings cursor and scroll offset back into range and redraws.
 * The cursor belongs to the editor, while text, settings and hooks are shared in TextAreaState. A
 * hook may therefore start another edit on the same state, which is why page keys save that state
 * first.
 */
#include "ui/text_area.h"

#include <algorithm>

#include "ui/strings.h"
#include "ui/ui.h"

namespace ui {

namespace {

constexpr int kLen = TextAreaState::kLineLength;
constexpr int kLines = TextAreaState::kLines;

// Columns are used as direct indexes into a line, so every insert or erase is followed by this.
// What an insert pushed past position 100 is lost here.
void Pad(std::string& s) {
  s.resize(kLen, ' ');
}

// Characters up to the last non-blank one.
int TextLength(const std::string& s) {
  auto p = s.find_last_not_of(' ');
  return p == std::string::npos ? 0 : int(p) + 1;
}

// Kept within 1..25 so that line_ is a valid index whatever SetEditArea was given: a bottom above
// the top yields 0 or less and counts as one row.
int Height(const TextAreaState& st) {
  return std::clamp(st.area.height, 1, kLines);
}
int Width(const TextAreaState& st) {
  return std::clamp(st.area.width, 1, kLen);
}

// offset is the 1-based line position shown in the first column. With offset 61 and width 60 only
// positions 61..100 exist, so the 40 characters are filled up to 60 and the rest of the row is
// overwritten too.
void DrawLines(Ui& ui, int offset) {
  TextAreaState& st = ui.textArea;
  const int w = Width(st);
  for (int i = 1; i <= Height(st); ++i) {
    Pad(st.lines[std::size_t(i)]);
    std::string shown = st.lines[std::size_t(i)].substr(std::size_t(offset - 1), std::size_t(w));
    shown.resize(std::size_t(w), ' ');
    ui.screen.WriteInWindow(st.area.left, st.area.top + i - 1, st.area.foreground,
                            st.area.background, shown);
  }
}

// A ninth save drops the oldest entry. The eight inner restores still match their saves, and the
// outermost one then finds the stack empty and changes nothing.
void PushBounded(auto& stack, auto value) {
  if (stack.size() >= TextAreaState::kMaxSaved) stack.erase(stack.begin());
  stack.push_back(std::move(value));
}

// The digits are the numeric keypad's: 8, 2, 4 and 6 for the arrows, 0 for Ins.
bool IsShiftMarkKey(KeyCode k) {
  switch (k) {
    case key::kUp:
    case key::kDown:
    case key::kLeft:
    case key::kRight:
    case key::kIns:
    case '8':
    case '2':
    case '4':
    case '6':
    case '0':
      return true;
    default:
      return false;
  }
}

// One run of EditTextArea.
class AreaEditor {
 public:
  explicit AreaEditor(Ui& ui) : ui_(ui), st_(ui.textArea), kb_(ui.keyboard), screen_(ui.screen) {}
  void Run();

 private:
  std::string& Line(int l) { return st_.lines[std::size_t(l)]; }
  // The last column the cursor may reach on line l. Outside scroll mode that is the area's width,
  // so the cursor cannot leave the visible part.
  int Limit(int l) const {
    return st_.scrollMode ? std::clamp(st_.lineLimit[std::size_t(l)], 1, kLen) : Width(st_);
  }
  bool Finished() const { return ended_ || ui_.lastExit != LastExit::Accepted; }

  void Redraw();
  void BlockHook(KeyCode code) {
    if (st_.blockHook) st_.blockHook(code, column_, line_);
  }
  void ShowCursorShape() {
    if (st_.overwrite)
      screen_.CursorFull();
    else
      screen_.CursorHalf();
  }

  void HandleKey(KeyCode k, bool literal);
  void ShiftMark(KeyCode k);
  void Command(KeyCode k);
  void Type(uint8_t k);
  void Delete();
  void Enter();
  void DeleteWord();
  void WordLeft();
  void WordRight();
  void Up();
  void Down();
  void PageKey(const std::function<bool()>& hook, int otherwiseLine);
  bool InsertLine(int at, const std::string& text);
  void RemoveLine(int at);

  Ui& ui_;
  TextAreaState& st_;
  Keyboard& kb_;
  Screen& screen_;
  int column_ = 1, line_ = 1;
  bool ended_ = false;
  bool marking_ = false;
  // The source at the start of the edit. A page hook may load another one; PageKey puts this one
  // back.
  EditSource editSource_;
};

void AreaEditor::Redraw() {
  if (st_.redrawHook)
    st_.redrawHook();
  else
    DrawLines(ui_, st_.scrollOffset);
}

void AreaEditor::Run() {
  marking_ = false;
  editSource_ = st_.source;
  // Restored however the edit ends, also when a fatal end unwinds through it.
  struct Restore {
    Keyboard& kb;
    TextAreaState& st;
    bool picker;
    ~Restore() {
      kb.pickerHookEnabled = picker;
      st.editing = false;
    }
  } restore{kb_, st_, kb_.pickerHookEnabled};
  kb_.pickerHookEnabled = true;

  if (!st_.scrollMode) st_.lineLimit.fill(Width(st_));
  for (int l = 0; l <= kLines + 1; ++l) Pad(Line(l));
  const bool cursorWasVisible = screen_.CursorVisible();
  st_.editing = true;
  Redraw();

  column_ = 1;
  // lastExit still tells how the field before was left, so it is read before the next statement
  // resets it. Without that reset Finished() could be true at once and no key would be read.
  line_ = (ui_.lastExit == LastExit::Up && st_.startOnLastLineWhenBack) ? Height(st_) : 1;
  ui_.lastExit = LastExit::Accepted;
  st_.scrollOffset = 1;
  ShowCursorShape();

  while (!Finished()) {
    screen_.GotoInWindow(st_.area.left + column_ - st_.scrollOffset, st_.area.top + line_ - 1);
    KeyCode k = kb_.GetKey();
    HandleKey(k, kb_.LastKeyLiteral());
    // Commands that change the line leave the column alone; in scroll mode the new line may have a
    // shorter limit.
    column_ = std::clamp(column_, 1, Limit(line_));
    if (st_.scrollMode) {
      const int w = Width(st_);
      // Scrolls just far enough to show the cursor: with width 60 and offset 1, column 61 gives
      // offset 2 and positions 2..61 are shown.
      if (column_ < st_.scrollOffset)
        st_.scrollOffset = column_;
      else if (column_ > st_.scrollOffset + w - 1)
        st_.scrollOffset = column_ - w + 1;
    }
    Redraw();
  }

  st_.editing = false;
  st_.scrollOffset = 1;
  Redraw();
  if (st_.blockHookActive) BlockHook(block_code::kEditEnds);
  DrawEditArea(ui_);
  screen_.CursorHalf();
  if (!cursorWasVisible) screen_.CursorOff();
  if (st_.closeSymbolShown) {
    screen_.WriteCharsAt(st_.closeSymbolColumn, st_.closeSymbolRow, "\xC4\xC4\xC4");
    st_.closeSymbolShown = false;
  }
}

void AreaEditor::HandleKey(KeyCode k, bool literal) {
  if (k == 0) return;
  if (st_.blockHookActive && kb_.ShiftHeld() && IsShiftMarkKey(k)) {
    ShiftMark(k);
    BlockHook(block_code::kEditEnds);
    return;
  }
  marking_ = false;
  // A literal key is a character to be typed even if its code equals that of a command; only the
  // others reach Backspace and Command.
  if (k == key::kBackspace && !literal) {
    if (column_ > 1) {
      --column_;
      Delete();
    }
  } else if (!literal) {
    Command(k);
  } else if (k != 127 && k != 254 && k != 255) {
    Type(k);
  }
  // Cleared before the hook call, so the hook can tell from st_.editing that this key ended the
  // edit.
  if (Finished()) st_.editing = false;
  if (st_.blockHookActive && !literal) BlockHook(k);
}

// The first key of a run drops the old block and begins a new one at the cursor before it moves;
// each move then sets the block's end at the new position. The run lasts until HandleKey gets a
// key that is not a Shift mark. The copy keys neither begin a block nor move.
void AreaEditor::ShiftMark(KeyCode k) {
  const bool copyKey = k == key::kIns || k == '0';
  if (!copyKey && !marking_) {
    BlockHook(block_code::kUnmark);
    BlockHook(block_code::kMarkBegin);
    marking_ = true;
  }
  switch (k) {
    case key::kUp:
    case '8':
      if (line_ > 1) --line_;
      break;
    case key::kDown:
    case '2':
      if (line_ < Height(st_)) ++line_;
      break;
    case key::kLeft:
    case '4':
      if (column_ > 1) --column_;
      break;
    case key::kRight:
    case '6':
      if (column_ < Limit(line_)) ++column_;
      break;
    default:
      break;
  }
  BlockHook(copyKey ? block_code::kCopy : block_code::kMarkEnd);
}

void AreaEditor::Command(KeyCode k) {
  switch (k) {
    case key::Ctrl('C'):
      line_ = Height(st_);
      break;
    case key::Ctrl('G'):
    case key::kDel:
      Delete();
      break;
    case key::kTab:
      // Stops are at 10, 20, 30 and so on: column 1 goes to 10, column 10 to 20, and never beyond
      // the line's limit.
      column_ = std::min((column_ + 10) / 10 * 10, Limit(line_));
      break;
    case key::kCtrlJ:
      ended_ = true;
      break;
    case key::kEnter:
    case key::kMouseLeftButton:
      Enter();
      break;
    case key::Ctrl('N'):
      InsertLine(line_, "");
      break;
    case key::Ctrl('R'):
      line_ = 1;
      break;
    case key::Ctrl('T'):
      DeleteWord();
      break;
    case key::Ctrl('U'):
      Type(21);
      break;
    case key::Ctrl('Y'):
      RemoveLine(line_);
      break;
    case key::kEsc:
    case key::kMouseRightButton:
    case key::kF10:
      ui_.lastExit = LastExit::Cancelled;
      break;
    case key::kMouseDown:
      if (st_.mouseLeavesField) Down();
      break;
    case key::kMouseUp:
      if (st_.mouseLeavesField) Up();
      break;
    case key::kLeft:
    case key::kMouseLeft:
      if (column_ > 1) --column_;
      break;
    case key::kRight:
    case key::kMouseRight:
      if (column_ < Limit(line_)) ++column_;
      break;
    case key::kHome:
      column_ = 1;
      break;
    case key::kEnd:
      column_ = std::min(TextLength(Line(line_)) + 1, Limit(line_));
      break;
    case key::kUp:
      Up();
      break;
    case key::kDown:
      Down();
      break;
    case key::kPgUp:
      PageKey(st_.pageUpHook, 1);
      break;
    case key::kPgDn:
      PageKey(st_.pageDownHook, Height(st_));
      break;
    case key::kCtrlPgUp:
      PageKey(st_.ctrlPageUpHook, 0);
      break;
    case key::kCtrlPgDn:
      PageKey(st_.ctrlPageDownHook, 0);
      break;
    case key::F(8):
      PageKey(st_.f8Hook, 0);
      break;
    case key::kF1:
      if (st_.blockHookActive) {
        BlockHook(block_code::kHelp);
        ShowCursorShape();
      }
      break;
    case key::kIns:
      st_.overwrite = !st_.overwrite;
      ShowCursorShape();
      break;
    case key::kCtrlLeft:
      WordLeft();
      break;
    case key::kCtrlRight:
      WordRight();
      break;
    default:
      break;
  }
}

void AreaEditor::Up() {
  if (line_ == 1) {
    if (st_.leaveAtEdges) ui_.lastExit = LastExit::Up;
  } else {
    --line_;
  }
}

void AreaEditor::Down() {
  if (line_ >= Height(st_)) {
    if (st_.leaveAtEdges) ui_.lastExit = LastExit::Down;
  } else {
    ++line_;
  }
}

// In the last column a character replaces the one there even in insert mode, and the cursor stays.
// Scroll mode returns early: it neither wraps nor ends the edit.
void AreaEditor::Type(uint8_t k) {
  const char ch = char(k);
  if (st_.scrollMode) {
    const int limit = Limit(line_);
    std::string& s = Line(line_);
    if (column_ >= limit || st_.overwrite)
      s[std::size_t(column_ - 1)] = ch;
    else
      s.insert(std::size_t(column_ - 1), 1, ch);
    Pad(s);
    if (column_ < limit) ++column_;
    return;
  }
  const int w = Width(st_);
  const int h = Height(st_);
  if (column_ == w && st_.wordWrap && line_ < h) {
    std::string& s = Line(line_);
    // Wraps before the character is placed. With width 10 and "abc defgh" before the cursor, the
    // blank is at index 3, so from is 4 and n is 5: "defgh" moves to the front of the next line
    // and the new character goes to column 6 there. Without a blank nothing wraps.
    auto space = s.substr(0, std::size_t(w - 1)).rfind(' ');
    if (space != std::string::npos) {
      const std::size_t from = space + 1;
      const std::size_t n = std::size_t(column_ - 1) - from;
      std::string word = s.substr(from, n);
      s.replace(from, n, n, ' ');
      std::string& next = Line(line_ + 1);
      next.insert(0, word);
      Pad(next);
      ++line_;
      column_ = int(n) + 1;
    }
  }
  // Decided before the cursor moves on; after a wrap the column is always less than the width, so
  // a wrap never ends the edit.
  const bool endsEdit = column_ == w && line_ == h && st_.autoExitWhenFull;
  std::string& s = Line(line_);
  if (column_ == w || st_.overwrite)
    s[std::size_t(column_ - 1)] = ch;
  else
    s.insert(std::size_t(column_ - 1), 1, ch);
  Pad(s);
  if (column_ < w) ++column_;
  if (endsEdit) ended_ = true;
}

// Backspace steps left and then comes here too, so either key removes a line that is blank.
void AreaEditor::Delete() {
  std::string& s = Line(line_);
  if (TextLength(s) == 0) {
    RemoveLine(line_);
    return;
  }
  const int before = TextLength(s);
  const char at = s[std::size_t(column_ - 1)];
  s.erase(std::size_t(column_ - 1), 1);
  Pad(s);
  // Lines join only in insert mode, and only if a blank was deleted and no text is left at or
  // after the cursor.
  if (st_.overwrite || !(at == ' ' || column_ > before) || TextLength(s) >= column_) return;
  if (line_ >= Height(st_)) return;
  // Join: the next line's first word (with the blanks before it) comes up.
  std::string& next = Line(line_ + 1);
  std::size_t start = next.find_first_not_of(' ');
  if (start == std::string::npos) return;
  std::size_t end = next.find(' ', start);
  if (end == std::string::npos) end = next.size();
  const int n = int(end);
  // The word must fit whole. At column 6 with "  foo bar" below, n is 5, so 10 positions are
  // needed; the next line keeps " bar" and the cursor goes to column 11.
  if (column_ - 1 + n > Limit(line_)) return;
  s.replace(std::size_t(column_ - 1), std::size_t(n), next.substr(0, end));
  Pad(s);
  next.erase(0, end);
  Pad(next);
  if (TextLength(next) == 0) RemoveLine(line_ + 1);
  column_ = std::min(column_ + n, Limit(line_));
}

void AreaEditor::Enter() {
  const int h = Height(st_);
  if (line_ == h && st_.enterEndsOnLastLine) {
    ended_ = true;
    return;
  }
  if (st_.overwrite) {
    column_ = 1;
    if (line_ < h) ++line_;
    return;
  }
  // Insert mode splits the line; never below line 23 nor out of the area.
  if (line_ > 23 || line_ >= h) return;
  std::string& s = Line(line_);
  std::string rest = TrimRight(s.substr(std::size_t(column_ - 1)));
  if (!rest.empty()) {
    rest += ' ';
    std::string& next = Line(line_ + 1);
    // The rest goes in front of the next line's text if both fit: "world " and "foo" need 9
    // positions. Otherwise it gets a line of its own.
    if (int(rest.size()) + TextLength(next) <= Limit(line_ + 1)) {
      next.insert(0, rest);
      Pad(next);
    } else if (!InsertLine(line_ + 1, rest)) {
      return;
    }
    // Cut off only now, so a refused InsertLine leaves the text whole.
    s.replace(std::size_t(column_ - 1), std::string::npos, std::size_t(kLen - column_ + 1), ' ');
  }
  column_ = 1;
  ++line_;
}

// Deletes from the cursor to the start of the next word; on a blank only the blanks go.
void AreaEditor::DeleteWord() {
  std::string& s = Line(line_);
  std::size_t p = std::size_t(column_ - 1);
  std::size_t e = p;
  while (e < s.size() && s[e] != ' ') ++e;
  while (e < s.size() && s[e] == ' ') ++e;
  s.erase(p, e - p);
  Pad(s);
}

// Steps left once first, so that from a word's first letter it reaches the word before: in "ab cd"
// column 4 leads to column 1.
void AreaEditor::WordLeft() {
  const std::string& s = Line(line_);
  auto at = [&](int col) { return s[std::size_t(col - 1)]; };
  if (column_ > 1) --column_;
  while (column_ > 1 && at(column_) == ' ') --column_;
  while (column_ > 1 && at(column_ - 1) != ' ') --column_;
}

// Behind the last word the cursor stops just after the text, or at the limit if the line is full.
void AreaEditor::WordRight() {
  const std::string& s = Line(line_);
  const int text = TextLength(s);
  auto at = [&](int col) { return s[std::size_t(col - 1)]; };
  while (column_ <= text && at(column_) != ' ') ++column_;
  while (column_ <= text && at(column_) == ' ') ++column_;
  column_ = std::min(column_, Limit(line_));
}

// A hook returns true when the source array has new contents. The state from before the hook comes
// back, as the hook may have run an edit of its own, but the lines are then read from the array:
// text not stored there by then is gone. Without a hook, or on false, the saved copy is dropped,
// and an otherwiseLine of 0 leaves the cursor's line alone.
void AreaEditor::PageKey(const std::function<bool()>& hook, int otherwiseLine) {
  SaveEditorState(st_);
  if (st_.blockMarked) BlockHook(block_code::kUnmark);
  if (hook && hook()) {
    RestoreEditorState(st_);
    st_.source = editSource_;
    ReloadEditBuffer(st_);
    for (int l = 0; l <= kLines + 1; ++l) Pad(Line(l));
    return;
  }
  if (!st_.savedStates.empty()) st_.savedStates.pop_back();
  if (otherwiseLine > 0) line_ = otherwiseLine;
}

// A line inserted pushes the lines below down. Text would leave the area (or
// the buffer) that way, so the insertion is refused while the area's last line
// or the buffer's last line holds text.
bool AreaEditor::InsertLine(int at, const std::string& text) {
  if (TextLength(Line(Height(st_))) > 0 || TextLength(Line(kLines)) > 0) {
    kb_.ClickSound();
    return false;
  }
  // From the bottom up, so each line is copied before it is overwritten. Line limits stay with
  // their line numbers.
  for (int i = kLines; i > at; --i) Line(i) = Line(i - 1);
  Line(at) = text.substr(0, kLen);
  Pad(Line(at));
  return true;
}

void AreaEditor::RemoveLine(int at) {
  for (int i = at; i <= kLines; ++i) Line(i) = Line(i + 1);
  Line(kLines + 1).assign(kLen, ' ');
}

}  // namespace

// An incomplete element at the end does not count: 215 bytes with capacity 20 make 10 lines of 21
// bytes.
int EditSource::Lines() const {
  if (capacity < 0) return 0;
  return int(std::min<std::size_t>(bytes.size() / std::size_t(capacity + 1), kLines));
}

TextAreaState::TextAreaState() {
  for (auto& l : lines) l.assign(kLen, ' ');
  lineLimit.fill(area.width);
}

// Both corners belong to the area: left 2 and right 61 give width 60.
void SetEditArea(TextAreaState& state, int left, int top, int right, int bottom, int f, int b) {
  state.area.left = left;
  state.area.top = top;
  state.area.width = right - left + 1;
  state.area.height = bottom - top + 1;
  state.area.foreground = uint8_t(f);
  state.area.background = uint8_t(b);
}

void ClearEditBuffer(TextAreaState& state) {
  for (auto& l : state.lines) l.assign(kLen, ' ');
}

// The source keeps a view of the array, not a copy, so the array must outlive any later reload. A
// negative capacity yields no lines and leaves the buffer blank.
void LoadEditBuffer(TextAreaState& state, std::span<const uint8_t> array, int capacity) {
  ClearEditBuffer(state);
  state.source = EditSource{array, capacity};
  const int n = state.source.Lines();
  const std::size_t stride = std::size_t(capacity) + 1;
  for (int i = 1; i <= n; ++i) {
    const std::size_t at = std::size_t(i - 1) * stride;
    // A length byte larger than the element is cut: 200 with capacity 60 reads 60 characters.
    const std::size_t length = std::min<std::size_t>({array[at], std::size_t(capacity), kLen});
    std::string& line = state.lines[std::size_t(i)];
    line.assign(reinterpret_cast<const char*>(array.data() + at + 1), length);
    Pad(line);
  }
}

void ReloadEditBuffer(TextAreaState& state) {
  EditSource source = state.source;
  LoadEditBuffer(state, source.bytes, source.capacity);
}

void StoreEditBuffer(const TextAreaState& state, std::span<uint8_t> array, int capacity) {
  if (capacity < 0) return;
  const int n =
      int(std::min<std::size_t>(array.size() / (std::size_t(capacity) + 1), std::size_t(kLines)));
  const std::size_t stride = std::size_t(capacity) + 1;
  for (int i = 1; i <= n; ++i) {
    const std::size_t at = std::size_t(i - 1) * stride;
    const std::string& line = state.lines[std::size_t(i)];
    // The text's own length is not kept; trailing blanks become part of the string. One byte holds
    // at most 255.
    array[at] = uint8_t(std::min(capacity, 255));
    for (int j = 0; j < capacity; ++j)
      array[at + 1 + std::size_t(j)] = j < int(line.size()) ? uint8_t(line[std::size_t(j)]) : ' ';
  }
}

// Copies the lines, so the inner edit may change them freely. The source, the hooks and the
// overwrite mode are not included; SaveSource keeps the source.
void SaveEditorState(TextAreaState& state) {
  PushBounded(
      state.savedStates,
      TextAreaState::Saved{state.lines, state.area, state.lineLimit, state.wordWrap,
                           state.enterEndsOnLastLine, state.leaveAtEdges,
                           state.startOnLastLineWhenBack, state.scrollMode, state.scrollOffset});
}

void RestoreEditorState(TextAreaState& state) {
  if (state.savedStates.empty()) return;
  // s refers into the stack, so the entry is popped only after everything was taken from it.
  TextAreaState::Saved& s = state.savedStates.back();
  state.lines = std::move(s.lines);
  state.area = s.area;
  state.lineLimit = s.lineLimit;
  state.wordWrap = s.wordWrap;
  state.enterEndsOnLastLine = s.enterEndsOnLastLine;
  state.leaveAtEdges = s.leaveAtEdges;
  state.startOnLastLineWhenBack = s.startOnLastLineWhenBack;
  state.scrollMode = s.scrollMode;
  state.scrollOffset = s.scrollOffset;
  state.savedStates.pop_back();
}

void SaveSource(TextAreaState& state) {
  PushBounded(state.savedSources, state.source);
}

void RestoreSource(TextAreaState& state) {
  if (state.savedSources.empty()) return;
  state.source = state.savedSources.back();
  state.savedSources.pop_back();
}

void DrawEditArea(Ui& ui) {
  DrawLines(ui, 1);
}

void EditTextArea(Ui& ui) {
  AreaEditor(ui).Run();
}

}  // namespace ui
