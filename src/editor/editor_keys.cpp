/*
 * Runs the editor's main loop and turns keys into cursor moves and text changes. A key comes from
 * the keyboard or from a running text module; command keys are looked up in a table built at
 * compile time, while the others are typed into the cursor line. Prefix keys read a second key and
 * look up its letter in a smaller table. The commands share the cursor, top line and margins in
 * the editor's state and the lines in its store, and several leave the cursor out of range,
 * because the loop clamps it after each key. The loop also groups the changes into history steps.
 */
#include "editor/editor_keys.h"

#include <algorithm>
#include <array>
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

// Tested ahead of the typed branch, so this code leaves the editor even when the keyboard reports
// it as a typed character.
constexpr ui::KeyCode kLeave = 255;

bool IsBlankChar(char c) {
  return c == ' ';
}

// Also the 1-based column of the last character that is not blank; a blank line gives 0.
int TrimmedLength(std::string_view line) {
  return int(TrimRightBlanks(line).size());
}

// Result of one dispatch: leave the editor, or type the key after all.
enum class After { Nothing, Type, Leave };

// Sets the top line only; the caller has to redraw.
void CentreCursor(Editor& ed) {
  ed.state.topLine = LineStore::CentreTop(ed.state.cursorLine, ed.Rows());
}

// Works on Get rather than Stored because the cursor may stand behind the stored text, and erase
// throws when its index lies beyond the string.
void DeleteCharAt(Editor& ed, int line, int column) {
  std::string s = ed.store.Get(line);
  s.erase(std::size_t(column - 1), 1);
  ed.store.Put(line, s);
}

// Puts a joined pair: the joined text on `line`, what did not fit on the next.
void PutJoined(Editor& ed, int line, const Joined& j) {
  ed.store.Put(line, j.line);
  // With nothing left over, the second line has been used up and is removed, so the lines below
  // move up by one. Otherwise both lines stay and no line number changes.
  if (j.rest.empty())
    ed.store.DeleteLines(line + 1, 1);
  else
    ed.store.Put(line + 1, j.rest);
}

// The next line's text is attached directly behind the last character of this one, not at the
// cursor and without a blank between: "foo" and "bar" become "foobar".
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
  const std::string previous(ed.store.Stored(st.cursorLine - 1));
  // Taken from the old length before the join, so the cursor lands on the seam: 12 characters in
  // the previous line put it in column 13, on the first character that was added.
  st.cursorColumn = int(previous.size()) + 1;
  PutJoined(ed, st.cursorLine - 1, JoinTexts(previous, ed.store.Get(st.cursorLine)));
  --st.cursorLine;
  RedrawTextArea(ed);
}

// Removes marks anywhere in the line before adding one behind the last character, so the line ends
// up with exactly one. An empty line becomes the mark alone.
void MakeParagraphEnd(Editor& ed, int line) {
  std::string s(ed.store.Stored(line));
  std::erase(s, kParagraphMark);
  ed.store.Put(line, TrimRightBlanks(s) + kParagraphMark);
}

// In overwrite mode no text moves: the cursor just goes to the next line, or stays on the last
// one. In insert mode the line is split at the cursor. Either way the line that was left gets a
// paragraph mark.
void NewLine(Editor& ed) {
  auto& st = ed.state;
  // Kept because cursorLine has moved on by the time the mark is set.
  const int left = st.cursorLine;
  if (st.overwrite) {
    st.cursorColumn = st.leftMargin;
    st.cursorLine = std::min(kMaxLines, st.cursorLine + 1);
  } else {
    // The line is inserted before any text is split, so a refusal leaves the text as it was.
    if (!ed.store.InsertLines(st.cursorLine + 1, 1)) {
      ed.TellLineLimit();
      return;
    }
    std::string line = ed.store.Get(st.cursorLine);
    std::string rest = TrimRightBlanks(line.substr(std::size_t(st.cursorColumn - 1)));
    // The indent gives way when the rest would not fit: no character is lost.
    int indent = std::min(st.leftMargin - 1, kLineWidth - int(rest.size()));
    // With left margin 11 the indent is 10. A rest of 135 characters leaves only 140 - 135 = 5, so
    // the indent shrinks to 5.
    ed.store.Put(st.cursorLine + 1, std::string(std::size_t(std::max(0, indent)), ' ') + rest);
    ed.store.Put(st.cursorLine, line.substr(0, std::size_t(st.cursorColumn - 1)));
    ++st.cursorLine;
    st.cursorColumn = st.leftMargin;
  }
  MakeParagraphEnd(ed, left);
  RedrawTextArea(ed);
}

// Moves the cursor without inserting blanks. It goes to the start of the next word in the line
// above if that comes before the next fixed stop, else to the stop.
void Tab(Editor& ed) {
  auto& st = ed.state;
  // Fixed stops are the multiples of 10, and a cursor already on one goes to the next: 7 gives 10,
  // 10 gives 20.
  int stop = (st.cursorColumn / 10) * 10 + 10;
  int target = stop;
  if (st.cursorLine > 1) {
    std::string above = ed.store.Get(st.cursorLine - 1);
    int c = st.cursorColumn;
    while (c < kLineWidth && !IsBlankChar(above[std::size_t(c - 1)])) ++c;
    while (c < kLineWidth && IsBlankChar(above[std::size_t(c - 1)])) ++c;
    // From column 12 a word above starting in column 16 wins over stop 20; one starting in column
    // 23 does not.
    if (c < stop) target = c;
  }
  st.cursorColumn = std::min(target, kLineWidth);
}

// Deletes from the cursor, not from the start of the word, and takes the blanks behind it too, so
// the next word moves up to the cursor. On a blank only the run of blanks goes.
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
  // The word's last column may lie behind the stored text when the cursor does, so the loop
  // indexes the string from Get.
  std::string s = ed.store.Get(ed.state.cursorLine);
  for (int c = first; c <= last; ++c) {
    char& ch = s[std::size_t(c - 1)];
    // Only the plain letters a to z and A to Z change; umlauts stay as they are.
    if (upper && ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    if (!upper && ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
  }
  ed.store.Put(ed.state.cursorLine, s);
  DrawCursorLine(ed);
}

}  // namespace

// The advance is separate from the text length so that a caller can leave a gap behind the text.
void InsertAtCursor(Editor& ed, const std::string& text, int advance) {
  auto& st = ed.state;
  std::string s = ed.store.Get(st.cursorLine);
  // Refused only if existing characters would be pushed off the end: 135 characters plus 8 make
  // 143, over 140. With the cursor behind the text there is nothing to push, so the insertion goes
  // ahead and is cut at the line width.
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
  // The step is smaller than Rows(), so this limit keeps the cursor below kMaxLines. Closer to the
  // end the key does nothing.
  if (st.cursorLine < kMaxLines - ed.Rows()) {
    st.cursorLine += step;
    st.topLine += step;
    RedrawTextArea(ed);
  }
}

// Only prepares the module: once textModule is set, RunEditor takes its keys from there instead of
// the keyboard until the text ends. A file that fails to open leaves no module running.
void StartTextModule(Editor& ed) {
  std::optional<std::string> name = ed.SelectAnyFile();
  RedrawTextArea(ed);
  if (!name || !platform::FileExists(*name)) {
    ed.RestoreStartDirectory();
    return;
  }
  ed.textModule.reset();
  // Tells RunEditor to keep the undo history when this module ends.
  ed.textModuleLoads = false;
  platform::File file;
  if (ed.files.Open(platform::NativePath(*name), platform::OpenOptions::ForReading(), file) == 0) {
    // Typed in the program's own form, whatever form the file has.
    ReadText text = ReadWholeText(file, ed.form);
    file.Close();
    ed.textModuleText = std::move(text.decoded.text);
    ed.textModuleForm = text.form;
    // Built from the editor's own string, since the local text is gone when this function returns
    // and RunEditor is still reading.
    ed.textModule.emplace(ed.textModuleText);
    TellMissing(ed, platform::ShownName(platform::FileNamePart(*name)), text.decoded.missing,
                text.decoded.firstMissingLine);
  }
  ed.RestoreStartDirectory();
}

void PickListLoad(Editor& ed) {
  if (!UnsavedChangesWarning(ed)) return;
  if (std::optional<std::string> name = ChooseFromPickList(ed)) LoadText(ed, *name);
  DrawKeyLine(ed);
}

void PickFillCharacter(Editor& ed) {
  if (!ed.pickCharacter) {
    ed.TellNotAvailable();
    return;
  }
  // A char may be signed, so the code is held as uint8_t; otherwise the comparison with 255 could
  // not match.
  uint8_t ch = uint8_t(ed.fillChar);
  if (ed.pickCharacter(ch)) ed.fillChar = ch == 255 ? ' ' : char(ch);
}

// This and the next three moves check no limits. At column 1 the result is 0, which RunEditor
// clamps back to 1, so the cursor does not change lines.
void MoveLeft(Editor& ed) {
  --ed.state.cursorColumn;
}
void MoveRight(Editor& ed) {
  ++ed.state.cursorColumn;
}
void MoveUp(Editor& ed) {
  --ed.state.cursorLine;
}
void MoveDown(Editor& ed) {
  ++ed.state.cursorLine;
}

// Steps back over blanks, then over the word to the blank before it, and one forward again. In
// "one two" column 7 goes to 5, and column 5 goes to 1.
void WordLeft(Editor& ed) {
  auto& st = ed.state;
  std::string s = ed.store.Get(st.cursorLine);
  int c = st.cursorColumn;
  if (c > 1) --c;
  while (c > 1 && s[std::size_t(c - 1)] == ' ') --c;
  while (c > 1 && s[std::size_t(c - 1)] != ' ') --c;
  if (c > 1) ++c;
  st.cursorColumn = c;
}

// Stays within the line. In "one two" column 1 goes to 5; inside the last word the cursor stops on
// its last character, and behind the text it does not move.
void WordRight(Editor& ed) {
  auto& st = ed.state;
  std::string s(ed.store.Stored(st.cursorLine));
  int len = int(s.size()), c = st.cursorColumn;
  while (c < len && s[std::size_t(c - 1)] != ' ') ++c;
  while (c < len && s[std::size_t(c - 1)] == ' ') ++c;
  if (c <= len) st.cursorColumn = c;
}

void ScrollUp(Editor& ed) {
  auto& st = ed.state;
  // The last visible line is topLine + LastTextRow() - 3. With the cursor on it, scrolling would
  // push the cursor out of view and RunEditor would scroll straight back.
  if (st.topLine > 1 && st.cursorLine < st.topLine + ed.LastTextRow() - 3) ScrollUpOne(ed);
}

void ScrollDown(Editor& ed) {
  if (ed.state.topLine < ed.state.cursorLine) ScrollDownOne(ed);
}

void Backspace(Editor& ed) {
  auto& st = ed.state;
  if (st.cursorColumn > 1) {
    --st.cursorColumn;
    DeleteCharAt(ed, st.cursorLine, st.cursorColumn);
    DrawCursorLine(ed);
  } else if (st.cursorLine > 1) {
    JoinPrevious(ed);
  }
}

void DeleteChar(Editor& ed) {
  auto& st = ed.state;
  // Behind the last character there is nothing to delete, so the key pulls up the next line
  // instead.
  if (st.cursorColumn <= TrimmedLength(ed.store.Stored(st.cursorLine))) {
    DeleteCharAt(ed, st.cursorLine, st.cursorColumn);
    DrawCursorLine(ed);
  } else {
    JoinNext(ed);
  }
}

void InsertLine(Editor& ed) {
  if (!ed.store.InsertLines(ed.state.cursorLine, 1)) ed.TellLineLimit();
  RedrawTextArea(ed);
}

void DeleteLine(Editor& ed) {
  ed.store.DeleteLines(ed.state.cursorLine, 1);
  RedrawTextArea(ed);
}

// Alt-U and Alt-Y: the cursor goes back to where the step was made.
void UndoStep(Editor& ed) {
  if (!ed.store.history.Undo()) {
    ed.ui.keyboard.ClickSound();
    return;
  }
  RedrawTextArea(ed);
}

void RedoStep(Editor& ed) {
  if (!ed.store.history.Redo()) {
    ed.ui.keyboard.ClickSound();
    return;
  }
  RedrawTextArea(ed);
}

void SwitchInsert(Editor& ed) {
  ed.state.overwrite = !ed.state.overwrite;
  DrawKeyLine(ed);
}

void FindNext(Editor& ed) {
  auto& st = ed.state;
  // Moves off the current line first, so that the search does not start again on the line of the
  // last hit.
  if (st.cursorLine < kMaxLines) ++st.cursorLine;
  Find(ed, false);
  CentreCursor(ed);
  RedrawTextArea(ed);
}

void SaveKey(Editor& ed) {
  SaveAll(ed);
  DrawKeyLine(ed);
}

void LoadKey(Editor& ed) {
  if (!UnsavedChangesWarning(ed)) return;
  LoadTextWithPrompt(ed);
  DrawKeyLine(ed);
  RedrawTextArea(ed);
}

void FormatParagraph(Editor& ed) {
  int first = 0, last = 0;
  // On a blank line no paragraph is found and nothing is formatted, but the block is still reset.
  if (ParagraphAtCursor(ed, first, last)) FormatBlock(ed, first, last, false);
  ed.state.ResetBlock();
  RedrawTextArea(ed);
}

void InsertDate(Editor& ed) {
  // The date has 8 characters; advancing by 9 leaves one column free before the next character
  // typed.
  InsertAtCursor(ed, DateText(ed.ui.screen.GetClock().Now()), 9);
}
void InsertTime(Editor& ed) {
  InsertAtCursor(ed, TimeOfDayText(ed.ui.screen.GetClock().Now()), 9);
}

void ControlCodes(Editor& ed) {
  ed.RunFeature(ed.controlCodeMenu);
  RedrawTextArea(ed);
}

void PreviewPages(Editor& ed) {
  ed.RunFeature(ed.previewPages);
}

void AddressModule(Editor& ed) {
  ed.RunFeature(ed.addressModule);
  DrawKeyLine(ed);
}

// The editor's keys: each non-typed key code runs its command, then the
// editor goes on, types a character after all, or is left. Another part of
// the program brings its key in as a row calling its command through the
// Editor's hooks (Alt-A, Alt-S).
struct KeyBinding {
  ui::KeyCode key;
  void (*command)(Editor&);  // may be empty
  After after = After::Nothing;
};

// Turns a letter into a function of its own, because a table row holds a plain function pointer
// and has no place for an argument.
template <char Letter>
void Quick(Editor& ed) {
  QuickPrefix(ed, Letter);
}

// Row order has no meaning, since rows are found by key. The lambdas capture nothing, so they
// convert to function pointers; they wrap functions that take a further parameter.
constexpr KeyBinding kEditorKeys[] = {
    {k::kLeft, MoveLeft},
    {k::kMouseLeft, MoveLeft},
    {k::kRight, MoveRight},
    {k::kMouseRight, MoveRight},
    {k::kUp, MoveUp},
    {k::kMouseUp, MoveUp},
    {k::kDown, MoveDown},
    {k::kMouseDown, MoveDown},
    {k::kCtrlLeft, WordLeft},
    {k::kCtrlRight, WordRight},
    {k::kHome, Quick<'S'>},
    {k::kEnd, Quick<'D'>},
    {k::kPgUp, PageUp},
    {k::Ctrl('R'), PageUp},
    {k::kPgDn, PageDown},
    {k::Ctrl('C'), PageDown},
    {k::kCtrlHome, Quick<'R'>},
    {k::kCtrlPgUp, Quick<'R'>},
    {k::kCtrlEnd, Quick<'C'>},
    {k::kCtrlPgDn, Quick<'C'>},
    {k::Ctrl('W'), ScrollUp},
    {k::Ctrl('Z'), ScrollDown},
    {k::kTab, Tab},
    {k::kEnter, NewLine},
    {k::kMouseLeftButton, NewLine},
    {k::kBackspace, Backspace},
    {k::kDel, DeleteChar},
    {k::Ctrl('T'), DeleteWord},
    {k::Ctrl('N'), InsertLine},
    {k::Ctrl('Y'), DeleteLine},
    {k::kIns, SwitchInsert},
    {k::Ctrl('U'), nullptr, After::Type},  // code 21 typed as a character
    {k::Ctrl('B'), ReformatCursorLine},
    {k::Ctrl('L'), FindNext},
    {k::Ctrl('K'), [](Editor& ed) { BlockPrefix(ed); }},
    {k::Ctrl('Q'), [](Editor& ed) { QuickPrefix(ed); }},
    {k::Ctrl('O'), [](Editor& ed) { FormatPrefix(ed); }},
    {k::F(1), ShowEditorHelp},
    {k::F(2), SaveKey},
    {k::F(3), LoadKey},
    {k::AltF(3), PickListLoad},
    {k::CtrlF(3), StartTextModule},
    {k::F(5), nullptr, After::Type},  // the fill character
    {k::CtrlF(5), PickFillCharacter},
    {k::AltF(9), ToggleTallScreen},
    {k::AltLetter('G'), [](Editor& ed) { ChangeWordCase(ed, true); }},
    {k::AltLetter('K'), [](Editor& ed) { ChangeWordCase(ed, false); }},
    {k::AltLetter('W'), MarkWord},
    {k::AltLetter('M'), MarkParagraph},
    {k::AltLetter('F'), FormatParagraph},
    {k::AltLetter('R'), FrameBlock},
    {k::AltLetter('D'), InsertDate},
    {k::AltLetter('Z'), InsertTime},
    {k::AltLetter('S'), ControlCodes},
    {k::AltLetter('A'), AddressModule},
    {k::AltLetter('V'), PreviewPages},
    {k::AltLetter('U'), UndoStep},
    {k::AltLetter('Y'), RedoStep},
    {k::kEsc, nullptr, After::Leave},
    {k::kF10, nullptr, After::Leave},
    {k::kMouseRightButton, nullptr, After::Leave},
    {k::AltLetter('X'), [](Editor& ed) { ed.quitRequested = true; }, After::Leave},
};

// Every key code to its row (-1: none), built when compiled; a key bound
// twice does not compile.
constexpr auto kKeyRow = [] {
  std::array<int16_t, 256> row{};
  row.fill(-1);
  for (std::size_t i = 0; i < std::size(kEditorKeys); ++i) {
    // A throw reached during constant evaluation is an error, which is what stops the build on a
    // duplicate.
    if (row[kEditorKeys[i].key] != -1) throw "key bound twice";
    row[kEditorKeys[i].key] = int16_t(i);
  }
  return row;
}();

// Does not type anything itself: on After::Type the caller has to pass the key through TypedBy to
// TypeCharacter. A key without a row does nothing.
After Dispatch(Editor& ed, ui::KeyCode key) {
  const int16_t at = kKeyRow[key];
  if (at < 0) return After::Nothing;
  const KeyBinding& binding = kEditorKeys[at];
  if (binding.command) binding.command(ed);
  return binding.after;
}

// The key a command types (F5 the fill character, Ctrl-U code 21).
char TypedBy(const Editor& ed, ui::KeyCode key) {
  // A paragraph mark as fill character would make TypeCharacter end the paragraph, so a blank is
  // typed instead.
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

// Makes the second key independent of Ctrl and Shift: code 2 and 'b' both give 'B'. Other codes
// pass unchanged and match no letter.
char PrefixLetter(ui::KeyCode key) {
  if (key >= 1 && key <= 26) return char('A' + key - 1);
  if (key >= 'a' && key <= 'z') return char(key - 32);
  return char(key);
}

// The second keys of ^Q and ^O.
struct LetterCommand {
  char letter;
  void (*command)(Editor&);
};

template <std::size_t N>
void RunLetterCommand(const LetterCommand (&table)[N], char letter, Editor& ed) {
  // A letter that is not in the table is ignored silently.
  for (const LetterCommand& c : table)
    if (c.letter == letter) return c.command(ed);
}

// ^Q B and ^Q K: to a corner of the block.
void GoToBlock(Editor& ed, bool begin) {
  auto& st = ed.state;
  if (!st.HasBlock()) {
    ed.Tell("Es ist kein Block markiert!"_cp);
    return;
  }
  st.cursorLine = begin ? st.blockBeginLine : st.blockEndLine;
  st.cursorColumn = begin ? st.blockBeginColumn : st.blockEndColumn;
  CentreCursor(ed);
}

void TextEnd(Editor& ed) {
  // The column stays as it is. RunEditor keeps lowering highest while the last line is blank, so
  // this tends towards the last line with text.
  ed.state.cursorLine = ed.store.highest;
  CentreCursor(ed);
}

void LineEnd(Editor& ed) {
  auto& st = ed.state;
  // One column behind the last character, ready to type on, but not beyond the line width.
  st.cursorColumn = std::min(kLineWidth, TrimmedLength(ed.store.Stored(st.cursorLine)) + 1);
}

void FindWithPrompt(Editor& ed) {
  Find(ed, true);
  CentreCursor(ed);
}

void RestoreLine(Editor& ed) {
  // The buffer holds the line as RunEditor copied it when the cursor came to it, so all changes
  // made since then are taken back at once.
  if (ed.restoreBuffer) ed.store.Put(ed.state.cursorLine, *ed.restoreBuffer);
}

void TextBegin(Editor& ed) {
  auto& st = ed.state;
  st.cursorLine = 1;
  st.cursorColumn = st.leftMargin;
  st.topLine = 1;
}

void LineStart(Editor& ed) {
  auto& st = ed.state;
  const std::string_view s = ed.store.Stored(st.cursorLine);
  st.cursorColumn = s.empty() ? st.leftMargin : int(s.find_first_not_of(' ')) + 1;
}

void DeleteToLineEnd(Editor& ed) {
  auto& st = ed.state;
  std::string s = ed.store.Get(st.cursorLine);
  ed.store.Put(st.cursorLine, s.substr(0, std::size_t(st.cursorColumn - 1)));
}

// Home, End, PageUp and others also reach these rows by letter through Quick or QuickPrefix.
// Changing a letter here would make those keys do nothing or something else, without a compile
// error.
constexpr LetterCommand kQuickCommands[] = {
    {'A', Replace},
    {'B', [](Editor& ed) { GoToBlock(ed, true); }},
    {'K', [](Editor& ed) { GoToBlock(ed, false); }},
    {'C', TextEnd},
    {'D', LineEnd},
    {'F', FindWithPrompt},
    {'L', RestoreLine},
    {'R', TextBegin},
    {'S', LineStart},
    {'Y', DeleteToLineEnd},
};

constexpr LetterCommand kFormatCommands[] = {
    {'C', CentreCursorLine}, {'M', JustifyCursorLine},   {'L', SetLeftMargin},
    {'R', SetRightMargin},   {'X', SwitchJustification},
};

}  // namespace

// Joins without adding a blank. What does not fit goes to rest, which is never longer than the
// second text.
Joined JoinTexts(std::string_view first, std::string_view second) {
  std::string joined = TrimRightBlanks(first) + TrimRightBlanks(second);
  if (int(joined.size()) <= kLineWidth) return {joined, ""};
  // Cut at the last blank that leaves the first text whole, else at 140.
  std::size_t cut = kLineWidth;
  std::size_t firstLength = TrimRightBlanks(first).size();
  // Index 140 is the first character that does not fit, so a blank there allows a full line. With
  // a first text of 130 characters and a blank at index 136, the line keeps 136 characters and the
  // rest starts at the next word. Stopping above firstLength keeps the first text whole.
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
  // The remainders keep each number to two digits, so 2024 becomes 24 and the text has a fixed
  // length of 8.
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", t.day % 100, t.month % 100, t.year % 100);
  return buf;
}

std::string TimeOfDayText(const platform::LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

// Returns 1-based columns, both inclusive: in "one two" column 6 gives 5 to 7. A blank under the
// cursor means no word. Behind the text the last word counts, and the range is stretched to the
// cursor.
bool WordAtCursor(const Editor& ed, int& first, int& last) {
  const std::string_view s = ed.store.Stored(ed.state.cursorLine);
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
    const std::string_view above = ed.store.Stored(first - 1);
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
  // Noted before the change, because overwriting may replace the mark itself.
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
    // The mark always moves behind the last character: with a mark in column 3, a character typed
    // in column 5 turns the old mark into a blank and gets the mark behind it.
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
  // Tests for equality, so only typing in the margin column itself wraps; a cursor already beyond
  // the margin types on.
  if (st.cursorColumn == st.rightMargin + 1) WrapWord(ed);
  if (st.cursorLine > st.topLine + ed.LastTextRow() - 3) ScrollDownOne(ed);
  DrawCursorLine(ed);
}

void RunEditorCommand(Editor& ed, ui::KeyCode key) {
  // Held until the function returns, so that a command and the character it types belong together.
  // Unlike RunEditor, nothing here clamps the cursor.
  auto command = ed.HistoryCommand();
  After after = Dispatch(ed, key);
  if (after == After::Type) TypeCharacter(ed, TypedBy(ed, key));
  if (after == After::Leave) ed.leaveEditor = true;
}

void BlockPrefix(Editor& ed, ui::KeyCode second) {
  // Zero means that the second key is still to be read; a caller that passes a letter gets no
  // prompt.
  ui::KeyCode key = second ? second : ReadPrefixKey(ed, "^K");
  char letter = PrefixLetter(key);
  if (letter == 'D')
    ed.leaveEditor = true;
  else if (letter >= 'A' && letter <= 'Z')
    BlockCommand(ed, letter);
  RedrawTextArea(ed);
}

void QuickPrefix(Editor& ed, ui::KeyCode second) {
  ui::KeyCode key = second ? second : ReadPrefixKey(ed, "^Q");
  RunLetterCommand(kQuickCommands, PrefixLetter(key), ed);
  // The redraw covers all the quick commands, so those that only move the cursor need not draw.
  RedrawTextArea(ed);
}

void FormatPrefix(Editor& ed, ui::KeyCode second) {
  ui::KeyCode key = second ? second : ReadPrefixKey(ed, "^O");
  // No redraw follows here, unlike after the other two prefixes, so a format command has to show
  // its own changes.
  RunLetterCommand(kFormatCommands, PrefixLetter(key), ed);
}

void RunEditor(Editor& ed) {
  auto& st = ed.state;
  auto& kb = ed.ui.keyboard;
  ed.leaveEditor = false;
  ed.store.history.EndCommand();  // what came before the editor was entered is done
  DrawKeyLine(ed);
  // The mouse moves the cursor in finer steps while the editor runs.
  ui::ScopeExit sensitivity([&kb, before = kb.mouseSensitivity] { kb.mouseSensitivity = before; });
  // Must come after the guard above, which stores the old value when it is created.
  kb.mouseSensitivity /= 5;
  // Pasted text goes in as a block, whatever the insert/overwrite mode.
  kb.pasteHook = [&ed](const std::string& text) { PasteText(ed, text); };
  // The hook refers to this editor, so it must not stay with the keyboard after the loop ends.
  ui::ScopeExit paste([&kb] { kb.pasteHook = nullptr; });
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
    if (!ed.textModule) {
      DrawStatusLine(ed);
      if (ed.store.highest > 1 && ed.store.IsBlank(ed.store.highest)) --ed.store.highest;
      PlaceCursor(ed);
      key = kb.GetKey();
      // Tells characters from command keys, whose codes can have the same numbers.
      typed = kb.LastKeyLiteral();
    } else {
      int c = ed.textModule->Next();
      // Code 26 is the end-of-file character of DOS texts; whatever follows it is not typed.
      if (c < 0 || c == 26) {
        ed.textModule.reset();
        // The module's characters were one step; a loaded text starts with none.
        if (ed.textModuleLoads) ed.store.history.Clear();
        ed.textModuleLoads = false;
        ed.store.history.EndCommand();
        continue;
      }
      // A paragraph mark in the file (a saved block, an export) comes before
      // the line end, which ends the paragraph as Enter; as a key it would be
      // the one that leaves the editor.
      if (char(c) == kParagraphMark) continue;
      key = ui::KeyCode(c);
      // Characters above 126 are thus entered as text instead of being looked up as keys, while
      // codes below 32 run their commands.
      typed = c >= 32;
    }
    // A key of the keyboard is a command of its own (or goes on typing a
    // word); the keys of a text module make one step together.
    const bool fromKeyboard = !ed.textModule;
    if (fromKeyboard) {
      if (typed || (key >= 32 && key <= 126))
        ed.store.history.Typing(char(key));
      else
        ed.store.history.Command();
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
    if (fromKeyboard) ed.store.history.EndCommand();
    // The line number alone is not enough: Ctrl-N puts another line under an unmoved cursor, and
    // the old copy would then overwrite the wrong line.
    if (st.cursorLine != ed.previousCursorLine || ed.store.lineOrder != ed.restoreLineOrder) {
      ed.restoreBuffer = ed.store.Get(st.cursorLine);
      ed.previousCursorLine = st.cursorLine;
      ed.restoreLineOrder = ed.store.lineOrder;
    }
  }
}

}  // namespace editor
