#include "editor/editor_keys.h"

#include <algorithm>
#include <cstdio>

#include "editor/blocks.h"
#include "editor/editor_help.h"
#include "editor/editor_screen.h"
#include "editor/formatting.h"
#include "editor/pick_list.h"
#include "editor/search.h"
#include "editor/text_files.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"

namespace editor {

namespace k = ui::key;

namespace {

constexpr ui::KeyCode kLeave = 255;

bool IsBlankChar(char c) {
  return c == ' ';
}

int TrimmedLength(const std::string& line) {
  return int(TrimRightBlanks(line).size());
}

// Result of one dispatch: leave the editor, or type the key after all.
enum class After { Nothing, Type, Leave };

void CentreCursor(Editor& ed) {
  ed.state.topLine = LineStore::CentreTop(ed.state.cursorLine, ed.Rows());
}

void DeleteCharAt(Editor& ed, int line, int column) {
  std::string s = ed.store.Get(line);
  s.erase(std::size_t(column - 1), 1);
  ed.store.Put(line, s);
}

// Puts a joined pair: the joined text on `line`, what did not fit on the next.
void PutJoined(Editor& ed, int line, const Joined& j) {
  ed.store.Put(line, j.line);
  if (j.rest.empty())
    ed.store.DeleteLines(line + 1, 1);
  else
    ed.store.Put(line + 1, j.rest);
}

void JoinNext(Editor& ed) {
  auto& st = ed.state;
  if (ed.store.IsBlank(st.cursorLine)) {
    ed.store.DeleteLines(st.cursorLine, 1);
  } else {
    PutJoined(ed, st.cursorLine,
              JoinTexts(ed.store.Stored(st.cursorLine), ed.store.Get(st.cursorLine + 1)));
  }
  RedrawTextArea(ed);
}

void JoinPrevious(Editor& ed) {
  auto& st = ed.state;
  const std::string previous = ed.store.Stored(st.cursorLine - 1);
  st.cursorColumn = int(previous.size()) + 1;
  PutJoined(ed, st.cursorLine - 1, JoinTexts(previous, ed.store.Get(st.cursorLine)));
  --st.cursorLine;
  RedrawTextArea(ed);
}

void MakeParagraphEnd(Editor& ed, int line) {
  std::string s = ed.store.Stored(line);
  std::erase(s, kParagraphMark);
  ed.store.Put(line, TrimRightBlanks(s) + kParagraphMark);
}

void NewLine(Editor& ed) {
  auto& st = ed.state;
  const int left = st.cursorLine;
  if (st.overwrite) {
    st.cursorColumn = st.leftMargin;
    st.cursorLine = std::min(kMaxLines, st.cursorLine + 1);
  } else {
    if (!ed.store.InsertLines(st.cursorLine + 1, 1)) {
      ed.TellLineLimit();
      return;
    }
    std::string line = ed.store.Get(st.cursorLine);
    std::string rest = TrimRightBlanks(line.substr(std::size_t(st.cursorColumn - 1)));
    // The indent gives way when the rest would not fit: no character is lost.
    int indent = std::min(st.leftMargin - 1, kLineWidth - int(rest.size()));
    ed.store.Put(st.cursorLine + 1, std::string(std::size_t(std::max(0, indent)), ' ') + rest);
    ed.store.Put(st.cursorLine, line.substr(0, std::size_t(st.cursorColumn - 1)));
    ++st.cursorLine;
    st.cursorColumn = st.leftMargin;
  }
  MakeParagraphEnd(ed, left);
  RedrawTextArea(ed);
}

void Tab(Editor& ed) {
  auto& st = ed.state;
  int stop = (st.cursorColumn / 10) * 10 + 10;
  int target = stop;
  if (st.cursorLine > 1) {
    std::string above = ed.store.Get(st.cursorLine - 1);
    int c = st.cursorColumn;
    while (c < kLineWidth && !IsBlankChar(above[std::size_t(c - 1)])) ++c;
    while (c < kLineWidth && IsBlankChar(above[std::size_t(c - 1)])) ++c;
    if (c < stop) target = c;
  }
  st.cursorColumn = std::min(target, kLineWidth);
}

void DeleteWord(Editor& ed) {
  auto& st = ed.state;
  std::string s = ed.store.Get(st.cursorLine);
  std::size_t i = std::size_t(st.cursorColumn - 1);
  std::size_t j = i;
  while (j < s.size() && s[j] != ' ') ++j;
  while (j < s.size() && s[j] == ' ') ++j;
  s.erase(i, j - i);
  ed.store.Put(st.cursorLine, s);
  DrawCursorLine(ed);
}

void ChangeWordCase(Editor& ed, bool upper) {
  int first = 0, last = 0;
  if (!WordAtCursor(ed, first, last)) return;
  std::string s = ed.store.Get(ed.state.cursorLine);
  for (int c = first; c <= last; ++c) {
    char& ch = s[std::size_t(c - 1)];
    if (upper && ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    if (!upper && ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
  }
  ed.store.Put(ed.state.cursorLine, s);
  DrawCursorLine(ed);
}

}  // namespace

void InsertAtCursor(Editor& ed, const std::string& text, int advance) {
  auto& st = ed.state;
  std::string s = ed.store.Get(st.cursorLine);
  if (TrimmedLength(s) + int(text.size()) > kLineWidth && st.cursorColumn <= TrimmedLength(s)) {
    ed.ui.keyboard.ClickSound();
    return;
  }
  s.insert(std::size_t(st.cursorColumn - 1), text);
  ed.store.Put(st.cursorLine, s.substr(0, kLineWidth));
  st.cursorColumn = std::min(kLineWidth, st.cursorColumn + advance);
  DrawCursorLine(ed);
}

namespace {

void PageUp(Editor& ed) {
  auto& st = ed.state;
  int step = ed.Rows() - 5;
  if (st.topLine > step) {
    st.cursorLine -= step;
    st.topLine -= step;
    RedrawTextArea(ed);
  } else {
    QuickPrefix(ed, 'R');
  }
}

void PageDown(Editor& ed) {
  auto& st = ed.state;
  int step = ed.Rows() - 5;
  if (st.cursorLine < kMaxLines - ed.Rows()) {
    st.cursorLine += step;
    st.topLine += step;
    RedrawTextArea(ed);
  }
}

void StartTextModule(Editor& ed) {
  std::string name = ed.SelectAnyFile();
  RedrawTextArea(ed);
  if (name == "\x1b" || !platform::FileExists(name)) {
    ed.RestoreStartDirectory();
    return;
  }
  ed.textModule.Close();
  ed.textModule.file = std::fopen(platform::NativePath(name).c_str(), "rb");
  ed.RestoreStartDirectory();
}

void PickListLoad(Editor& ed) {
  UnsavedChangesWarning(ed);
  std::string name = ChooseFromPickList(ed);
  if (name != "\x1b") LoadText(ed, name);
  DrawKeyLine(ed);
}

void PickFillCharacter(Editor& ed) {
  if (!ed.pickCharacter) {
    ed.TellNotAvailable();
    return;
  }
  uint8_t ch = uint8_t(ed.fillChar);
  if (ed.pickCharacter(ch)) ed.fillChar = ch == 255 ? ' ' : char(ch);
}

After Dispatch(Editor& ed, ui::KeyCode key) {
  auto& st = ed.state;
  switch (key) {
    case k::kLeft:
    case k::kMouseLeft:
      --st.cursorColumn;
      break;
    case k::kRight:
    case k::kMouseRight:
      ++st.cursorColumn;
      break;
    case k::kUp:
    case k::kMouseUp:
      --st.cursorLine;
      break;
    case k::kDown:
    case k::kMouseDown:
      ++st.cursorLine;
      break;
    case k::kCtrlLeft: {
      std::string s = ed.store.Get(st.cursorLine);
      int c = st.cursorColumn;
      if (c > 1) --c;
      while (c > 1 && s[std::size_t(c - 1)] == ' ') --c;
      while (c > 1 && s[std::size_t(c - 1)] != ' ') --c;
      if (c > 1) ++c;
      st.cursorColumn = c;
      break;
    }
    case k::kCtrlRight: {
      std::string s = ed.store.Stored(st.cursorLine);
      int len = int(s.size()), c = st.cursorColumn;
      while (c < len && s[std::size_t(c - 1)] != ' ') ++c;
      while (c < len && s[std::size_t(c - 1)] == ' ') ++c;
      if (c <= len) st.cursorColumn = c;
      break;
    }
    case k::kHome:
      QuickPrefix(ed, 'S');
      break;
    case k::kEnd:
      QuickPrefix(ed, 'D');
      break;
    case k::kPgUp:
    case k::Ctrl('R'):
      PageUp(ed);
      break;
    case k::kPgDn:
    case k::Ctrl('C'):
      PageDown(ed);
      break;
    case k::kCtrlHome:
    case k::kCtrlPgUp:
      QuickPrefix(ed, 'R');
      break;
    case k::kCtrlEnd:
    case k::kCtrlPgDn:
      QuickPrefix(ed, 'C');
      break;
    case k::Ctrl('W'):
      if (st.topLine > 1 && st.cursorLine < st.topLine + ed.LastTextRow() - 3) ScrollUpOne(ed);
      break;
    case k::Ctrl('Z'):
      if (st.topLine < st.cursorLine) ScrollDownOne(ed);
      break;
    case k::kTab:
      Tab(ed);
      break;
    case k::kEnter:
    case k::kMouseLeftButton:
      NewLine(ed);
      break;
    case k::kBackspace:
      if (st.cursorColumn > 1) {
        --st.cursorColumn;
        DeleteCharAt(ed, st.cursorLine, st.cursorColumn);
        DrawCursorLine(ed);
      } else if (st.cursorLine > 1) {
        JoinPrevious(ed);
      }
      break;
    case k::kDel:
      if (st.cursorColumn <= TrimmedLength(ed.store.Stored(st.cursorLine))) {
        DeleteCharAt(ed, st.cursorLine, st.cursorColumn);
        DrawCursorLine(ed);
      } else {
        JoinNext(ed);
      }
      break;
    case k::Ctrl('T'):
      DeleteWord(ed);
      break;
    case k::Ctrl('N'):
      if (!ed.store.InsertLines(st.cursorLine, 1)) ed.TellLineLimit();
      RedrawTextArea(ed);
      break;
    case k::Ctrl('Y'):
      ed.store.DeleteLines(st.cursorLine, 1);
      RedrawTextArea(ed);
      break;
    case k::kIns:
      st.overwrite = !st.overwrite;
      DrawKeyLine(ed);
      break;
    case k::Ctrl('U'):
      return After::Type;
    case k::Ctrl('B'):
      ReformatCursorLine(ed);
      break;
    case k::Ctrl('L'):
      if (st.cursorLine < kMaxLines) ++st.cursorLine;
      Find(ed, false);
      CentreCursor(ed);
      RedrawTextArea(ed);
      break;
    case k::Ctrl('K'):
      BlockPrefix(ed);
      break;
    case k::Ctrl('Q'):
      QuickPrefix(ed);
      break;
    case k::Ctrl('O'):
      FormatPrefix(ed);
      break;
    case k::F(1):
      ShowEditorHelp(ed);
      break;
    case k::F(2):
      SaveAll(ed);
      DrawKeyLine(ed);
      break;
    case k::F(3):
      UnsavedChangesWarning(ed);
      LoadTextWithPrompt(ed);
      DrawKeyLine(ed);
      RedrawTextArea(ed);
      break;
    case k::AltF(3):
      PickListLoad(ed);
      break;
    case k::CtrlF(3):
      StartTextModule(ed);
      break;
    case k::F(5):
      return After::Type;
    case k::CtrlF(5):
      PickFillCharacter(ed);
      break;
    case k::AltF(9):
      ToggleTallScreen(ed);
      break;
    case k::AltLetter('G'):
      ChangeWordCase(ed, true);
      break;
    case k::AltLetter('K'):
      ChangeWordCase(ed, false);
      break;
    case k::AltLetter('W'):
      MarkWord(ed);
      break;
    case k::AltLetter('M'):
      MarkParagraph(ed);
      break;
    case k::AltLetter('F'): {
      int first = 0, last = 0;
      if (ParagraphAtCursor(ed, first, last)) FormatBlock(ed, first, last, false);
      st.ResetBlock();
      RedrawTextArea(ed);
      break;
    }
    case k::AltLetter('R'):
      FrameBlock(ed);
      break;
    case k::AltLetter('D'):
      InsertAtCursor(ed, DateText(ed.ui.screen.GetClock().Now()), 9);
      break;
    case k::AltLetter('Z'):
      InsertAtCursor(ed, TimeOfDayText(ed.ui.screen.GetClock().Now()), 9);
      break;
    case k::AltLetter('S'):
      ed.RunFeature(ed.controlCodeMenu);
      RedrawTextArea(ed);
      break;
    case k::AltLetter('A'):
      ed.RunFeature(ed.addressModule);
      DrawKeyLine(ed);
      break;
    case k::kEsc:
    case k::kF10:
    case k::kMouseRightButton:
      return After::Leave;
    case k::AltLetter('X'):
      ed.quitRequested = true;
      return After::Leave;
    default:
      break;
  }
  return After::Nothing;
}

// The key a command types (F5 the fill character, Ctrl-U code 21).
char TypedBy(const Editor& ed, ui::KeyCode key) {
  if (key == k::F(5)) return ed.fillChar == kParagraphMark ? ' ' : ed.fillChar;
  return char(key);
}

ui::KeyCode ReadPrefixKey(Editor& ed, const char* prefix) {
  DrawPrefix(ed, prefix);
  ui::KeyCode key = ed.ui.keyboard.GetKey();
  DrawPrefix(ed, "");
  if (key >= 'a' && key <= 'z') key = ui::KeyCode(key - 32);
  return key;
}

char PrefixLetter(ui::KeyCode key) {
  if (key >= 1 && key <= 26) return char('A' + key - 1);
  if (key >= 'a' && key <= 'z') return char(key - 32);
  return char(key);
}

}  // namespace

Joined JoinTexts(const std::string& first, const std::string& second) {
  std::string joined = TrimRightBlanks(first) + TrimRightBlanks(second);
  if (int(joined.size()) <= kLineWidth) return {joined, ""};
  // Cut at the last blank that leaves the first text whole, else at 140.
  std::size_t cut = kLineWidth;
  std::size_t firstLength = TrimRightBlanks(first).size();
  for (std::size_t i = kLineWidth; i > firstLength; --i)
    if (joined[i] == ' ') {
      cut = i;
      break;
    }
  std::string rest = joined.substr(cut);
  rest.erase(0, rest.find_first_not_of(' '));
  return {joined.substr(0, cut), rest};
}

std::string DateText(const platform::LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", t.day % 100, t.month % 100, t.year % 100);
  return buf;
}

std::string TimeOfDayText(const platform::LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

bool WordAtCursor(const Editor& ed, int& first, int& last) {
  const std::string& s = ed.store.Stored(ed.state.cursorLine);
  int len = int(s.size()), c = ed.state.cursorColumn;
  if (len == 0) return false;
  if (c <= len && s[std::size_t(c - 1)] == ' ') return false;
  int from = std::min(c, len);
  if (s[std::size_t(from - 1)] == ' ') return false;  // blanks end the line before the cursor
  first = from;
  while (first > 1 && s[std::size_t(first - 2)] != ' ') --first;
  if (c > len) {
    last = c;
  } else {
    last = c;
    while (last < len && s[std::size_t(last)] != ' ') ++last;
  }
  return true;
}

bool ParagraphAtCursor(const Editor& ed, int& first, int& last) {
  const int line = ed.state.cursorLine;
  if (ed.store.IsBlank(line)) return false;
  first = line;
  while (first > 1) {
    const std::string& above = ed.store.Stored(first - 1);
    if (above.empty() || HasParagraphMark(above)) break;
    --first;
  }
  last = line;
  while (last < kMaxLines && !HasParagraphMark(ed.store.Stored(last))) {
    if (ed.store.IsBlank(last + 1)) break;
    ++last;
  }
  return true;
}

void TypeCharacter(Editor& ed, char c) {
  auto& st = ed.state;
  std::string line = ed.store.Get(st.cursorLine);
  const bool hadMark = HasParagraphMark(line);
  const std::size_t at = std::size_t(st.cursorColumn - 1);
  if (st.overwrite) {
    line[at] = c;
  } else {
    // A full line refuses an insertion: no character falls off its end.
    if (TrimmedLength(line) >= kLineWidth && int(at) < TrimmedLength(line)) {
      ed.ui.keyboard.ClickSound();
      return;
    }
    line.insert(at, 1, c);
    line.resize(kLineWidth);
  }
  if (hadMark || HasParagraphMark(line)) {
    std::replace(line.begin(), line.end(), kParagraphMark, ' ');
    line = TrimRightBlanks(line) + kParagraphMark;
    // No room left for the mark behind the character: refused, so that the
    // paragraph end is not lost.
    if (int(line.size()) > kLineWidth) {
      ed.ui.keyboard.ClickSound();
      return;
    }
  }
  if (!ed.store.Put(st.cursorLine, line)) return;
  ++st.cursorColumn;
  if (st.cursorColumn == st.rightMargin + 1) WrapWord(ed);
  if (st.cursorLine > st.topLine + ed.LastTextRow() - 3) ScrollDownOne(ed);
  DrawCursorLine(ed);
}

void RunEditorCommand(Editor& ed, ui::KeyCode key) {
  After after = Dispatch(ed, key);
  if (after == After::Type) TypeCharacter(ed, TypedBy(ed, key));
  if (after == After::Leave) ed.leaveEditor = true;
}

void BlockPrefix(Editor& ed, ui::KeyCode second) {
  ui::KeyCode key = second ? second : ReadPrefixKey(ed, "^K");
  char letter = PrefixLetter(key);
  if (letter == 'D')
    ed.leaveEditor = true;
  else if (letter >= 'A' && letter <= 'Z')
    BlockCommand(ed, letter);
  RedrawTextArea(ed);
}

void QuickPrefix(Editor& ed, ui::KeyCode second) {
  auto& st = ed.state;
  ui::KeyCode key = second ? second : ReadPrefixKey(ed, "^Q");
  switch (PrefixLetter(key)) {
    case 'A':
      Replace(ed);
      break;
    case 'B':
    case 'K':
      if (!st.HasBlock()) {
        ed.Tell("Es ist kein Block markiert!"_cp);
      } else if (PrefixLetter(key) == 'B') {
        st.cursorLine = st.blockBeginLine;
        st.cursorColumn = st.blockBeginColumn;
        CentreCursor(ed);
      } else {
        st.cursorLine = st.blockEndLine;
        st.cursorColumn = st.blockEndColumn;
        CentreCursor(ed);
      }
      break;
    case 'C':
      st.cursorLine = ed.store.highest;
      CentreCursor(ed);
      break;
    case 'D':
      st.cursorColumn = std::min(kLineWidth, TrimmedLength(ed.store.Stored(st.cursorLine)) + 1);
      break;
    case 'F':
      Find(ed, true);
      CentreCursor(ed);
      break;
    case 'L':
      if (ed.restoreBuffer != std::string(1, char(255)))
        ed.store.Put(st.cursorLine, ed.restoreBuffer);
      break;
    case 'R':
      st.cursorLine = 1;
      st.cursorColumn = st.leftMargin;
      st.topLine = 1;
      break;
    case 'S': {
      const std::string& s = ed.store.Stored(st.cursorLine);
      st.cursorColumn = s.empty() ? st.leftMargin : int(s.find_first_not_of(' ')) + 1;
      break;
    }
    case 'Y': {
      std::string s = ed.store.Get(st.cursorLine);
      ed.store.Put(st.cursorLine, s.substr(0, std::size_t(st.cursorColumn - 1)));
      break;
    }
    default:
      break;
  }
  RedrawTextArea(ed);
}

void FormatPrefix(Editor& ed, ui::KeyCode second) {
  ui::KeyCode key = second ? second : ReadPrefixKey(ed, "^O");
  switch (PrefixLetter(key)) {
    case 'C':
      CentreCursorLine(ed);
      break;
    case 'M':
      JustifyCursorLine(ed);
      break;
    case 'L':
      SetLeftMargin(ed);
      break;
    case 'R':
      SetRightMargin(ed);
      break;
    case 'X':
      SwitchJustification(ed);
      break;
    default:
      break;
  }
}

void RunEditor(Editor& ed) {
  auto& st = ed.state;
  auto& kb = ed.ui.keyboard;
  ed.leaveEditor = false;
  DrawKeyLine(ed);
  const int sensitivity = kb.mouseSensitivity;
  kb.mouseSensitivity = sensitivity / 5;
  RedrawTextArea(ed);
  while (!ed.leaveEditor) {
    if (st.cursorLine > st.topLine + ed.LastTextRow() - 3 || st.cursorLine < st.topLine) {
      while (st.cursorLine > st.topLine + ed.LastTextRow() - 3) ++st.topLine;
      while (st.cursorLine < st.topLine) --st.topLine;
      RedrawTextArea(ed);
    }
    const int pageBefore = PageNumber(ed, st.cursorLine);
    ui::KeyCode key;
    bool typed;
    if (!ed.textModule.file) {
      DrawStatusLine(ed);
      if (ed.store.highest > 1 && ed.store.IsBlank(ed.store.highest)) --ed.store.highest;
      PlaceCursor(ed);
      key = kb.GetKey();
      typed = kb.LastKeyLiteral();
    } else {
      int c = std::fgetc(ed.textModule.file);
      if (c == EOF || c == 26) {
        ed.textModule.Close();
        continue;
      }
      key = ui::KeyCode(c);
      typed = c >= 32;
    }
    if (key == kLeave) {
      ed.leaveEditor = true;
    } else if ((key < 32 || key > 126) && !typed) {
      After after = Dispatch(ed, key);
      if (after == After::Leave) ed.leaveEditor = true;
      if (after == After::Type) TypeCharacter(ed, TypedBy(ed, key));
    } else if (key != 0 && key != 127) {
      TypeCharacter(ed, char(key));
    }
    st.cursorColumn = std::clamp(st.cursorColumn, 1, kLineWidth);
    st.cursorLine = std::clamp(st.cursorLine, 1, kMaxLines);
    int offset = OffsetForColumn(st.cursorColumn);
    if (offset != st.horizontalOffset) {
      st.horizontalOffset = offset;
      RedrawTextArea(ed);
      DrawKeyLine(ed);
    } else if (ed.pageDisplay && PageNumber(ed, st.cursorLine) != pageBefore) {
      RedrawTextArea(ed);  // the rows of the cursor's page keep the text colours
    }
    if (st.cursorLine != ed.previousCursorLine) {
      ed.restoreBuffer = ed.store.Get(st.cursorLine);
      ed.previousCursorLine = st.cursorLine;
    }
  }
  kb.mouseSensitivity = sensitivity;
}

}  // namespace editor
