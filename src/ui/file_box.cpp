/*
 * Lets the user pick a file from a window that lists the current directory. SelectFile checks the
 * memory budget and runs a FileBox; each outer pass of Run reads the directory, opens the window
 * and then draws and handles keys until an outcome ends the pass. Entering a directory or drive
 * really changes the current directory of the program, and it stays changed when the box closes,
 * even after a cancel. The returned name is therefore relative to that directory, and
 * RestoreStartDirectory is the way back. Layout and drive permission live in ui.fileBox.
 */
#include "ui/file_box.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/memory_budget.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace ui {

namespace {

// The numbers depend on each other: rows is bottom - top - 1, and columns times kCellWidth must
// fit between the side frames. The wide box uses 4 * 14 = 56 of 57 places, the narrow one 14 of
// 14.
struct Layout {
  int left, top, right, bottom, columns, rows;
};
constexpr Layout kWide{10, 8, 68, 18, 4, 9};
constexpr Layout kNarrow{30, 3, 45, 23, 1, 19};
constexpr int kCellWidth = 14;
constexpr std::size_t kMaxPrefix = 12;
constexpr std::size_t kMaxMask = 14;
// The current entry: white on black, as the menus show it.
constexpr int kSelectedFg = 15, kSelectedBg = 0;

struct Entry {
  std::string name;  // as on disk
  bool directory = false;
  std::string cell;  // the 14 characters of the list: marker, name
};

// Compares without regard to case. A star tries each possible rest of the name, the empty one
// included, so it also matches nothing; the whole name has to be used up for a match.
bool Glob(std::string_view p, std::string_view s) {
  while (!p.empty()) {
    if (p[0] == '*') {
      for (std::size_t i = 0; i <= s.size(); ++i)
        if (Glob(p.substr(1), s.substr(i))) return true;
      return false;
    }
    if (p[0] == '?') {
      // A question mark also matches the end of the name, as on DOS.
      p.remove_prefix(1);
      if (!s.empty()) s.remove_prefix(1);
      continue;
    }
    if (s.empty() || UpperCaseGermanChar(p[0]) != UpperCaseGermanChar(s[0])) return false;
    p.remove_prefix(1);
    s.remove_prefix(1);
  }
  return s.empty();
}

// Splits at the last point and drops it: "a.tar.gz" gives "a.tar" and "gz". Without a point the
// extension is empty.
std::pair<std::string_view, std::string_view> SplitExtension(std::string_view s) {
  auto dot = s.rfind('.');
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

// A name as wide as the list allows: longer ones keep their start and, when
// they have a short one, their extension, with "~" where they were cut.
std::string Shortened(const std::string& name, std::size_t width) {
  if (name.size() <= width) return name;
  auto dot = name.rfind('.');
  // The four characters include the point, so extensions of up to three letters survive, and a
  // leading point does not start one. For width 12 "longfilename.txt" becomes "longfil~.txt": 7 +
  // 1 + 4. The width has to be at least 5, or the subtraction would wrap.
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= 4) {
    const std::string ext = name.substr(dot);
    return name.substr(0, width - 1 - ext.size()) + "~" + ext;
  }
  return name.substr(0, width - 1) + "~";
}

std::string LastComponent(const std::string& dir) {
  auto slash = dir.rfind('/');
  return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

// One run of the box. current_ counts entries from 1 and is 0 for an empty list; top_ is the first
// visible row of the list, also from 1. HandleKey may leave both out of range, because KeepOnPage
// puts them right before each Draw.
class FileBox {
 public:
  FileBox(Ui& ui, std::string_view mask) : ui_(ui), state_(ui.fileBox), mask_(mask) {}
  std::optional<std::string> Run();

 private:
  // None keeps the window and waits for the next key. Directory and Relayout close it and start a
  // new pass of Run; File and Cancel end the box.
  enum class Outcome { None, File, Directory, Relayout, Cancel };

  const Layout& L() const { return state_.wideLayout ? kWide : kNarrow; }
  int Count() const { return int(entries_.size()); }
  int PageSize() const { return L().rows * L().columns; }
  bool ReadDirectory();
  void OpenBox();
  void Draw();
  void KeepOnPage();
  Outcome HandleKey(KeyCode k, bool literal);
  Outcome Choose();
  Outcome ChangeDrive(KeyCode k);
  bool QuickSearch(char ch);
  void Help();
  void Unreadable() {
    ui_.keyboard.ClickSound();
    ui_.dialogs.messageBox.Tell("Das Verzeichnis kann nicht gelesen werden!");
  }

  Ui& ui_;
  FileBoxState& state_;
  std::string mask_;
  std::vector<Entry> entries_;
  int current_ = 0;
  int top_ = 1;
  std::string prefix_;
  std::string chosen_;
};

// Fills entries_ with directories first and then the files that fit the mask. It returns false if
// the listing failed, but entries_ is usable even then.
bool FileBox::ReadDirectory() {
  entries_.clear();
  std::vector<platform::DirectoryEntry> found;
  const bool readable = state_.listDirectory("", found);
  const bool root = platform::CurrentDirectory() == "/";
  if (!readable) {
    // Still offer the way out of a directory that cannot be listed.
    found = {{".", true}};
    if (!root) found.push_back({"..", true});
  }
  std::vector<Entry> dirs, files;
  for (const auto& f : found) {
    if (f.directory) {
      if (f.name == "." || f.name == "..") {
        if (root) continue;  // the root has no parent, as on DOS
      } else if (f.name.starts_with('.')) {
        continue;  // hidden directories are not listed
      }
      dirs.push_back({f.name, true, {}});
    } else if (MatchesMask(platform::ShownName(f.name), mask_)) {
      files.push_back({f.name, false, {}});
    }
  }
  auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
  std::sort(dirs.begin(), dirs.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  for (auto* group : {&dirs, &files})
    for (Entry& e : *group) {
      // The break leaves only the inner loop, but the count stays at the limit, so the next group
      // stops at once too. Directories thus get their places before files, and within a group the
      // names latest in the order are dropped.
      if (Count() >= FileBoxState::kMaxEntries) break;
      // The marker byte sorts directories first and shows as a blank.
      // A name shows a stand-in for each character CP437 lacks; the entry
      // keeps the name itself.
      const std::string shown = platform::ShownName(e.name);
      // Both forms are 14 characters long. Draw shows only 12 characters behind the marker for the
      // current entry, which is why a directory gets 11 for its name, next to the backslash, and a
      // file 12.
      e.cell = e.directory ? std::string(1, '\0') + "\\" + AlignLeft(Shortened(shown, 11), 12)
                           : " " + AlignLeft(Shortened(shown, 12), 13);
      entries_.push_back(std::move(e));
    }
  return readable;
}

void FileBox::OpenBox() {
  const Layout& l = L();
  // The title is four frame characters and the path, and together they must fit between the
  // corners: 4 + 53 in the wide box, 4 + 10 in the narrow one.
  const std::size_t limit = std::size_t(l.right - l.left - 5);
  std::string dir = platform::ShownName(platform::CurrentDirectory());
  if (dir.size() > limit) dir = "/../" + LastComponent(dir);
  // If even the last component is too long, its end is kept behind two points: 2 + 8 = 10
  // characters in the narrow box, which is exactly the limit.
  if (dir.size() > limit) {
    const std::string last = LastComponent(platform::ShownName(platform::CurrentDirectory()));
    const std::size_t keep = std::size_t(l.right - l.left - 7);
    dir = ".." + (last.size() > keep ? last.substr(last.size() - keep) : last);
  }
  const Colours& c = ui_.colours;
  ui_.screen.OpenWindow(l.left, l.top, l.right, l.bottom, c.dialogFg, c.dialogBg, 1,
                        "\xB4\xFE\xC3\xC4" + dir, true, c.shadows);
  ui_.screen.CursorOff();
}

// Brings the selection into the list and scrolls just far enough to show it. In the wide box entry
// 41 is in row 11; with top_ at 1 the last visible row is 9, so top_ becomes 11 - 9 + 1 = 3.
void FileBox::KeepOnPage() {
  const Layout& l = L();
  if (Count() == 0) {
    current_ = 0;
    top_ = 1;
    return;
  }
  current_ = std::clamp(current_, 1, Count());
  const int row = (current_ - 1) / l.columns + 1;
  top_ = std::max(top_, 1);
  if (row < top_) top_ = row;
  if (row > top_ + l.rows - 1) top_ = row - l.rows + 1;
}

void FileBox::Draw() {
  const Layout& l = L();
  const Colours& c = ui_.colours;
  Screen& s = ui_.screen;
  for (int r = 0; r < l.rows; ++r)
    for (int col = 0; col < l.columns; ++col) {
      // Entries run along the rows, so the one below is a whole row's count further on. Places
      // behind the last entry are written as blanks, or a scrolled page would keep its old names
      // there.
      const int i = (top_ - 1 + r) * l.columns + col + 1;
      const int x = l.left + 1 + kCellWidth * col;
      const int y = l.top + 1 + r;
      if (i > Count()) {
        s.WriteAt(x, y, c.dialogFg, c.dialogBg, std::string(kCellWidth, ' '));
      } else if (i == current_) {
        s.WriteAt(x, y, kSelectedFg, kSelectedBg,
                  "\x10" + entries_[std::size_t(i - 1)].cell.substr(1, 12) + "\x11");
      } else {
        s.WriteAt(x, y, c.dialogFg, c.dialogBg, " " + entries_[std::size_t(i - 1)].cell.substr(1));
      }
    }
  // The search field sits in the lower frame and fills the 14 columns before the right corner.
  s.WriteAt(l.right - 14, l.bottom, c.dialogFg, c.dialogBg,
            "[" + AlignLeft(prefix_ + "_", int(kMaxPrefix)) + "]");
}

// Adds a character and moves to the first entry that begins with the prefix. A character that
// leads nowhere is taken off again with a click, so the prefix on screen always had a match when
// it was typed.
bool FileBox::QuickSearch(char ch) {
  if (prefix_.size() >= kMaxPrefix) {
    ui_.keyboard.ClickSound();
    return false;
  }
  prefix_ += ch;
  const std::string wanted = UpperCaseGerman(prefix_);
  for (int i = 1; i <= Count(); ++i) {
    const Entry& e = entries_[std::size_t(i - 1)];
    const std::string shown = platform::ShownName(e.name);
    // Directories are compared with their backslash, so a prefix that starts with a letter finds
    // files only.
    const std::string text = e.directory ? "\\" + shown : shown;
    if (UpperCaseGerman(text).starts_with(wanted)) {
      current_ = i;
      return true;
    }
  }
  prefix_.pop_back();
  ui_.keyboard.ClickSound();
  return false;
}

// Enter on an empty list counts as a cancel. The entry "." leads to the root, not to the directory
// it names on disk.
FileBox::Outcome FileBox::Choose() {
  if (Count() == 0 || current_ < 1) return Outcome::Cancel;
  const Entry& e = entries_[std::size_t(current_ - 1)];
  if (!e.directory) {
    chosen_ = e.name;
    return Outcome::File;
  }
  const std::string before = platform::CurrentDirectory();
  const std::string target = e.name == "." ? std::string("/") : e.name;
  if (!platform::ChangeDirectory(target)) {
    Unreadable();
    return Outcome::None;
  }
  std::vector<platform::DirectoryEntry> probe;
  // A directory may let itself be entered but not listed, so it is read once as a trial; on
  // failure the box goes back and the list on screen still fits the current directory.
  if (!state_.listDirectory("", probe)) {
    platform::ChangeDirectory(before);
    Unreadable();
    return Outcome::None;
  }
  return Outcome::Directory;
}

// The key codes count from Ctrl+A as 1, so 3 gives drive C. The tests run in order: the place must
// be known, then entered, then listed. After a failure at any step the former directory is set
// again.
FileBox::Outcome FileBox::ChangeDrive(KeyCode k) {
  const char letter = char('A' + k - 1);
  const std::string before = platform::CurrentDirectory();
  std::vector<platform::DirectoryEntry> probe;
  if (auto place = platform::DrivePlace(letter);
      place && platform::ChangeDirectory(*place) && state_.listDirectory("", probe))
    return Outcome::Directory;
  platform::ChangeDirectory(before);
  ui_.keyboard.ClickSound();
  ui_.dialogs.messageBox.Tell("Das ausgewählte Laufwerk "_cp + letter + ": ist nicht bereit!");
  return Outcome::None;
}

void FileBox::Help() {
  MessageBox help(ui_);
  const Colours& c = ui_.colours;
  help.Init(c.helpFg, c.helpBg, 1, 1, true, c.shadows);
  const std::string rule(40, '\xC4');
  std::vector<std::string> lines = {
      "Hilfe zur Dateiauswahlbox",
      rule,
      "↑↓→←...: Auswahlmarkierung bewegen      "_cp,
      "Bild↑..: Eine Seite nach oben blättern  "_cp,
      "Bild↓..: Eine Seite nach unten blättern "_cp,
      "Pos1...: An den Anfang springen         ",
      "Ende...: An das Ende springen           ",
      "Enter..: Markierten Dateinamen auswählen"_cp,
      "ESC....: Anzeige der Auswahlbox beenden ",
      rule,
  };
  // This optional line comes behind the second rule on purpose of position: the rows used below
  // for joining the rules to the frame count from the top and would be wrong if a line were put in
  // earlier.
  if (state_.allowDriveChange) lines.push_back("Strg+Lw: Anderes Quelllaufwerk auswählen"_cp);
  lines.push_back("A-Z,0-9: Schnellsuche                   ");
  lines.push_back("TAB....: Anzeigeformat umschalten       ");
  for (std::size_t i = 0; i < lines.size(); ++i) help.SetLine(int(i), lines[i]);
  help.Show();
  // The rules meet the frame.
  for (int row : {help.top + 2, help.top + 10}) {
    ui_.screen.WriteCharsAt(help.left, row, "\xC3\xC4");
    ui_.screen.WriteCharsAt(help.right - 1, row, "\xC4\xB4");
  }
  help.WaitForOk();
  help.Hide();
}

// Literal characters feed the quick search, and any that cannot be part of it clears the prefix.
// Other keys move the selection without checking the ends of the list, which is left to
// KeepOnPage, or give the outcome that closes the window.
FileBox::Outcome FileBox::HandleKey(KeyCode k, bool literal) {
  const Layout& l = L();
  if (literal) {
    char ch = char(k);
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    const bool searchable =
        ch == '.' || ch == '_' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
        std::string_view("\x81\x84\x8E\x94\x99\x9A").find(ch) != std::string_view::npos;
    if (searchable)
      QuickSearch(ch);
    else
      prefix_.clear();
    return Outcome::None;
  }
  switch (k) {
    case key::kDown:
    case key::kMouseDown:
      current_ += l.columns;
      break;
    case key::kUp:
    case key::kMouseUp:
      current_ -= l.columns;
      break;
    case key::kRight:
      ++current_;
      break;
    case key::kLeft:
      --current_;
      break;
    case key::kMouseRight:
      // Unlike the arrow keys, the mouse stays within its row. In the narrow box each row has one
      // entry, so sideways movement does nothing there.
      if (current_ % l.columns != 0 && current_ < Count()) ++current_;
      break;
    case key::kMouseLeft:
      if ((current_ - 1) % l.columns != 0) --current_;
      break;
    case key::kPgDn:
      current_ += PageSize();
      // With 100 entries in the wide box a page is 36. From entry 10 the selection goes to 46;
      // from 30 it would reach 66, which is more than 100 - 36, so it goes straight to the last
      // entry.
      if (current_ > Count() - PageSize()) return HandleKey(key::kEnd, false);
      top_ = (current_ + 1) / l.columns;
      break;
    case key::kPgUp:
      current_ -= PageSize();
      if (current_ <= 1) return HandleKey(key::kHome, false);
      top_ = (current_ + 1) / l.columns;
      break;
    case key::kHome:
      current_ = 1;
      top_ = 1;
      break;
    case key::kEnd:
      current_ = Count();
      // 100 entries in four columns give 25 - 9 + 1 = 17 as the top row. With 101 the division
      // rounds down to the same 17, and KeepOnPage scrolls one row further to show the last entry.
      if (Count() > PageSize()) top_ = Count() / l.columns - l.rows + 1;
      break;
    case key::kF1:
      Help();
      break;
    case key::kTab:
      return Outcome::Relayout;
    case key::kEnter:
    case key::kMouseLeftButton:
      return Choose();
    case key::kEsc:
    case key::kMouseRightButton:
      return Outcome::Cancel;
    default:
      // Ctrl with a letter picks a drive only when this is permitted; otherwise such a key just
      // clears the prefix.
      if (k >= 1 && k <= 25 && state_.allowDriveChange) return ChangeDrive(k);
      prefix_.clear();
      break;
  }
  return Outcome::None;
}

std::optional<std::string> FileBox::Run() {
  for (;;) {
    // A failed listing is reported before the window opens, and the box then still appears with
    // what ReadDirectory could offer.
    if (!ReadDirectory()) Unreadable();
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return std::pair(a.cell[0], a.name) < std::pair(b.cell[0], b.name);
    });
    OpenBox();
    current_ = Count() > 0 ? 1 : 0;
    top_ = 1;
    prefix_.clear();
    Outcome outcome = Outcome::None;
    while (outcome == Outcome::None) {
      KeepOnPage();
      Draw();
      const KeyCode k = ui_.keyboard.GetKey();
      outcome = HandleKey(k, ui_.keyboard.LastKeyLiteral());
    }
    // Each pass opens one window and closes it here before the outcome is looked at, so a new pass
    // can open one of another size.
    ui_.screen.CloseWindow();
    switch (outcome) {
      case Outcome::File:
        return chosen_;
      case Outcome::Cancel:
        return std::nullopt;
      case Outcome::Relayout:
        // The choice is kept in ui.fileBox, so the next file box opens in the same layout.
        state_.wideLayout = !state_.wideLayout;
        break;
      default:
        break;
    }
  }
}

}  // namespace

// The start directory is taken when this object is created, so that has to happen before anything
// changes the current directory.
FileBoxState::FileBoxState() : startDirectory(platform::CurrentDirectory()) {}

// Base and extension are matched apart, so "*.*" also takes "README", whose extension is empty,
// while "*" takes only names without an extension.
bool MatchesMask(std::string_view name, std::string_view mask) {
  auto [maskBase, maskExt] = SplitExtension(mask);
  auto [base, ext] = SplitExtension(name);
  return Glob(maskBase, base) && Glob(maskExt, ext);
}

// Too little memory gives the same empty result as a cancel, after a message. The charge object
// lives until the function returns and so covers the whole time the box is open.
std::optional<std::string> SelectFile(Ui& ui, std::string_view mask) {
  platform::MemoryBudget& budget = ui.screen.Budget();
  if (budget.LargestFreeBlock() < FileBoxState::kNeededFree) {
    ui.dialogs.messageBox.Tell("Nicht genug freier Speicher!");
    return std::nullopt;
  }
  platform::BudgetCharge list(budget, FileBoxState::kListBytes);
  return FileBox(ui, mask.substr(0, std::min(mask.size(), kMaxMask))).Run();
}

std::optional<std::string> SelectAnyFile(Ui& ui) {
  return SelectFile(ui, "*.*");
}

void RestoreStartDirectory(Ui& ui) {
  platform::ChangeDirectory(ui.fileBox.startDirectory);
}

std::string FileBoxHint() {
  return "↕↔ bewegt Balken, ◄┘ anwählen, Ctrl+Lw wechseln, [ESC] abbrechen"_cp;
}

}  // namespace ui
