// The whole program on the headless terminal: a letter typed, formatted,
// saved and reloaded; loading through the file box and the pick list; long
// files; the tall screen; the screen saver; the configuration after a run.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "editor/editor_keys.h"
#include "editor/pick_list.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/signals.h"
#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;
const std::string M(1, char(255));

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127)
      out += char(c);
    else
      out += "<" + std::to_string(int(c)) + ">";
  }
  return out;
}

TEST(EditorFlows, ALetterTypedFormattedSavedAndReloadedThroughThePickList) {
  test::ProgramRun p;
  p.Keys({k::kEsc});  // from the menu to the editor
  p.Type("Sehr geehrter Herr Meier,");
  p.Keys({k::kEnter, k::kEnter});
  p.Type(
      "vielen herzlichen Dank fuer Ihren Brief vom 12. Maerz. Gerne senden wir "
      "Ihnen unser Angebot fuer die Lieferung von Aktenordnern in den Farben blau und grau.");
  p.Keys({k::kEnter, k::kEnter});
  p.Type("Mit freundlichen Gruessen");
  p.Keys({k::kEnter});
  // Typed with word wrap between the margins 10 and 70, the wrapped line justified.
  const std::string typedText =
      "         Sehr geehrter Herr Meier," + M + "\r\n" + M + "\r\n" +
      "         vielen herzlichen Dank fuer Ihren Brief vom 12. Maerz. Gerne\r\n"
      "         senden wir  Ihnen  unser  Angebot  fuer  die  Lieferung  von\r\n"
      "         Aktenordnern in den Farben blau und grau." +
      M + "\r\n" + M + "\r\n" + "         Mit freundlichen Gruessen" + M + "\r\n";
  p.Then([&] {
    std::string text;
    for (int n = 1; n <= p.app->editor.store.highest; ++n)
      text += std::string(p.app->editor.store.Stored(n)) + "\r\n";
    EXPECT_EQ(Hex(text), Hex(typedText));
  });
  // The right margin to column 50 (^O R), then the paragraph formatted anew (Alt-F).
  p.Keys({k::kUp, k::kUp, k::kUp, k::kUp, k::kHome});
  for (int i = 0; i < 40; ++i) p.Keys({k::kRight});
  p.Keys({k::Ctrl('O')});
  p.Type("r");
  p.Keys({k::AltLetter('F')});
  const std::string formatted = "         Sehr geehrter Herr Meier," + M + "\r\n" + M + "\r\n" +
                                "         vielen herzlichen Dank fuer Ihren  Brief\r\n"
                                "         vom 12. Maerz. Gerne  senden  wir  Ihnen\r\n"
                                "         unser Angebot  fuer  die  Lieferung  von\r\n"
                                "         Aktenordnern  in  den  Farben  blau  und\r\n"
                                "         grau." +
                                M + "\r\n" + M + "\r\n" + "         Mit freundlichen Gruessen" + M +
                                "\r\n";
  // Saved as BRIEF: F2 on NONAME.TXT asks for the name, then for the
  // identification text of the new pick-list entry.
  p.Keys({k::F(2), k::Ctrl('Y')});
  p.Type("brief");
  p.Keys({k::kEnter});
  p.Type("Brief an Meier");
  p.Keys({k::kEnter});
  p.Then([&] {
    EXPECT_EQ(Hex(p.dir.Read("BRIEF.TXT")), Hex(formatted));
    EXPECT_FALSE(p.dir.Exists("BRIEF.BAK"));
    EXPECT_EQ(p.Row(1).substr(0, 3), "   ") << "saved: no change mark";
    EXPECT_NE(p.Row(25).find("Text:BRIEF.TXT"), std::string::npos) << p.Screen();
  });
  // A line more, the left margin to column 12, the cursor to line 5,
  // column 20; F2 saves under the name and keeps the old file as BRIEF.BAK.
  p.Keys({k::kCtrlEnd, k::kDown, k::kHome});
  p.Type("Hans Huber");
  p.Keys({k::kCtrlHome, k::kRight, k::kRight, k::Ctrl('O')});
  p.Type("l");
  p.Keys({k::kDown, k::kDown, k::kDown, k::kDown});
  for (int i = 0; i < 8; ++i) p.Keys({k::kRight});
  p.Then([&] { EXPECT_EQ(p.Row(1).substr(0, 3), " * ") << "changed"; });
  p.Keys({k::F(2)});
  p.Then([&] {
    EXPECT_EQ(Hex(p.dir.Read("BRIEF.BAK")), Hex(formatted));
    EXPECT_EQ(Hex(p.dir.Read("BRIEF.TXT")), Hex(formatted + "         Hans Huber\r\n"));
  });
  p.Keys({k::AltLetter('X')});  // saved: quits without a question
  p.Run();
  ASSERT_TRUE(p.Ended()) << p.Screen();

  // The next run in the same directory: Alt-F3 shows the entry and loads it
  // with its cursor and margins.
  p.Keys({k::kEsc, k::AltF(3)});
  p.Then([&] { EXPECT_TRUE(p.ScreenShows(" BRIEF.TXT     : Brief an Meier")) << p.Screen(); });
  p.Keys({k::kEnter});
  p.Run();
  ASSERT_FALSE(p.Ended());
  const auto& st = p.app->editor.state;
  EXPECT_EQ(platform::FileNamePart(st.documentName), "BRIEF.TXT");
  EXPECT_EQ(st.cursorLine, 5);
  EXPECT_EQ(st.cursorColumn, 20);
  EXPECT_EQ(st.leftMargin, 12);
  EXPECT_EQ(st.rightMargin, 50);
  EXPECT_EQ(p.Row(1).substr(0, 25), "   Zeile    5  Spalte  20");
  EXPECT_EQ(p.Row(2), "           >                                     <");
  EXPECT_EQ(p.app->editor.store.Stored(10), "         Hans Huber");
}

// The document's lines as stored, 1 to the highest.
std::vector<std::string> Lines(const test::ProgramRun& p) {
  std::vector<std::string> out;
  for (int n = 1; n <= p.app->editor.store.highest; ++n)
    out.emplace_back(p.app->editor.store.Stored(n));
  return out;
}

TEST(EditorFlows, DtpLadenAsksAboutAChangedTextBeforeClearingIt) {
  test::ProgramRun p;
  p.dir.Write("MODUL.TXT",
              "Ein Textbaustein, der beim Einlesen an den Raendern umgebrochen wird, weil er "
              "lang genug ist.\r\nZweiter Absatz.\r\n");
  p.Keys({k::kEsc});
  p.Type("ungesichert");
  p.Keys({k::kEsc});  // back to the menu
  for (int i = 0; i < 5; ++i) p.Keys({k::kDown});
  p.Keys({k::kEnter});  // "dtP laden"
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("WARNUNG: \"NONAME.TXT\" wurde verändert! Speichern?")) << p.Screen();
    EXPECT_EQ(p.app->editor.store.Stored(1), "         ungesichert");  // not cleared yet
  });
  p.Type("n");                                                             // not saved
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("MODUL.TXT")) << p.Screen(); });  // the file box
  p.Type("m");
  p.Keys({k::kEnter});
  p.Run();
  ASSERT_FALSE(p.Ended());
  EXPECT_FALSE(p.dir.Exists("NONAME.TXT"));
  EXPECT_EQ(p.app->editor.state.documentName, "NONAME.TXT");
  // Typed in key by key: wrapped and justified at the margins 10 and 70.
  EXPECT_EQ(Lines(p), (std::vector<std::string>{
                          "         Ein  Textbaustein,  der  beim  Einlesen  an   den   Raendern",
                          "         umgebrochen wird, weil er lang genug ist." + M,
                          "         Zweiter Absatz." + M}));
}

TEST(EditorFlows, F3WithAWildcardPicksAFileInASubdirectoryThroughTheFileBox) {
  test::ProgramRun p;
  std::filesystem::create_directories(p.dir.Path() / "briefe");
  std::filesystem::create_directories(p.dir.Path() / "archiv");
  p.dir.Write("OBEN.TXT", "oben\r\n");
  p.dir.Write("briefe/ANDERS.TXT", "anders\r\n");
  p.dir.Write("briefe/ZIEL.TXT", "Ziel erreicht" + M + "\r\n");
  p.dir.Write("briefe/NOTIZ.DOC", "kein Text\r\n");
  p.Keys({k::kEsc, k::F(3)});
  p.Type("*.txt");
  p.Keys({k::kEnter});
  // Directories first (".", "..", "archiv", "briefe"), then OBEN.TXT.
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("\\archiv")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows("OBEN.TXT")) << p.Screen();
  });
  p.Keys({k::kRight, k::kRight, k::kRight, k::kEnter});  // into "briefe"
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("ZIEL.TXT")) << p.Screen();
    EXPECT_FALSE(p.ScreenShows("NOTIZ.DOC")) << p.Screen();
  });
  p.Type("z");
  p.Keys({k::kEnter});
  p.Run();
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(p.app->editor.store.Stored(1), "Ziel erreicht" + M);
  EXPECT_EQ(p.app->editor.state.documentName, platform::CurrentDirectory() + "/briefe/ZIEL.TXT");
  EXPECT_EQ(platform::CurrentDirectory(), p.app->ui.fileBox.startDirectory);
  EXPECT_NE(p.Row(25).find("Text:ZIEL.TXT"), std::string::npos) << p.Screen();
  EXPECT_TRUE(p.dir.Exists("RA-ZODO.PCK"));
  EXPECT_FALSE(p.dir.Exists("briefe/RA-ZODO.PCK"));
}

TEST(EditorFlows, F3ReportsAMissingFileAndKeepsTheText) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("bleibt");
  p.Keys({k::F(3)});
  p.Type("n");  // not saved
  p.Type("fehlt.txt");
  p.Keys({k::kEnter});
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("fehlt.txt nicht gefunden!")) << p.Screen(); });
  p.Keys({k::kEnter});
  p.Run();
  EXPECT_EQ(p.app->editor.store.Stored(1), "         bleibt");
  EXPECT_EQ(p.app->editor.state.documentName, "NONAME.TXT");
}

// A path typed at the load prompt scrolls in its field of 60 columns: one of
// 79 characters loads whole; one that fills the field (100) is refused with
// a message instead of being cut into another name.
TEST(EditorFlows, ALongPathTypedAtTheLoadPromptIsTakenWholeOrRefused) {
  struct Case {
    std::size_t length;
    bool loads;
  } cases[] = {{79, true}, {99, true}, {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    test::ProgramRun p;
    const std::string file = "/BRIEF.TXT";
    const std::string dir = std::string(c.length - file.size() - 2, 'v');
    std::filesystem::create_directories(p.dir.Path() / dir);
    p.dir.Write(dir + file, "lang\r\n");
    const std::string typed = "./" + dir + file;
    ASSERT_EQ(typed.size(), c.length);
    p.Keys({k::kEsc, k::F(3), k::Ctrl('Y')});
    p.Type(typed);
    p.Keys({k::kEnter});
    if (!c.loads) {
      p.Then([&] { EXPECT_TRUE(p.ScreenShows("Der Name ist zu lang")) << p.Screen(); });
      p.Keys({k::kEnter});
    }
    p.Run();
    EXPECT_EQ(p.app->editor.store.Stored(1) == "lang", c.loads);
  }
}

TEST(EditorFlows, AFileOf10000LinesLoads9999AndSaysSo) {
  test::ProgramRun p;
  std::string bytes;
  for (int i = 1; i <= 10000; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
  p.dir.Write("LANG.TXT", bytes);
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("lang.txt konnte nicht ganz geladen werden")) << p.Screen();
  });
  p.Keys({k::kEnter});
  p.terminal.PushIdle(1);  // a message box forgets the keys typed ahead
  p.Keys({k::kEsc, k::kCtrlEnd});
  p.Then([&] {
    EXPECT_EQ(p.Row(1).substr(0, 13), "   Zeile 9999");
    EXPECT_TRUE(p.ScreenShows("Zeile 9999")) << p.Screen();
  });
  p.Keys({k::Ctrl('N')});  // no room for another line
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("Der Text darf nicht länger als 9999 Zeilen werden!")) << p.Screen();
  });
  p.Keys({k::kEnter});
  p.Run({"lang.txt"});
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(p.app->editor.store.highest, 9999);
  EXPECT_EQ(p.app->editor.store.Stored(9999), "Zeile 9999");
  EXPECT_EQ(p.app->editor.store.Stored(1), "Zeile 1");
}

TEST(EditorFlows, ALineOf200CharactersIsWrappedWithANoticeAndLowersTheRightMargin) {
  test::ProgramRun p;
  std::string line;
  for (int i = 0; i < 200; ++i) line += char('0' + i % 10);
  p.dir.Write("BREIT.TXT", "kurz\r\n" + line + "\r\n");
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("Eine Zeile war länger als 140 Zeichen.")); });
  p.Keys({k::kEsc});
  p.terminal.PushIdle(1);  // the box takes what was typed ahead
  p.Keys({k::kEsc, k::kDown, k::kEnd});
  p.Run({"BREIT.TXT"});
  ASSERT_FALSE(p.Ended());
  const auto& ed = p.app->editor;
  EXPECT_EQ(ed.store.Stored(2), line.substr(0, 140));
  EXPECT_EQ(ed.store.Stored(3), line.substr(140));
  EXPECT_EQ(ed.state.rightMargin, 139);
  EXPECT_EQ(ed.state.cursorColumn, 140);
  EXPECT_EQ(ed.state.horizontalOffset, 61);
  EXPECT_EQ(p.Row(4), line.substr(60, 80));         // document columns 61 to 140
  EXPECT_EQ(p.Row(2), std::string(78, ' ') + "<");  // the right margin in screen column 79
  EXPECT_EQ(p.Row(1).substr(15, 10), "Spalte 140");
}

TEST(EditorFlows, TheSixteenthDocumentPushesTheFirstOutOfThePickList) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  for (int i = 1; i <= 16; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "DOK%02d.TXT", i);
    p.dir.Write(name, std::string("Dokument ") + name + "\r\n");
    p.Keys({k::F(3), k::Ctrl('Y')});
    p.Type(name);
    p.Keys({k::kEnter});
  }
  p.Keys({k::AltF(3)});
  p.Then([&] {
    EXPECT_NE(p.Row(3).find("[ Pick-List ]"), std::string::npos) << p.Screen();
    EXPECT_EQ(p.app->ui.screen.At(20, 3).ch, 214);  // the menu frame at column 20, row 3
    EXPECT_TRUE(p.ScreenShows(" DOK16.TXT     :")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows(" DOK02.TXT     :")) << p.Screen();
    EXPECT_FALSE(p.ScreenShows("DOK01.TXT")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows("- keine Datei auswählen - [ESC] Taste -")) << p.Screen();
  });
  p.Keys({k::kDown, k::kDown, k::kEnter});  // the third entry: DOK14
  p.Run();
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(p.app->editor.store.Stored(1), "Dokument DOK14.TXT");
  EXPECT_EQ(p.dir.Read("RA-ZODO.PCK").size(), 1770u);
  auto list = editor::ReadPickList();
  EXPECT_EQ(platform::FileNamePart(list[0].name), "DOK14.TXT");
  EXPECT_EQ(platform::FileNamePart(list[1].name), "DOK16.TXT");
  EXPECT_EQ(platform::FileNamePart(list[14].name), "DOK02.TXT");
}

TEST(EditorFlows, AltF9SwitchesTo50RowsAndTheConfigurationRemembersIt) {
  test::ProgramRun p(50);
  std::string bytes;
  for (int i = 1; i <= 60; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
  p.dir.Write("TEXT.TXT", bytes);
  p.Keys({k::kEsc});
  p.Then([&] {
    EXPECT_EQ(p.app->ui.screen.ScreenLines(), 25);
    p.app->ui.keyboard.ShowMouse();
  });
  p.Keys({k::AltF(9)});
  p.Then([&] {
    EXPECT_EQ(p.app->ui.screen.ScreenLines(), 50);
    EXPECT_TRUE(p.app->ui.keyboard.MouseShown());
    EXPECT_NE(p.Row(50).find("F1:Hilfe"), std::string::npos) << p.Screen();
    EXPECT_EQ(p.Row(49), "Zeile 47");  // 47 text rows, the cursor line in the middle
    EXPECT_EQ(p.Row(2).substr(9, 1), ">");
  });
  p.Keys({k::AltLetter('X')});
  p.Run({"TEXT.TXT"});
  ASSERT_TRUE(p.Ended());
  EXPECT_NE(p.dir.Read("RA-ZODO.CFG").find("\r\n1\r\n1\r\n1\r\n0\r\n0\r\n0\r\nF\r\n"),
            std::string::npos)
      << "line 17 written as 1";

  // The next start comes up tall; Alt-F9 back to 25 rows is written as 0.
  p.Then([&] { EXPECT_EQ(p.app->ui.screen.ScreenLines(), 50); });
  p.Keys({k::kEsc, k::AltF(9)});
  p.Then([&] {
    EXPECT_EQ(p.app->ui.screen.ScreenLines(), 25);
    EXPECT_NE(p.Row(25).find("F1:Hilfe"), std::string::npos) << p.Screen();
  });
  p.Keys({k::AltLetter('X')});
  p.Run();
  ASSERT_TRUE(p.Ended());
  EXPECT_NE(p.dir.Read("RA-ZODO.CFG").find("\r\n1\r\n1\r\n0\r\n1\r\n0\r\n0\r\n0\r\nF\r\n"),
            std::string::npos);
}

TEST(EditorFlows, AltF9DoesNothingOnA25RowTerminal) {
  test::ProgramRun p(25);
  p.Keys({k::kEsc, k::AltF(9)});
  p.Type("x");
  p.Run();
  EXPECT_EQ(p.app->ui.screen.ScreenLines(), 25);
  EXPECT_NE(p.Row(25).find("F1:Hilfe"), std::string::npos) << p.Screen();
  EXPECT_EQ(p.app->editor.store.Stored(1), "         x");
}

TEST(EditorFlows, CtrlXStartsTheScreenSaverAndTheScreenComesBack) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("Bildschirmschoner");
  std::vector<platform::Cell> before;
  auto picture = [&] {
    std::vector<platform::Cell> cells = p.app->ui.screen.Grid().Snapshot();
    cells.resize(80 * 25);
    for (int c = 72; c < 80; ++c) cells[std::size_t(c)] = {};  // the clock moves on
    return cells;
  };
  p.Then([&] { before = picture(); });
  p.Keys({k::Ctrl('X')});
  p.terminal.PushIdle(3000);
  p.terminal.PushAction([&] {
    EXPECT_FALSE(p.ScreenShows("Bildschirmschoner")) << p.Screen();
    EXPECT_FALSE(p.ScreenShows("F1:Hilfe")) << p.Screen();
  });
  p.Type("q");  // ends the saver and is not typed
  p.Then([&] {
    EXPECT_TRUE(picture() == before) << p.Screen();
    EXPECT_EQ(p.app->editor.store.Stored(1), "         Bildschirmschoner");
  });
  p.Type("!");
  p.Run();
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(p.app->editor.store.Stored(1), "         Bildschirmschoner!");
}

TEST(EditorFlows, TheConfigurationAfterARun) {
  test::ProgramRun p;
  const std::string in =
      "\r\n\r\n1\r\n3\r\n14\r\n4\r\n10\r\n15\r\n2\r\n15\r\n5\r\n14\r\n6\r\n201\r\n0\r\n1\r\n1\r\n1"
      "\r\n0\r\n1\r\n"
      "54321\r\n*\r\n12\r\n5\r\n30\r\n6\r\n";
  p.dir.Write("RA-ZODO.CFG", in);
  p.Keys({k::kEsc, k::kIns, k::Ctrl('O')});
  p.Type("x");  // automatic justification off
  p.Keys({k::AltLetter('X')});
  p.Run();
  ASSERT_TRUE(p.Ended());
  // Lines 14 and 21 as read; 16 and 18 from the switches; 17 from the
  // screen (25 rows now, although 1 was read).
  EXPECT_EQ(Hex(p.dir.Read("RA-ZODO.CFG")),
            Hex("\r\n\r\n1\r\n3\r\n14\r\n4\r\n10\r\n15\r\n2\r\n15\r\n5\r\n14\r\n6\r\n201\r\n0\r\n0"
                "\r\n0\r\n0\r\n0\r\n1\r\n"
                "54321\r\n*\r\n12\r\n5\r\n30\r\n6\r\n"));
}

TEST(EditorFlows, ADocumentPathLongerThan79CharactersIsLoadedWhole) {
  test::ProgramRun p;
  const std::string deep = std::string(50, 'v') + "/" + std::string(40, 'w');
  std::filesystem::create_directories(p.dir.Path() / deep);
  p.dir.Write(deep + "/BRIEF.TXT", "tief unten\r\n");
  const std::string full = platform::CurrentDirectory() + "/" + deep + "/BRIEF.TXT";
  ASSERT_GT(full.size(), 79u);
  p.Keys({k::kEsc});
  p.Run({full});
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(p.app->editor.store.Stored(1), "tief unten");
  EXPECT_EQ(p.app->editor.state.documentName, full);
  // The pick list holds names of 79 characters: a longer one is not entered
  // (cut, it would name another file).
  EXPECT_TRUE(editor::ReadPickList()[0].Empty());
}

}  // namespace

namespace {

// Names CP437 lacks (a directory "Łódź", a file "€rger.TXT") are loaded,
// shown with a stand-in, saved, listed, kept in the pick list and recovered
// under their own native names.
// RA_ZODO_MEMORY=100K: a text loaded until the memory is full, then the
// menus, a message box and the file box still open, and the text stays.
TEST(EditorFlows, AFullMemoryNeverEndsTheProgram) {
  test::ProgramRun p(25, 100 * 1024);
  std::string bytes;
  for (int i = 0; i < 5000; ++i)
    bytes += "Eine Zeile Text, die Speicher braucht, " + std::to_string(i) + "\r\n";
  p.dir.Write("GROSS.TXT", bytes);
  for (int box = 0; box < 2; ++box) {  // "Textspeicher voll!", "... nicht ganz geladen"
    p.terminal.PushIdle(1);
    p.Keys({k::kEnter});
  }
  p.terminal.PushIdle(1);
  p.Keys({k::kDown, k::kDown, k::kDown, k::kDown, k::kDown, k::kDown, k::kDown, k::kDown,
          k::kEnter});  // "Blockbefehle": a submenu over the main menu
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("[ Blockbefehle ]")) << p.Screen(); });
  p.Keys({k::kEsc, k::kEsc});                  // back to the main menu, then to the editor
  p.Keys({k::F(3), k::Ctrl('Y'), k::kEnter});  // "Text laden" on "*.TXT": the file box
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("Nicht genug freier Speicher!")) << p.Screen(); });
  p.Keys({k::kEsc});
  p.Run({"GROSS.TXT"});
  ASSERT_FALSE(p.Ended()) << p.ExitText() << "\n" << p.Screen();
  EXPECT_EQ(p.app->editor.store.Stored(1), "Eine Zeile Text, die Speicher braucht, 0");
  EXPECT_GT(p.app->editor.store.highest, 100);
}

TEST(EditorFlows, NamesThatCp437LacksKeepTheirNativeBytes) {
  test::ProgramRun p;
  std::filesystem::create_directory(p.dir.Path() / "Łódź");
  p.dir.Write("Łódź/€rger.TXT", "alt\r\n");
  p.Keys({k::kEsc});
  p.Then([&] { EXPECT_NE(p.Row(25).find("Text:?rger.TXT"), std::string::npos) << p.Screen(); });
  p.Type("neu ");
  p.Keys({k::F(2)});  // saved under its own name: no question
  p.Run({platform::NameFromNative("Łódź/€rger.TXT")});
  ASSERT_FALSE(p.Ended()) << p.Screen();
  EXPECT_EQ(p.dir.Read("Łódź/€rger.TXT"), "alt      neu\r\n");
  EXPECT_EQ(p.dir.Read("Łódź/€rger.BAK"), "alt\r\n");
  const auto list = editor::ReadPickList(p.app->editor.HomeFile(editor::kPickListFile));
  EXPECT_EQ(platform::NameToNative(list[0].name), "Łódź/€rger.TXT");

  // Listed with the stand-in and chosen in the file box; a recovery copy
  // beside it at the end.
  test::ProgramRun q;
  std::filesystem::create_directory(q.dir.Path() / "Łódź");
  q.dir.Write("Łódź/€rger.TXT", "gespeichert\r\n");
  ASSERT_TRUE(platform::ChangeDirectory(platform::NameFromNative("Łódź")));
  q.Keys({k::kEsc, k::F(3), k::kEnter});  // "*.TXT": the file box
  q.Then([&] { EXPECT_TRUE(q.ScreenShows("?rger.TXT")) << q.Screen(); });
  q.Keys({k::kEnd, k::kEnter});  // the last entry, after the directories
  q.Type("x");
  q.Then([] { platform::SimulateSignal(SIGTERM); });
  q.Run();
  platform::ClearSignals();
  ASSERT_TRUE(q.Ended()) << q.Screen();
  EXPECT_EQ(q.dir.Read("Łódź/€rger.R01"), "gespeichext\r\n");  // typed over column 10
}

}  // namespace
