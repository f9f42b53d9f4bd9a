#include "ui/memo_editor.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/dos_names.h"
#include "platform/files.h"
#include "ui/choice_list.h"
#include "ui/input_box.h"
#include "ui/strings.h"
#include "ui/text_area.h"
#include "ui/ui.h"

namespace ui {

namespace {

constexpr int kLen = TextAreaState::kLineLength;
constexpr uint8_t kBlockAttribute = 15;
constexpr char kHorizontal = '\xC4', kVertical = '\xB3';
constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0', kBottomRight = '\xD9';
constexpr const char* kBlockFileMask = "FXXXXXXXXXXX";
constexpr int kMaxBlockFileName = 12;
constexpr KeyCode kHorizontalLine = 31;

constexpr KeyCode kMarkBegin = key::AltLetter('B'), kMarkEnd = key::AltLetter('E'),
                  kUnmark = key::AltLetter('H'), kCopy = key::AltLetter('K'),
                  kMove = key::AltLetter('V'), kBlank = key::AltLetter('Y'),
                  kFrame = key::AltLetter('U'), kSave = key::AltLetter('S'),
                  kLoad = key::AltLetter('L'), kCentre = key::AltLetter('C'),
                  kSqueeze = key::AltLetter('R'), kJustify = key::AltLetter('F'),
                  kDate = key::AltLetter('D'), kTime = key::AltLetter('T');

// The ^K menu: its entries and the key each one stands for (0: nothing).
struct MenuEntry {
  const char* text;
  KeyCode code;
};
const MenuEntry kBlockMenu[] = {
    {"Blockbeginn markieren     |B", kMarkBegin},
    {"Blockende markieren       |K", kMarkEnd},
    {"Blockmarkierung aufheben  |H", kUnmark},
    {"-", 0},
    {"Block kopieren            |C", kCopy},
    {"Block verschieben         |V", kMove},
    {"Block löschen             |Y", kBlank},
    {"Block umrahmen            |U", kFrame},
    {"-", 0},
    {"Block einladen            |R", kLoad},
    {"Block speichern           |W", kSave},
    {"-", 0},
    {"Keine Blockoperation     ESC", 0},
};

// The key window of F1: a left and a right part per row; an empty left part
// is the rule under the left column.
struct HelpRow {
  std::string left, right;
};
std::vector<HelpRow> HelpRows() {
  return {
      {"\x1A\x1B\x19\x18...: Cursor bewegen", "Strg-A..: ASCII Tabelle"},
      {"Bild \x18.: Cursor in 1. Zeile", "Strg-S..: Sonderzeichen"},
      {"Bild \x19.: Cursor in unterste Zeile", "Alt-D...: Datum einfügen"_cp},
      {"Tab....: Cursor auf nächste 10er Pos."_cp, "Alt-T...: Zeit einfügen"_cp},
      {"Einfg..: Einfüge-/Überschreibemodus umsch."_cp, "Alt-C...: Zeile zentrieren"},
      {"Entf...: Zeichen unter dem Cursor löschen"_cp, "Alt-F...: Zeile formatieren"},
      {"\x1B (BS).: Zeichen links vom Cursor löschen"_cp, "Alt-R...: Zeile reformatieren"},
      {"Ende...: Cursor an das Zeilenende", "Alt-B...: Blockbeginn markieren"},
      {"Pos 1..: Cursor an den Zeilenanfang", "Alt-E...: Blockende markieren"},
      {"Strg \x1B.: Ein Wort nach links", "Alt-H...: Block aufheben"},
      {"Strg \x1A.: Ein Wort nach rechts", "Alt-S...: Block speichern"},
      {"Strg-N.: Zeile einfügen"_cp, "Alt-L...: Block lesen/laden"},
      {"Strg-Y.: Zeile löschen"_cp, "Alt-U...: Block umrahmen"},
      {"Strg-T.: Wort löschen"_cp, "Alt-Y...: Block löschen"_cp},
      {"", "Alt-V...: Block verschieben"},
      {"ESC, F10: Editor verlassen", "Alt-K...: Block kopieren"},
  };
}

std::string DateText(const platform::LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", t.day % 100, t.month % 100, t.year % 100);
  return buf;
}

bool Blank(const std::string& s, int column) {
  return column < 1 || column > int(s.size()) || s[std::size_t(column - 1)] == ' ';
}

// The words of the first `width` columns, separated by single blanks.
std::string Squeezed(const std::string& line, int width, int& longWords) {
  std::string out;
  longWords = 0;
  int c = 1;
  while (c <= width) {
    while (c <= width && Blank(line, c)) ++c;
    const int start = c;
    while (c <= width && !Blank(line, c)) ++c;
    if (c == start) break;
    if (!out.empty()) out += ' ';
    out += line.substr(std::size_t(start - 1), std::size_t(c - start));
    if (c - start >= 2) ++longWords;
  }
  return out;
}

// One run of the block hook, for one key at the cursor's column and line.
class Memo {
 public:
  Memo(Ui& ui, int column, int line)
      : ui_(ui), ta_(ui.textArea), memo_(ui.memo), column_(column), line_(line) {
    for (auto& l : ta_.lines) l.resize(kLen, ' ');
  }
  void Handle(KeyCode code);

 private:
  std::string& Line(int l) { return ta_.lines[std::size_t(l)]; }
  int Height() const { return std::clamp(ta_.area.height, 1, TextAreaState::kLines); }
  int Width() const { return std::clamp(ta_.area.width, 1, kLen); }
  int LineWidth(int l) const {
    return ta_.scrollMode ? std::clamp(ta_.lineLimit[std::size_t(l)], 1, kLen) : Width();
  }
  void Set(int l, int c, char ch) {
    if (l >= 1 && l <= Height() && c >= 1 && c <= LineWidth(l)) Line(l)[std::size_t(c - 1)] = ch;
  }
  bool ClipboardEmpty() const { return memo_.clipboard[0].empty(); }

  void MarkBegin();
  void MarkEnd();
  void Unmark();
  void Copy();
  void Move();
  void InsertDate();
  void InsertTime();
  void HorizontalLine();
  void CopyToClipboard();
  void Paste();
  void BlankBlock();
  void FrameBlock();
  void BlockMenu();
  void SaveBlock();
  void LoadBlock();
  bool AskFileName(std::string_view prompt);
  void Tell(const std::vector<std::string>& lines);
  void Centre();
  void Squeeze();
  void Justify();
  void Insert(const std::string& text);
  void Help();

  Ui& ui_;
  TextAreaState& ta_;
  MemoState& memo_;
  int column_, line_;
};

void Memo::Handle(KeyCode code) {
  struct Command {
    KeyCode code;
    void (Memo::*action)();
  };
  static constexpr Command kCommands[] = {
      {block_code::kHelp, &Memo::Help},
      {key::Ctrl('K'), &Memo::BlockMenu},
      {kMarkBegin, &Memo::MarkBegin},
      {kMarkEnd, &Memo::MarkEnd},
      {kUnmark, &Memo::Unmark},
      {kCopy, &Memo::Copy},
      {kMove, &Memo::Move},
      {kBlank, &Memo::BlankBlock},
      {kFrame, &Memo::FrameBlock},
      {kSave, &Memo::SaveBlock},
      {kLoad, &Memo::LoadBlock},
      {kCentre, &Memo::Centre},
      {kSqueeze, &Memo::Squeeze},
      {kJustify, &Memo::Justify},
      {kDate, &Memo::InsertDate},
      {kTime, &Memo::InsertTime},
      {kHorizontalLine, &Memo::HorizontalLine},
  };
  for (const Command& c : kCommands)
    if (c.code == code) return (this->*c.action)();
}

void Memo::Unmark() {
  memo_.block = MemoBlock{};
}

void Memo::Copy() {
  if (ClipboardEmpty()) return;
  if (memo_.block.Exists()) CopyToClipboard();
  Paste();
}

void Memo::Move() {
  if (ClipboardEmpty() || !memo_.block.Exists()) return;
  CopyToClipboard();
  BlankBlock();
  Paste();
}

void Memo::InsertDate() {
  Insert(DateText(ui_.screen.GetClock().Now()));
}

void Memo::InsertTime() {
  Insert(ui_.keyboard.TimeText());
}

void Memo::HorizontalLine() {
  Line(line_) = AlignLeft(std::string(std::size_t(Width()), kHorizontal), kLen);
}

void Memo::MarkBegin() {
  MemoBlock& b = memo_.block;
  b.beginColumn = column_;
  b.beginLine = line_;
  b.endColumn = std::max(b.endColumn, column_);
  b.endLine = std::max(b.endLine, line_);
  CopyToClipboard();
}

void Memo::MarkEnd() {
  MemoBlock& b = memo_.block;
  b.endColumn = column_;
  b.endLine = line_;
  b.beginColumn = std::min(b.beginColumn, column_);
  b.beginLine = std::min(b.beginLine, line_);
  CopyToClipboard();
}

void Memo::CopyToClipboard() {
  for (auto& entry : memo_.clipboard) entry.clear();
  const MemoBlock& b = memo_.block;
  if (!b.Exists()) return;
  const int last =
      std::min({b.endLine, TextAreaState::kLines, b.beginLine + MemoState::kClipboardLines - 2});
  const int width = std::min(b.endColumn, kLen) - b.beginColumn + 1;
  for (int l = b.beginLine; l <= last; ++l)
    memo_.clipboard[std::size_t(l - b.beginLine)] =
        Line(l).substr(std::size_t(b.beginColumn - 1), std::size_t(width));
}

// Overwrites from the cursor on, as far as the area's lines and each line's
// width reach; outside scroll mode the pasted rectangle becomes the block.
void Memo::Paste() {
  int count = 0;
  for (const std::string& entry : memo_.clipboard) {
    if (entry.empty()) break;
    for (std::size_t j = 0; j < entry.size(); ++j) Set(line_ + count, column_ + int(j), entry[j]);
    ++count;
  }
  if (ta_.scrollMode || count == 0) return;
  memo_.block = MemoBlock{column_, std::min(column_ + int(memo_.clipboard[0].size()) - 1, Width()),
                          line_, std::min(line_ + count - 1, Height())};
}

void Memo::BlankBlock() {
  const MemoBlock& b = memo_.block;
  if (!b.Exists()) return;
  for (int l = b.beginLine; l <= b.endLine; ++l)
    for (int c = b.beginColumn; c <= b.endColumn; ++c) Set(l, c, ' ');
}

// Box-drawing characters on the block's border. A block of one line gets the
// bottom corners, one of one column the right-hand ones.
void Memo::FrameBlock() {
  const MemoBlock& b = memo_.block;
  if (!b.Exists()) return;
  for (int l = b.beginLine + 1; l < b.endLine; ++l) {
    Set(l, b.beginColumn, kVertical);
    Set(l, b.endColumn, kVertical);
  }
  for (int l : {b.beginLine, b.endLine}) {
    const bool top = l != b.endLine;
    for (int c = b.beginColumn; c <= b.endColumn; ++c) Set(l, c, kHorizontal);
    Set(l, b.beginColumn, top ? kTopLeft : kBottomLeft);
    Set(l, b.endColumn, top ? kTopRight : kBottomRight);
  }
}

void Memo::BlockMenu() {
  std::vector<std::string> items;
  for (const MenuEntry& e : kBlockMenu) items.push_back(platform::Utf8ToCp437(e.text));
  const int chosen = ChooseFromList(ui_, items);
  if (chosen >= 1 && kBlockMenu[chosen - 1].code != 0) Handle(kBlockMenu[chosen - 1].code);
}

void Memo::Tell(const std::vector<std::string>& lines) {
  MessageBox& box = ui_.dialogs.messageBox;
  for (int i = 0; i < int(lines.size()); ++i) box.SetLine(i, lines[std::size_t(i)]);
  box.Tell();
}

// The block file's name in an input box of its own: the memo may run inside
// the shared input box's field.
bool Memo::AskFileName(std::string_view prompt) {
  const Colours& c = ui_.colours;
  InputBox box(ui_);
  box.Init(c.dialogFg, c.dialogBg, 7, 1, 1, true, c.shadows, kBlockFileMask);
  std::string name = memo_.blockFileName;
  box.Ask(prompt, kBlockFileMask, name, kMaxBlockFileName);
  if (ui_.lastExit == LastExit::Cancelled) return false;
  memo_.blockFileName = name;
  return true;
}

void Memo::SaveBlock() {
  const MemoBlock& b = memo_.block;
  if (!b.Exists()) return Tell({"Es ist kein Block markiert!"});
  if (!AskFileName("Block speichern unter...")) return;
  std::string bytes;
  for (int l = b.beginLine; l <= b.endLine; ++l)
    bytes += Line(l).substr(std::size_t(b.beginColumn - 1),
                            std::size_t(b.endColumn - b.beginColumn + 1)) +
             "\r\n";

  // A new file is named as the program names new files; an existing one
  // keeps its name and must stay as it was unless the whole block reached
  // the disk.
  std::string name = memo_.blockFileName;
  if (!platform::PathExists(name))
    name = platform::DirectoryPart(name) + UpperCaseGerman(platform::FileNamePart(name));
  platform::Files& files = *ui_.files;
  const std::string native = platform::NativePath(name);
  platform::FileInfo info;
  const bool existed = files.Stat(native, info) == 0;
  int error = 0;
  if (name.empty() || (existed && !info.Regular()))
    error = EISDIR;
  else if (existed && ((info.mode & 0222) == 0 || files.Access(native, W_OK) != 0))
    error = EACCES;  // a write-protected file stays so, also for the superuser
  else
    error = platform::ReplaceFile(files, native, bytes);
  if (error == 0) return;
  std::vector<std::string> lines = {"Block nicht gespeichert!"};
  if (error == ENOSPC || error == EDQUOT || error == EFBIG)
    lines.push_back("Die Platte ist voll.");
  else if (error == EACCES || error == EPERM || error == EROFS)
    lines.push_back("Die Datei darf nicht geschrieben werden.");
  if (existed && info.Regular()) lines.push_back("Die bisherige Datei ist unverändert."_cp);
  Tell(lines);
}

void Memo::LoadBlock() {
  if (!AskFileName("Block laden...")) return;
  const std::string native = platform::NativePath(memo_.blockFileName);
  platform::FileInfo info;
  if (ui_.files->Stat(native, info) != 0) return Tell({"Block nicht gefunden"});
  // Never waits on a pipe or a device of that name.
  platform::File file;
  if (ui_.files->Open(native, platform::OpenOptions::ForReading(), file) != 0)
    return Tell({"Block kann nicht gelesen werden!"});
  // Line i of the file overwrites the area from the cursor on; what lies
  // below the area or right of a line's width is dropped.
  platform::FileReader reader(std::move(file));
  int l = line_, c = column_;
  for (int ch = reader.Next(); ch >= 0 && l <= Height(); ch = reader.Next()) {
    if (ch == '\r' && reader.Peek() == '\n') continue;
    if (ch == '\r' || ch == '\n') {
      ++l;
      c = column_;
    } else {
      Set(l, c++, char(ch));
    }
  }
  if (reader.Error() != 0) Tell({"Block kann nicht gelesen werden!"});
}

// The text between the first and the last non-blank character, with the
// spare columns of the line's width shared out (the odd one on the right).
void Memo::Centre() {
  const std::string& s = Line(line_);
  const int width = LineWidth(line_);
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos || int(first) >= width) return;
  std::string t = TrimRight(s.substr(first));
  while (int(t.size()) < width) {
    t += ' ';
    if (int(t.size()) < width) t.insert(0, 1, ' ');
  }
  Line(line_) = AlignLeft(t, kLen);
}

// The words of the line's width from column 1 on, single blanks between;
// what lies right of the width stays where it is.
void Memo::Squeeze() {
  const int width = LineWidth(line_);
  int longWords = 0;
  Line(line_).replace(0, std::size_t(width),
                      AlignLeft(Squeezed(Line(line_), width, longWords), width));
}

// Squeezed, then widened gap by gap from the right until the text ends in
// the column before the line's width; only lines of three words or more of
// two characters or more, whose last column is free.
void Memo::Justify() {
  const int width = LineWidth(line_);
  int longWords = 0;
  std::string s = AlignLeft(Squeezed(Line(line_), width, longWords), width);
  if (longWords >= 3 && Blank(s, width)) {
    for (int pass = 1; pass < width && Blank(s, width - 1); ++pass) {
      bool textRight = false;
      for (int c = width; c > 1 && Blank(s, width - 1); --c) {
        if (!Blank(s, c)) {
          textRight = true;
        } else if (textRight && !Blank(s, c - 1)) {
          s.insert(std::size_t(c - 1), 1, ' ');
          s.resize(std::size_t(width));
        }
      }
    }
  }
  Line(line_).replace(0, std::size_t(width), s);
}

void Memo::Insert(const std::string& text) {
  std::string& s = Line(line_);
  s.insert(std::size_t(column_ - 1), text);
  s.resize(kLen);
}

void Memo::Help() {
  Screen& s = ui_.screen;
  const Colours& c = ui_.colours;
  const int f = c.helpFg, b = c.helpBg;
  s.OpenWindow(2, 3, 79, 22, f, b, 1, "", true, c.shadows);
  s.WriteAt(32, 4, f, b, "- Editorbefehle -");
  constexpr int kDivider = 46;
  std::string rule = "\xC3" + std::string(76, kHorizontal) + "\xB4";
  rule[kDivider - 2] = '\xC2';
  s.WriteAt(2, 5, f, b, rule);
  int row = 6;
  for (const HelpRow& r : HelpRows()) {
    if (r.left.empty())
      s.WriteAt(2, row, f, b, "\xC3" + std::string(kDivider - 3, kHorizontal) + "\xB4");
    else
      s.WriteAt(4, row, f, b, AlignLeft(r.left, kDivider - 4) + kVertical);
    s.WriteAt(kDivider + 1, row, f, b, r.right);
    ++row;
  }
  s.WriteAt(kDivider, 22, f, b, "\xC1");
  ui_.keyboard.WaitForKeyOrClick();
  s.CloseWindow();
}

void Redraw(Ui& ui) {
  TextAreaState& ta = ui.textArea;
  Screen& screen = ui.screen;
  const int w = std::clamp(ta.area.width, 1, kLen);
  const int n = std::clamp(ta.area.height, 1, TextAreaState::kLines);
  const int offset = std::clamp(ta.scrollOffset, 1, kLen);
  const MemoBlock& b = ui.memo.block;
  const Rect& window = screen.TextWindow();
  const uint8_t areaAttr = MakeAttribute(ta.area.foreground, ta.area.background);
  const uint8_t outsideAttr = MakeAttribute(ta.area.foreground, screen.WindowBackground());
  for (int i = 1; i <= n; ++i) {
    std::string& line = ta.lines[std::size_t(i)];
    line.resize(kLen, ' ');
    screen.WriteAttrAt(window.left + ta.area.left - 1, window.top + ta.area.top + i - 2, areaAttr,
                       AlignLeft(line.substr(std::size_t(offset - 1), std::size_t(w)), w));
    // Visible column v shows line position offset + v - 1.
    auto mark = [&](int firstPosition, int lastPosition, uint8_t attr) {
      const int from = std::max(firstPosition - offset + 1, 1);
      const int to = std::min(lastPosition - offset + 1, w);
      if (from <= to)
        screen.SetAttributes(window.left + ta.area.left + from - 2,
                             window.top + ta.area.top + i - 2, attr, to - from + 1);
    };
    if (ta.scrollMode)
      mark(std::clamp(ta.lineLimit[std::size_t(i)], 1, kLen) + 1, kLen, outsideAttr);
    if (b.Exists() && i >= b.beginLine && i <= b.endLine)
      mark(b.beginColumn, b.endColumn, kBlockAttribute);
  }
}

}  // namespace

void InstallMemoEditor(Ui& ui) {
  for (auto& entry : ui.memo.clipboard) entry.clear();
  TextAreaState& ta = ui.textArea;
  ta.blockHookActive = true;
  ta.blockHook = [&ui](KeyCode code, int column, int line) {
    // The memo's dialogs must not end or move the edit that called it, which
    // may be the field of an input box: what they change of the edit's state
    // is the edit's again afterwards.
    const LastExit lastExit = ui.lastExit;
    const Rect window = ui.screen.TextWindow();
    const CursorState cursor = ui.screen.GetCursor();
    const FieldState fields = ui.fields;
    TextAreaState& area = ui.textArea;
    const bool closeSymbol = area.closeSymbolShown, mouseLeaves = area.mouseLeavesField;
    Memo(ui, column, line).Handle(code);
    ui.lastExit = lastExit;
    ui.screen.SetTextWindow(window.left, window.top, window.right, window.bottom);
    ui.screen.SetCursorPosition(cursor.column, cursor.row);
    ui.screen.SetCursorShape(cursor.lines);
    ui.fields = fields;
    area.closeSymbolShown = closeSymbol;
    area.mouseLeavesField = mouseLeaves;
    if (!area.editing) ui.memo.block = MemoBlock{};
    area.blockMarked = ui.memo.block.Exists();
  };
  ta.redrawHook = [&ui] { Redraw(ui); };
}

}  // namespace ui
