/*
 * Writes small help files into a scratch directory and shows their topics in the help viewer on a
 * headless terminal. The viewer returns only after a closing key, so what it shows is checked by
 * actions queued between the keys, which run while it waits. A queue is therefore built in the
 * order keys, check, closing key, and only then is the help called. The checks cover finding the
 * topic by menu and item, the limits of scrolling, the search for the file, the messages for
 * missing help and the window's place on a taller screen.
 */
#include "ui/help_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/headless.h"
#include "support/temp_directory.h"
#include "ui/help_file.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
namespace help = ui::help;

// The window on a 25-row screen: frame rows 7 and 19, text in columns 15..64
// of rows 8..18.
constexpr int kTopFrame = 7, kBottomFrame = 19, kFirstRow = 8, kTextColumn = 15;

// Encodes each line as a record of its own and joins the records without anything between them.
std::string HelpFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    const help::Record r = help::Encode(line);
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return bytes;
}

// Lines "Zeile 1" .. "Zeile n".
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Zeile " + std::to_string(i));
  return lines;
}

// A topic is its key line, a title line marked by a leading full stop, and the text. An empty
// title writes no title line at all, which is not the same as a line with only the full stop.
std::vector<std::string> Topic(const std::string& key, const std::string& title,
                               const std::vector<std::string>& text) {
  std::vector<std::string> lines = {key};
  if (!title.empty()) lines.push_back("." + title);
  lines.insert(lines.end(), text.begin(), text.end());
  return lines;
}

std::string Rule(int n) {
  std::string rule;
  for (int i = 0; i < n; ++i) rule += "─";
  return rule;
}

// Takes the left side by value and extends that copy, so several topics can be chained into one
// file.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The scratch directory is made before the interface and stays current, so a file written under
// its plain name is the first one the viewer finds.
class HelpViewer : public ::testing::Test {
 protected:
  test::TempDirectory dir;
  test::HeadlessUi h;
  ui::Ui& ui = h.ui;

  void Write(const std::vector<std::string>& lines, const std::string& name = "RA-ZODO.HLP") {
    dir.Write(name, HelpFile(lines));
  }
  void Keys(const std::vector<int>& codes) {
    for (int c : codes) h.terminal.PushKey(uint8_t(c));
  }
  // f runs once the viewer has taken every key scripted before and waits.
  void While(std::function<void()> f) {
    // The idle step comes first so that the keys before it have been handled and drawn when f
    // looks at the screen.
    h.terminal.PushIdle(1);
    h.terminal.PushAction(std::move(f));
  }
  std::string Cells(int col, int row, int n) const {
    return platform::Cp437ToUtf8(ui.screen.Text(col, row, n));
  }
  // The 11 lines of the window, trailing blanks removed.
  std::vector<std::string> Shown() const {
    std::vector<std::string> rows;
    for (int r = 0; r < 11; ++r) {
      std::string s = Cells(kTextColumn, kFirstRow + r, 50);
      // For a blank row nothing is found, and npos + 1 wraps to 0, so the whole row is erased and
      // becomes "".
      s.erase(s.find_last_not_of(' ') + 1);
      rows.push_back(s);
    }
    return rows;
  }
  bool UpArrow() const { return Cells(62, kTopFrame, 3) == "┤↑├"; }
  bool DownArrow() const { return Cells(62, kBottomFrame, 3) == "┤↓├"; }
  // Shows (menu, item) with the keys, checks inside, and closes with Esc.
  void Run(int menu, int item, const std::vector<int>& keys, std::function<void()> check) {
    // The Esc has to follow the check. Without it the viewer would ask for more input after the
    // check.
    Keys(keys);
    While(std::move(check));
    Keys({key::kEsc});
    ui::ShowHelp(ui, menu, item);
  }
};

// Menu and item take two places each in the key line: "* 2 3" is menu 2, item 3, and "* 212" is
// menu 2, item 12. The neighbouring topics show that neither a wrong key nor the text after the
// next marker gets in.
TEST_F(HelpViewer, ShowsTheTopicOfMenuAndItemWithItsTitle) {
  Write(Topic("* 1 1 Editieren", "Editieren", {"nicht diese"}) +
        Topic("* 2 3 Absatz markieren", "Absatz markieren", {"Markiert den Absatz", "am Cursor."}) +
        Topic("* 212", "Aufheben", {"auch nicht"}));
  const std::string before = test::Row(ui.screen, 12);
  Run(2, 3, {}, [&] {
    // The title with its two blanks takes 18 of the 50 columns between the corners, leaving 16 on
    // each side.
    EXPECT_EQ(Cells(14, kTopFrame, 52), "┌" + Rule(16) + " Absatz markieren " + Rule(16) + "┐");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Markiert den Absatz", "am Cursor.", "", "", "",
                                                 "", "", "", "", "", ""}));
    EXPECT_EQ(Cells(15, kBottomFrame, 4), "┤F1├");
    EXPECT_FALSE(UpArrow());
    EXPECT_FALSE(DownArrow());
    EXPECT_EQ(ui.screen.At(kTextColumn, kFirstRow).attr,
              ui::MakeAttribute(ui.colours.helpFg, ui.colours.helpBg));
  });
  EXPECT_EQ(ui.screen.OpenWindows(), 0);
  // Closing has to bring back what was under the window.
  EXPECT_EQ(test::Row(ui.screen, 12), before);
}

TEST_F(HelpViewer, ScrollingLimits) {
  // The window holds 11 lines, so the last possible first line is the count less 10: 20 for 30
  // lines. PgDn goes from 1 to 12, and the next one is held at 20 instead of 23. PgUp from 20
  // gives 9. A topic is cut at 99 lines, so 120 lines end with 89 at the top. The arrows tell
  // whether text lies above or below.
  const struct {
    const char* name;
    int lines;
    std::vector<int> keys;
    int first;  // the number of the first line shown
    bool up, down;
  } cases[] = {
      {"3 lines: Down and PgDn do nothing",
       3,
       {key::kDown, key::kPgDn, key::kMouseDown},
       1,
       false,
       false},
      {"10 lines: End stays on line 1", 10, {key::kEnd}, 1, false, false},
      {"11 lines fill the window", 11, {key::kDown}, 1, false, false},
      {"12 lines: one line down", 12, {key::kDown, key::kDown}, 2, true, false},
      {"30 lines: End shows 20..30", 30, {key::kEnd}, 20, true, false},
      {"30 lines: End, PgUp shows 9..19", 30, {key::kEnd, key::kPgUp}, 9, true, true},
      {"30 lines: PgDn", 30, {key::kPgDn}, 12, true, true},
      {"30 lines: PgDn stops at the end",
       30,
       {key::kPgDn, key::kPgDn, key::kPgDn},
       20,
       true,
       false},
      {"30 lines: Up and PgUp stop at the top",
       30,
       {key::kDown, key::kPgUp, key::kUp},
       1,
       false,
       true},
      {"30 lines: End, Home", 30, {key::kEnd, key::kHome}, 1, false, true},
      {"mouse moves scroll", 30, {key::kMouseDown, key::kMouseDown, key::kMouseUp}, 2, true, true},
      {"120 lines show the first 99", 120, {key::kEnd}, 89, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is replaced before each case, so the viewer has to read it anew on each call.
    Write(Topic("* 3 1", "Viel", Numbered(c.lines)));
    Run(3, 1, c.keys, [&] {
      const std::vector<std::string> shown = Shown();
      EXPECT_EQ(shown[0], c.first <= c.lines ? "Zeile " + std::to_string(c.first) : "");
      for (int r = 0; r < 11; ++r) {
        const int n = c.first + r;
        const std::string want =
            n <= std::min(c.lines, 99) ? "Zeile " + std::to_string(n) : std::string();
        EXPECT_EQ(shown[std::size_t(r)], want) << "row " << r;
      }
      EXPECT_EQ(UpArrow(), c.up);
      EXPECT_EQ(DownArrow(), c.down);
    });
  }
}

// Without the byte 255 the title and its blanks take 11 columns; the 39 left over split into 19
// and 20, with the odd one on the right. Topic 5 2 has neither title nor text, so its frame is
// unbroken and the text of 5 3 must not appear in it.
TEST_F(HelpViewer, TitleLosesATrailingByte255AndAdjacentMarkersGiveABlankTopic) {
  Write(Topic("* 5 1", "Briefkopf\xFF", {"Text"}) + Topic("* 5 2", "", {}) +
        Topic("* 5 3", "", {"danach"}));
  Run(5, 1, {}, [&] {
    EXPECT_EQ(Cells(14, kTopFrame, 52), "┌" + Rule(19) + " Briefkopf " + Rule(20) + "┐");
  });
  Run(5, 2, {key::kDown, key::kEnd}, [&] {
    EXPECT_EQ(Shown(), std::vector<std::string>(11, ""));
    EXPECT_EQ(Cells(14, kTopFrame, 52), "┌" + Rule(50) + "┐");
  });
}

// Menu 0 and item 0 show what stands before the first marker, where a title line is allowed as
// well. The general help uses the key "*8888".
TEST_F(HelpViewer, StartOfFileAndGeneralHelp) {
  Write(std::vector<std::string>{".Anfang", "vor dem ersten Thema"} +
        Topic("*8888", "Allgemein", {"Alt-H"}));
  Run(0, 0, {}, [&] { EXPECT_EQ(Shown()[0], "vor dem ersten Thema"); });
  Run(help::kGeneralHelp, help::kGeneralHelp, {}, [&] { EXPECT_EQ(Shown()[0], "Alt-H"); });
}

TEST_F(HelpViewer, EnterEscF10AndTheMouseButtonsClose) {
  Write(Topic("* 1 1", "T", {"x"}));
  for (int k : {int(key::kEnter), int(key::kEsc), int(key::kF10), int(key::kMouseLeftButton),
                int(key::kMouseRightButton)}) {
    Keys({k});
    ui::ShowHelp(ui, 1, 1);
    EXPECT_EQ(ui.screen.OpenWindows(), 0) << k;
  }
}

TEST_F(HelpViewer, MissingTopicAndMissingFile) {
  // The message is copied while its window is open, since nothing of it is left after ShowHelp
  // returns. The first call finds no file; the second finds one with 4 1 and 4 8, and neither may
  // stand in for 4 7.
  auto told = [&](const std::string& message) {
    std::string shown;
    While([&] { shown = test::Row(ui.screen, 12); });
    Keys({key::kEnter});
    ui::ShowHelp(ui, 4, 7);
    EXPECT_NE(shown.find(message), std::string::npos) << shown;
    EXPECT_EQ(ui.screen.OpenWindows(), 0);
  };
  told("Hilfedatei kann nicht gefunden werden!");
  Write(Topic("* 4 1", "Eins", {"a"}) + Topic("* 4 8", "Acht", {"b"}));
  told("Es ist kein Hilfetext definiert!");
}

TEST_F(HelpViewer, TheFileInTheCurrentDirectoryComesBeforeTheProgramDirectories) {
  std::filesystem::create_directories(dir.Path() / "prog");
  Write(Topic("* 1 1", "T", {"beim Programm"}), "prog/RA-ZODO.HLP");
  // The directories are tried in order, and one that does not exist is passed over.
  ui.help.directories = {"/nonexistent", (dir.Path() / "prog").string()};
  Run(1, 1, {}, [&] { EXPECT_EQ(Shown()[0], "beim Programm"); });
  // A pipe of that name here is passed over, never waited on.
  ASSERT_EQ(::mkfifo("RA-ZODO.HLP", 0644), 0);
  Run(1, 1, {}, [&] { EXPECT_EQ(Shown()[0], "beim Programm"); });
  // The pipe has to go before the next file is written, so that only the name in small letters is
  // left here.
  std::filesystem::remove("RA-ZODO.HLP");
  // Found in any case of its name.
  Write(Topic("* 1 1", "T", {"hier"}), "ra-zodo.hlp");
  Run(1, 1, {}, [&] { EXPECT_EQ(Shown()[0], "hier"); });
}

TEST_F(HelpViewer, F1ShowsTheHelpOnHelpOverTheTopic) {
  Write(Topic("* 1 1", "T", Numbered(20)));
  std::string shown;
  Keys({key::kDown, key::kF1});
  // Takes the whole screen, as the help on help lies over the topic. The text stays in code page
  // 437, which is why the expected lines are written with byte escapes.
  While([&] { shown = ui.screen.Text(1, 1, 80 * 25); });
  Keys({key::kEnter});
  // Enter has closed only the upper window. The topic is still open and still scrolled down by one
  // line.
  While([&] { EXPECT_EQ(Shown()[0], "Zeile 2"); });
  Keys({key::kEsc});
  ui::ShowHelp(ui, 1, 1);
  const std::string expected[] = {
      "Hilfe zur Hilfe",
      "\x18......: Hilfetext nach oben rollen",
      "Bild\x19..: Eine Seite nach unten bl\x84ttern",
      "\x11\xD9, ESC: Anzeige des Hilfetextes beenden",
  };
  for (const std::string& line : expected)
    EXPECT_NE(shown.find(line), std::string::npos) << platform::Cp437ToUtf8(line);
}

// The window is 13 rows high and centred, so on 50 rows its frame moves from 7 and 19 to 19 and
// 31. The arrows and the F1 mark have to move with it, and row 7, where the upper arrow would
// otherwise stand, has to stay blank.
TEST_F(HelpViewer, TallScreenKeepsTheMarkersOnTheWindowFrame) {
  test::HeadlessUi tall(50);
  tall.ui.screen.ToggleScreenLines();
  ASSERT_EQ(tall.ui.screen.ScreenLines(), 50);
  Write(Topic("* 1 1", "T", Numbered(30)));
  tall.terminal.PushKey(key::kDown);
  tall.terminal.PushIdle(1);
  tall.terminal.PushAction([&] {
    auto cells = [&](int col, int row, int n) {
      return platform::Cp437ToUtf8(tall.ui.screen.Text(col, row, n));
    };
    EXPECT_EQ(cells(62, 19, 3), "┤↑├");
    EXPECT_EQ(cells(62, 31, 3), "┤↓├");
    EXPECT_EQ(cells(15, 31, 4), "┤F1├");
    EXPECT_EQ(cells(15, 20, 7), "Zeile 2");
    EXPECT_EQ(cells(62, 7, 3), "   ");
  });
  tall.terminal.PushKey(key::kEsc);
  ui::ShowHelp(tall.ui, 1, 1);
}

}  // namespace
