/*
 * Runs the file selection box on real scratch directories or on a replaced directory lister, and
 * checks the chosen name, the list on the screen and the current directory. The box works in the
 * process's current directory and changes it when a directory is entered, so successive calls
 * within a test continue where the last one stopped. Keys are queued before each call; a script
 * that ends early leaves the box on the screen to be read. Unreadable or vanished directories,
 * drive letters, the entry limit and the memory budget are covered, followed by the hint line and
 * the matching of names against masks.
 */
#include "ui/file_box.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "support/headless.h"
#include "support/temp_directory.h"
#include "ui/keys.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;
namespace key = ui::key;
// What Select shows for a cancelled box.
const std::string kCancelled = "<abgebrochen>";

// Takes a string and not a char because a frame character such as "─" is several bytes long in
// UTF-8.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The order of the members matters: the interface is built first and remembers the directory it
// started in, then that directory is saved, and only then does the scratch directory become
// current. Moving scratch_ up would make saved_ hold the wrong path.
class FileBox : public ::testing::Test {
 protected:
  void Touch(const fs::path& p) { std::ofstream(root_ / p) << "x"; }
  void Mkdir(const fs::path& p) { fs::create_directories(root_ / p); }
  void Keys(std::initializer_list<ui::KeyCode> keys) {
    for (ui::KeyCode k : keys) h.terminal.PushKey(k);
  }
  void Type(const std::string& text) { h.terminal.PushText(text); }
  // Runs the box; the script's end shows as "<open>".
  std::string Select(const std::string& mask) {
    // An empty result means cancelled and running out of keys means still open. Both become text
    // that no test uses as a file name, so one comparison covers the three outcomes.
    try {
      return ui::SelectFile(h.ui, mask).value_or(kCancelled);
    } catch (const platform::InputExhausted&) {
      return "<open>";
    }
  }
  // The names shown in the wide layout, row by row; the current one in [].
  std::vector<std::string> Shown() {
    // Reads 9 rows of 4 cells, each 14 columns wide, starting at column 11 and row 9. The current
    // entry is known by the byte 0x10 in its first column. Blank cells are left out, so an index
    // into the result is a list position only while the cells before it are filled.
    std::vector<std::string> out;
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 4; ++c) {
        const std::string cell = h.ui.screen.Text(11 + 14 * c, 9 + r, 14);
        if (cell[0] == '\x10') {
          out.push_back("[" + ui::StripChar(cell.substr(1, 12), 'B', ' ') + "]");
        } else if (cell.find_first_not_of(' ') != std::string::npos) {
          out.push_back(ui::StripChar(cell, 'B', ' '));
        }
      }
    return out;
  }
  std::string Cwd() const { return platform::CurrentDirectory(); }
  // Links in the path are resolved first, because the current directory is reported without them.
  // The path has to exist, or canonical throws.
  std::string Native(const fs::path& p) const {
    return platform::NameFromNative(fs::canonical(p).string());
  }

  // The interface starts in the directory the tests run from; the scratch
  // directory is made current after it.
  test::HeadlessUi h;
  const fs::path saved_ = fs::current_path();
  const test::TempDirectory scratch_;
  const fs::path root_ = scratch_.Path();
};

// The mask is applied to files only, which is why DRV is listed. The hidden directory .cache is
// left out but the hidden file is not. Files follow byte order: the full stop comes before the
// capitals, and those before the small c.
TEST_F(FileBox, DirectoriesFirstThenMatchingFilesByByteOrder) {
  Touch("B.PRN");
  Touch("A.PRN");
  Touch("c.prn");
  Touch("NOTIZ.TXT");
  Touch(".versteckt.prn");
  Mkdir("DRV");
  Mkdir(".cache");
  EXPECT_EQ(Select("*.PRN"), "<open>");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"[\\.]", "\\..", "\\DRV", ".verste~.prn", "A.PRN",
                                               "B.PRN", "c.prn"}));
  // The prefix field on the bottom frame, 14 columns left of the right edge.
  EXPECT_EQ(h.ui.screen.Text(54, 18, 14), "[_           ]");
}

// The b finds B.PRN in any case. No name begins with "BQ", so the Q is refused with a click and
// the prefix stays "B".
TEST_F(FileBox, QuickSearchJumpsAndRefusesAMismatch) {
  Touch("A.PRN");
  Touch("B.PRN");
  Mkdir("DRV");
  Type("bQ");
  EXPECT_EQ(Select("*.PRN"), "<open>");
  EXPECT_EQ(Shown()[4], "[B.PRN]");
  EXPECT_EQ(h.ui.screen.Text(54, 18, 14), "[B_          ]");
  EXPECT_EQ(h.terminal.Bells(), 1);

  Type("B");
  // B.PRN is the last entry, so Down has no row to go to and Enter still picks it.
  Keys({key::kDown, key::kEnter});
  EXPECT_EQ(Select("*.PRN"), "B.PRN");
  Type("D");  // a directory is never found by its name
  EXPECT_EQ(Select("*.PRN"), "<open>");
  EXPECT_EQ(Shown()[0], "[\\.]");
}

// The first entry "\." leads to the root and not to the directory it stands in, so Enter two
// levels down ends in "/".
TEST_F(FileBox, DotGoesToTheRoot) {
  Mkdir("eins/zwei");
  fs::current_path(root_ / "eins/zwei");
  Keys({key::kEnter});
  EXPECT_EQ(Select("*.*"), "<open>");
  EXPECT_EQ(Cwd(), "/");
  // The root lists no "." and "..".
  EXPECT_NE(Shown()[0], "[\\.]");
  EXPECT_NE(Shown()[0], "[\\..]");
}

TEST_F(FileBox, DotDotGoesUpAndAFileIsPickedThroughTheKeys) {
  Mkdir("Briefe/Alt");
  Touch("Briefe/Antwort.TXT");
  Touch("Briefe/Rechnungen2024.txt");
  Touch("notiz.txt");
  // Two steps right pass "\." and "\.." and reach the only directory.
  Keys({key::kRight, key::kRight, key::kEnter});  // into Briefe
  Type("a");                                      // Antwort.TXT, not the directory Alt
  Keys({key::kEnter});
  EXPECT_EQ(Select("*.TXT"), "Antwort.TXT");
  EXPECT_EQ(Cwd(), Native(root_ / "Briefe"));

  // Long names are shortened in the list and given back in full.
  Keys({key::kEnd, key::kEnter});
  EXPECT_EQ(Select("*.TXT"), "Rechnungen2024.txt");
  Keys({key::kEnd});
  EXPECT_EQ(Select("*.TXT"), "<open>");
  EXPECT_EQ(Shown().back(), "[Rechnun~.txt]");

  // The previous call ended inside Briefe, and this one starts there: Right marks "\..", Enter
  // goes up, and End finds the only text file of the upper directory.
  Keys({key::kRight, key::kEnter, key::kEnd, key::kEnter});  // ".." and back up
  EXPECT_EQ(Select("*.TXT"), "notiz.txt");
  EXPECT_EQ(Cwd(), Native(root_));

  // Entering directories has moved the whole process. This call brings it back to where the
  // interface was built.
  ui::RestoreStartDirectory(h.ui);
  EXPECT_EQ(Cwd(), Native(saved_));
}

// Right had moved the mark to "\..", but after Tab it is on "\." again, so changing the layout
// also returns to the first entry.
TEST_F(FileBox, TabSwitchesTheLayoutAndTwiceComesBack) {
  Touch("A.PRN");
  Keys({key::kRight, key::kTab});
  EXPECT_EQ(Select("*.PRN"), "<open>");
  EXPECT_FALSE(h.ui.fileBox.wideLayout);
  EXPECT_EQ(h.ui.screen.At(30, 3).ch, 0xDA);  // the narrow window
  EXPECT_EQ(h.ui.screen.At(45, 23).ch, 0xD9);
  EXPECT_EQ(h.ui.screen.Text(31, 4, 3), "\x10\\.");

  Keys({key::kTab});  // the layout lasts from one call to the next
  EXPECT_EQ(Select("*.PRN"), "<open>");
  EXPECT_TRUE(h.ui.fileBox.wideLayout);
  EXPECT_EQ(h.ui.screen.At(10, 8).ch, 0xDA);
  EXPECT_EQ(Shown()[0], "[\\.]");
}

// A cancelled box returns an empty optional, both for Esc and for the right mouse button, and
// leaves no window open.
TEST_F(FileBox, EscGivesTheOneByte27) {
  Touch("A.PRN");
  Keys({key::kEsc});
  EXPECT_EQ(Select("*.PRN"), kCancelled);
  Keys({key::kMouseRightButton});
  EXPECT_EQ(Select("*.PRN"), kCancelled);
  EXPECT_EQ(h.ui.screen.OpenWindows(), 0);
}

// With no entries there is nothing to return, so Enter has to end like Esc and must not reach into
// the empty list.
TEST_F(FileBox, EnterOnAnEmptyListCancels) {
  h.ui.fileBox.listDirectory = [](std::string_view, std::vector<platform::DirectoryEntry>& out) {
    out.clear();
    return true;
  };
  Keys({key::kEnter});
  EXPECT_EQ(Select("*.PRN"), kCancelled);
}

TEST_F(FileBox, UnreadableDirectoryKeepsTheBoxWhereItWas) {
  Mkdir("GESPERRT");
  const fs::path locked = fs::canonical(root_ / "GESPERRT");
  // The lister fails only while the locked directory is current. The box has therefore already
  // changed into it when reading fails, and has to change back.
  h.ui.fileBox.listDirectory = [&](std::string_view dir,
                                   std::vector<platform::DirectoryEntry>& out) {
    return fs::current_path() != locked && platform::ListDirectory(dir, out);
  };
  Keys({key::kRight, key::kRight, key::kEnter});
  EXPECT_EQ(Select("*.*"), "<open>");
  EXPECT_NE(test::Row(h.ui.screen, 12).find("Das Verzeichnis kann nicht gelesen werden!"),
            std::string::npos);
  EXPECT_EQ(Cwd(), Native(root_));

  // The message goes with a key; the box is still there, in its directory.
  Keys({key::kRight, key::kRight, key::kEnter, key::kEnter});
  EXPECT_EQ(Select("*.*"), "<open>");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"\\.", "\\..", "[\\GESPERRT]"}));
  EXPECT_EQ(h.terminal.Bells(), 2);
}

TEST_F(FileBox, DirectoryGoneBeforeItIsChosen) {
  Mkdir("WEG");
  const fs::path gone = root_ / "WEG";
  // The directory is removed just after it has been listed, so it is still offered but can no
  // longer be entered. Later calls find nothing to remove, which is no error.
  h.ui.fileBox.listDirectory = [&](std::string_view dir,
                                   std::vector<platform::DirectoryEntry>& out) {
    const bool ok = platform::ListDirectory(dir, out);
    fs::remove(gone);
    return ok;
  };
  Keys({key::kRight, key::kRight, key::kEnter, key::kEnter});
  h.terminal.PushKey(key::kEsc, false, 100);  // typed after the message is gone
  EXPECT_EQ(Select("*.*"), kCancelled);
  EXPECT_EQ(Cwd(), Native(root_));
  EXPECT_EQ(h.terminal.Bells(), 1);
}

// With execute permission alone the directory can be entered but not listed, the same case as
// above with the real lister. The superuser may read it regardless, hence the skip.
TEST_F(FileBox, DirectoryWithoutReadPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  Mkdir("GESPERRT");
  fs::permissions(root_ / "GESPERRT", fs::perms::owner_exec, fs::perm_options::replace);
  Keys({key::kRight, key::kRight, key::kEnter, key::kEnter});
  h.terminal.PushKey(key::kEsc, false, 100);
  EXPECT_EQ(Select("*.*"), kCancelled);
  EXPECT_EQ(Cwd(), Native(root_));
  EXPECT_EQ(h.terminal.Bells(), 1);
  // Gives back the permissions so that the scratch directory can be cleared away.
  fs::permissions(root_ / "GESPERRT", fs::perms::owner_all, fs::perm_options::replace);
}

// Ctrl with a letter selects a drive. While this is not allowed, Ctrl+C changes nothing.
// Afterwards A: reports that it is not ready, C: is the root and H: the home directory.
TEST_F(FileBox, DriveLettersAreChangedOnlyWhenAllowed) {
  Touch("A.PRN");
  Keys({key::Ctrl('C'), key::kEsc});
  EXPECT_EQ(Select("*.PRN"), kCancelled);
  EXPECT_EQ(Cwd(), Native(root_));

  h.ui.fileBox.allowDriveChange = true;
  Keys({key::Ctrl('A')});
  EXPECT_EQ(Select("*.PRN"), "<open>");
  EXPECT_NE(test::Row(h.ui.screen, 12).find("Das ausgewählte Laufwerk A: ist nicht bereit!"),
            std::string::npos);
  EXPECT_EQ(Cwd(), Native(root_));

  Keys({key::Ctrl('C'), key::kEsc});
  EXPECT_EQ(Select("*.PRN"), kCancelled);
  EXPECT_EQ(Cwd(), "/");

  Mkdir("heim");
  const char* home = std::getenv("HOME");
  // A copy is needed, since setenv may overwrite the text that getenv points to.
  const std::string oldHome = home ? home : "";
  ::setenv("HOME", (root_ / "heim").c_str(), 1);
  Keys({key::Ctrl('H'), key::kEsc});
  EXPECT_EQ(Select("*.PRN"), kCancelled);
  EXPECT_EQ(Cwd(), Native(root_ / "heim"));
  ::setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(FileBox, PagingKeysAndTheFirstRowShown) {
  h.ui.fileBox.listDirectory = [](std::string_view, std::vector<platform::DirectoryEntry>& out) {
    out.clear();
    for (int i = 1; i <= 50; ++i) out.push_back({"F" + ui::IntToTextWidth(i, 2) + ".TXT", false});
    // The numbers are padded with blanks to two places, and these become zeros: "F 1.TXT" turns
    // into "F01.TXT", so the order of the names is the order of the numbers.
    for (auto& e : out) std::replace(e.name.begin(), e.name.end(), ' ', '0');
    return true;
  };
  struct Case {
    std::vector<ui::KeyCode> keys;
    const char* current;
    const char* firstShown;
  };
  // 50 files fill 13 rows of 4, of which 9 fit. At the end rows 5 to 13 are shown, so the first
  // name is number 4 * 4 + 1 = 17. A page is 36 entries: PgUp from 50 gives 14, and from there it
  // would fall below 1. Right runs on into the next row, from 4 to 5, whereas the mouse stops at
  // the row's edge.
  const std::vector<Case> cases = {
      {{key::kPgDn}, "F50.TXT", "F17.TXT"},  // past the last page: End
      {{key::kEnd}, "F50.TXT", "F17.TXT"},
      {{key::kEnd, key::kPgUp}, "F14.TXT", "F09.TXT"},
      {{key::kEnd, key::kPgUp, key::kPgUp}, "F01.TXT", "F01.TXT"},  // not above 1: Home
      {{key::kEnd, key::kHome}, "F01.TXT", "F01.TXT"},
      {{key::kDown, key::kDown}, "F09.TXT", "F01.TXT"},
      {{key::kUp}, "F01.TXT", "F01.TXT"},  // held within the list
      {{key::kLeft}, "F01.TXT", "F01.TXT"},
      {{key::kRight, key::kRight, key::kRight, key::kRight}, "F05.TXT", "F01.TXT"},
      {{key::kMouseRight, key::kMouseRight, key::kMouseRight, key::kMouseRight},
       "F04.TXT",
       "F01.TXT"},  // the mouse stays in its row
      {{key::kRight, key::kRight, key::kRight, key::kRight, key::kMouseLeft}, "F05.TXT", "F01.TXT"},
      {{key::kMouseDown, key::kMouseDown}, "F09.TXT", "F01.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    for (ui::KeyCode k : c.keys) h.terminal.PushKey(k);
    EXPECT_EQ(Select("*.*"), "<open>");
    std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty());
    // The first name carries brackets when it is also the current one, so they are removed before
    // comparing.
    EXPECT_EQ(ui::StripChar(ui::StripChar(shown[0], 'L', '['), 'R', ']'), c.firstShown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "[" + std::string(c.current) + "]"),
              shown.end());
  }
}

// "." and ".." count towards the limit. That leaves 2998 places for files, numbered from 0, and
// the last one is F2997.TXT.
TEST_F(FileBox, AtMost3000EntriesAreListed) {
  h.ui.fileBox.listDirectory = [](std::string_view, std::vector<platform::DirectoryEntry>& out) {
    out = {{".", true}, {"..", true}};
    for (int i = 0; i < 3100; ++i) {
      // Dropping the leading 1 keeps the zeros: 10007 becomes "0007".
      std::string n = std::to_string(10000 + i).substr(1);
      out.push_back({"F" + n + ".TXT", false});
    }
    return true;
  };
  Keys({key::kEnd, key::kEnter});
  EXPECT_EQ(Select("*.TXT"), "F2997.TXT");
}

// The third argument is the memory budget, and 60000 is the smallest that opens the box. Below it
// the message waits for a key, so the first call runs out of input and the second, with Enter
// queued, returns empty.
TEST_F(FileBox, NotEnoughMemoryShowsAMessageAndNoBox) {
  test::HeadlessUi small(25, true, 59999);
  EXPECT_THROW(ui::SelectFile(small.ui, "*.*"), platform::InputExhausted);
  EXPECT_NE(test::Row(small.ui.screen, 12).find("Nicht genug freier Speicher!"), std::string::npos);
  small.terminal.PushKey(key::kEnter);
  EXPECT_EQ(ui::SelectFile(small.ui, "*.*"), std::nullopt);

  test::HeadlessUi enough(25, true, 60000);
  std::size_t used = 0;
  enough.ui.fileBox.listDirectory = [&](std::string_view dir,
                                        std::vector<platform::DirectoryEntry>& out) {
    // Taken during listing, while the box holds its memory. Once it has closed, the whole amount
    // has to be given back.
    used = enough.budget.Used();
    return platform::ListDirectory(dir, out);
  };
  enough.terminal.PushKey(key::kEsc);
  EXPECT_EQ(ui::SelectFile(enough.ui, "*.*"), std::nullopt);
  EXPECT_GE(used, 45000u);
  EXPECT_EQ(enough.budget.Used(), 0u);
}

// The wide title keeps the root and the last component. In the narrow one ten columns remain,
// filled by two dots and the last eight letters of "Rechnungen".
TEST_F(FileBox, TitleIsShortenedToTheLastComponent) {
  const std::string deep = "ein/recht/langer/Pfad/zu/den/vielen/Rechnungen";
  Mkdir(deep);
  fs::current_path(root_ / deep);
  ASSERT_GT(Cwd().size(), 53u);
  EXPECT_EQ(Select("*.*"), "<open>");
  EXPECT_EQ(h.ui.screen.Text(10, 8, 20), "┌┤■├─/../Rechnungen─"_cp);
  Keys({key::kTab});  // narrow: ten columns are left for the directory
  EXPECT_EQ(Select("*.*"), "<open>");
  EXPECT_EQ(h.ui.screen.Text(30, 3, 16), "┌┤■├─..chnungen┐"_cp);
}

TEST_F(FileBox, HelpWindow) {
  Keys({key::kF1});
  EXPECT_EQ(Select("*.*"), "<open>");
  const ui::Screen& s = h.ui.screen;
  std::string all;
  // The rows are joined with line breaks so that a search cannot match across two of them.
  for (int r = 1; r <= 25; ++r) all += test::Row(s, r) + "\n";
  EXPECT_NE(all.find("Hilfe zur Dateiauswahlbox"), std::string::npos);
  EXPECT_NE(all.find("↑↓→←...: Auswahlmarkierung bewegen"), std::string::npos);
  EXPECT_NE(all.find("TAB....: Anzeigeformat umschalten"), std::string::npos);
  EXPECT_EQ(all.find("Strg+Lw"), std::string::npos);
  EXPECT_NE(all.find(" OK "), std::string::npos);
  // Both rules (40 wide, one margin column on each side) meet the frame.
  int rules = 0;
  for (int r = 1; r <= 25; ++r) {
    const std::string row = test::Row(s, r);
    if (row.find("├" + Repeat("─", 42) + "┤") != std::string::npos) ++rules;
  }
  EXPECT_EQ(rules, 2);

  // The line about drives appears only when changing drives is allowed.
  h.ui.fileBox.allowDriveChange = true;
  Keys({key::kF1});
  EXPECT_EQ(Select("*.*"), "<open>");
  all.clear();
  for (int r = 1; r <= 25; ++r) all += test::Row(s, r) + "\n";
  EXPECT_NE(all.find("Strg+Lw: Anderes Quelllaufwerk auswählen"), std::string::npos);
}

TEST(FileBoxHint, Text) {
  EXPECT_EQ(ui::FileBoxHint(),
            std::string("\x12\x1D bewegt Balken, \x11\xD9 anw\x84hlen, Ctrl+Lw wechseln, "
                        "[ESC] abbrechen"));
}

TEST(MatchesMask, AsDosDid) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // The extension starts at the last full stop, so "archiv.tar.txt" fits "*.TXT". A mask without a
  // full stop fits only names without an extension. A question mark also stands for no character,
  // which lets "BRIEF?" take "BRIEF" but not "BRIEF12". The split literal keeps the b and e of
  // "ber" from being read as hex digits of the escape.
  const std::vector<Case> cases = {
      {"A.PRN", "*.PRN", true},
      {"a.prn", "*.PRN", true},
      {"A.PRNX", "*.PRN", false},
      {"README", "*.*", true},
      {"README", "*", true},
      {"README.TXT", "*", false},
      {"BRIEF1.TXT", "BRIEF?.TXT", true},
      {"BRIEF.TXT", "BRIEF?.TXT", true},
      {"BRIEF12.TXT", "BRIEF?.TXT", false},
      {"archiv.tar.txt", "*.TXT", true},
      {"\x81"
       "ber.txt",
       "\x9A*.TXT", true},  // ü matches Ü
      {"KOPF.KPF", "*.PRN", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

}  // namespace
