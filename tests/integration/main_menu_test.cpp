/*
 * Plays scripted keys into the whole program and checks the screen, the open document and the
 * files it leaves behind. Keys, Type and Then only queue steps; Run starts the program, optionally
 * with command-line arguments, and works through them in order, so a Then block sees the state
 * between the keys around it. When the keys run out without a quit, Run still returns, Ended() is
 * false and the editor can be inspected. Each ProgramRun has its own folder, so a test that needs
 * several fresh starts makes several runs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_names.h"
#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

TEST(MainMenu, OpensAtStartWithItsTitleAndItems) {
  test::ProgramRun p;
  p.Run();
  EXPECT_NE(p.Row(4).find("[ RA-ZODO 2.03 ]"), std::string::npos) << p.Screen();
  EXPECT_NE(p.Row(5).find("►Editieren"), std::string::npos) << p.Screen();
  EXPECT_NE(p.Row(20).find("Quit          Alt-X"), std::string::npos) << p.Screen();
}

// The arrows ► and ◄ enclose the highlighted item. The first item is on row 5, so two steps down
// give row 7; one step up from the first item wraps to the last, on row 20.
TEST(MainMenu, HighlightMovesAndWrapsAround) {
  test::ProgramRun p;
  p.Keys({k::kDown, k::kDown});
  p.Run();
  EXPECT_NE(p.Row(7).find("►Pick-Liste (Alt-F3)◄"), std::string::npos) << p.Screen();
  test::ProgramRun q;
  q.Keys({k::kUp});
  q.Run();
  EXPECT_NE(q.Row(20).find("►Quit          Alt-X◄"), std::string::npos) << q.Screen();
}

// Esc leaves the program waiting in the editor, while Alt-X on an unchanged text ends it without a
// question and writes the configuration.
TEST(MainMenu, EscGoesToTheEditorAndAltXQuits) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Run();
  EXPECT_FALSE(p.Ended());
  EXPECT_FALSE(p.ScreenShows("RA-ZODO 2.03")) << p.Screen();
  EXPECT_NE(p.Row(25).find("F1:Hilfe"), std::string::npos);

  test::ProgramRun q;
  q.Keys({k::AltLetter('X')});
  q.Run();
  EXPECT_TRUE(q.Ended());
  EXPECT_EQ(q.ExitCode(), 0);
  EXPECT_TRUE(q.dir.Exists("RA-ZODO.CFG"));
}

TEST(MainMenu, HotLetterOpensASubmenuAndZurueckComesBack) {
  test::ProgramRun p;
  p.Type("b");  // "Blockbefehle"
  p.Run();
  EXPECT_TRUE(p.ScreenShows("[ Blockbefehle ]")) << p.Screen();

  test::ProgramRun q;
  q.Type("b");
  q.Keys({k::kEsc});  // the back item, by Esc
  q.Run();
  EXPECT_FALSE(q.ScreenShows("[ Blockbefehle ]")) << q.Screen();
  EXPECT_TRUE(q.ScreenShows("►Blockbefehle      →◄")) << q.Screen();

  test::ProgramRun r;
  r.Type("ce");  // "Cursor", then "zurück          ESC" by its hot letter E
  r.Run();
  EXPECT_TRUE(r.ScreenShows("[ RA-ZODO 2.03 ]")) << r.Screen();
  EXPECT_FALSE(r.ScreenShows("[ Cursor ]")) << r.Screen();
}

TEST(MainMenu, ItemsWithoutFunctionSaySo) {
  test::ProgramRun p;
  p.Type("b ");  // "linien zeichnen" has the blank as its hot letter
  p.Run();
  EXPECT_TRUE(p.ScreenShows("In dieser Version noch nicht vorhanden!")) << p.Screen();
}

// "Nein" quits without saving; "Zurück" (Esc) goes back to the editor with
// the text, as does a save that fails. From the menu's Quit as from Alt-X.
TEST(MainMenu, QuitAsksAboutAChangedTextAndOnlyNeinDropsIt) {
  // Each case gives the way to Quit, the keys that answer the question and whether the program
  // ends afterwards.
  const struct {
    const char* what;
    bool fromMenu;
    std::vector<int> answer;
    bool ends;
  } cases[] = {
      {"Nein", false, {'n'}, true},
      {"Esc", false, {k::kEsc}, false},
      {"Zurück", true, {'z'}, false},
      {"Ja, but the file is write-protected", true, {'j', k::kEnter}, false},
  };
  for (const auto& c : cases) {
    test::ProgramRun p;
    p.dir.Write("A.TXT", "alt\r\n");
    // Replacing the permissions with owner-read alone lets the text be loaded but makes the save
    // in the last case fail.
    std::filesystem::permissions(p.dir.Path() / "A.TXT", std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    p.Keys({k::kEsc});
    p.Type("neu ");
    if (c.fromMenu) {
      p.Keys({k::kEsc, k::kUp, k::kEnter});  // the menu's last item: Quit
    } else {
      p.Keys({k::AltLetter('X')});
    }
    p.Then([&] {
      EXPECT_TRUE(p.ScreenShows("WARNUNG: \"A.TXT\" wurde verändert! Speichern?")) << c.what;
    });
    for (int key : c.answer) {
      // An idle moment before each answer key keeps it from arriving in one burst with the keys
      // before it.
      p.terminal.PushIdle(1);
      p.Keys({key});
    }
    p.terminal.PushIdle(1);
    p.Type("x");  // typed in the editor, when the program is still there
    p.Run({"A.TXT"});
    EXPECT_EQ(p.Ended(), c.ends) << c.what << "\n" << p.Screen();
    if (!c.ends) {
      // Typing starts at column 10, so "alt" is followed by six blanks (3 + 6 = 9) and then "neu
      // ". The "x" directly behind it shows that the text and the cursor survived the question.
      EXPECT_EQ(p.app->editor.store.Stored(1), "alt      neu x") << c.what;
    }
    // The file keeps its old content in every case: "n" drops the change, Esc and "z" save
    // nothing, and "j" fails on writing.
    EXPECT_EQ(p.dir.Read("A.TXT"), "alt\r\n") << c.what;
  }
}

TEST(MainMenu, MovedMenuPositionIsKeptInTheConfiguration) {
  test::ProgramRun p;
  p.Type("66");  // two columns to the right
  p.Keys({k::AltLetter('X')});
  p.Run();
  ASSERT_TRUE(p.Ended());
  std::string cfg = p.dir.Read("RA-ZODO.CFG");
  // The numbers must stand on consecutive lines; the leading line break keeps "12" from matching
  // the end of a longer number such as 112.
  EXPECT_NE(cfg.find("\r\n12\r\n4\r\n36\r\n4\r\n"), std::string::npos) << cfg;
}

TEST(MainMenu, InputBoxTakesTypedText) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("Hallo");
  // The name box opens already filled, so Ctrl-Y has to clear it before "brief" is typed. The name
  // is then upper-cased and given the extension .TXT.
  p.Keys({k::F(2), k::Ctrl('Y')});  // NONAME.TXT: asks for a name; the field emptied
  p.Type("brief");
  p.Keys({k::kEnter});
  p.Type("Erster Brief");  // identification text of the pick list
  p.Keys({k::kEnter});
  p.Run();
  EXPECT_EQ(p.dir.Read("BRIEF.TXT"), "         Hallo\r\n");  // typed from the left margin
  EXPECT_NE(p.Row(25).find("Text:BRIEF.TXT"), std::string::npos) << p.Screen();
}

TEST(MainMenu, CommandLineParameters) {
  struct Case {
    std::vector<std::string> arguments;
    std::string document;  // "" : NONAME.TXT and no pick list
  } cases[] = {
      {{}, ""},
      {{"/NOSTAT"}, ""},
      {{"/nostat"}, ""},
      {{"a.txt", "b.txt"}, ""},
      {{"neu.txt"}, "NEU.TXT"},  // not there yet: the name is kept, upper-cased
  };
  for (const auto& c : cases) {
    test::ProgramRun p;
    p.dir.Write("a.txt", "a\r\n");
    p.Keys({k::kEsc});
    p.Run(c.arguments);
    const auto& ed = p.app->editor;
    EXPECT_TRUE(ed.store.IsBlank(1)) << c.arguments.size();
    if (c.document.empty()) {
      EXPECT_EQ(ed.state.documentName, "NONAME.TXT");
      EXPECT_FALSE(p.dir.Exists("RA-ZODO.PCK"));
    } else {
      EXPECT_EQ(ed.state.documentName, platform::CurrentDirectory() + "/" + c.document);
      EXPECT_TRUE(p.dir.Exists("RA-ZODO.PCK"));
    }
  }
}

TEST(MainMenu, BriefDruckerComesBackAfterEachItemButTheFirst) {
  test::ProgramRun p;
  p.Type("i");                                        // "brIef/Drucker"
  p.Keys({k::kDown, k::kDown, k::kDown, k::kEnter});  // "Datendatei definieren"
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("Name der Daten-Datei:")) << p.Screen(); });
  p.Type("ADRESSEN.DAT");
  p.Keys({k::kEnter});
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("[ Brief/Drucker ]")) << p.Screen();
    EXPECT_EQ(p.app->mainMenu.dataFileName, "ADRESSEN.DAT");
  });
  p.Keys({k::kEsc});  // "Zurück": the main menu again
  p.Then([&] {
    EXPECT_FALSE(p.ScreenShows("[ Brief/Drucker ]")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows("[ RA-ZODO 2.03 ]")) << p.Screen();
  });
  // Enter without a cursor key takes the first item, although the fourth was chosen last time: the
  // submenu opens at its top again.
  p.Type("i");
  p.Keys({k::kEnter});  // "Briefkopf erstellen": then the editor, with the frame
  p.Run();
  EXPECT_FALSE(p.ScreenShows("[ RA-ZODO 2.03 ]")) << p.Screen();
  EXPECT_TRUE(p.ScreenShows("Betreff")) << p.Screen();
  EXPECT_NE(p.Row(25).find("F1:Hilfe"), std::string::npos) << p.Screen();
}

TEST(MainMenu, CursorAndFormatItemsRunTheirCommandAndEnterTheEditor) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("Titel");
  p.Keys({k::kEnter, k::kEnter, k::kEsc});
  p.Type("c");          // "Cursor"
  p.Keys({k::kEnter});  // "textbeginn (^qR)"
  p.Then([&] {
    EXPECT_EQ(p.app->editor.state.cursorLine, 1);
    EXPECT_NE(p.Row(25).find("F1:Hilfe"), std::string::npos) << p.Screen();
  });
  p.Keys({k::kEsc});
  p.Type("r");          // "foRmatieren"
  p.Keys({k::kEnter});  // "zeile zentrieren (^oC)"
  p.Run();
  // 37 blanks put the five letters in columns 38 to 42, centred on column 40. The paragraph mark
  // \xff set by Enter stays at the end.
  EXPECT_EQ(p.app->editor.store.Stored(1), std::string(37, ' ') + "Titel\xff");
}

TEST(MainMenu, NeuKeepsTheTextAfterZurueck) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("bleibt");
  p.Keys({k::kEsc});
  // The menu comes back with its first item highlighted, so 13 steps reach the fourteenth, "Neu".
  // An item added above it would change this count.
  for (int i = 0; i < 13; ++i) p.Keys({k::kDown});
  p.Keys({k::kEnter, k::kEsc});  // "Neu", "Zurück"
  p.Run();
  EXPECT_EQ(p.app->editor.store.Stored(1), "         bleibt");
}

TEST(MainMenu, NeuAsksThenEmptiesTheText) {
  test::ProgramRun p;
  p.dir.Write("A.TXT", "alt\r\n");
  p.Keys({k::kEsc});
  p.Type("dazu");
  p.Keys({k::kEsc});
  for (int i = 0; i < 13; ++i) p.Keys({k::kDown});
  p.Keys({k::kEnter});  // "Neu"
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("WARNUNG: \"A.TXT\" wurde verändert! Speichern?")) << p.Screen();
  });
  p.Type("n");
  p.Run({"A.TXT"});
  EXPECT_TRUE(p.app->editor.store.IsBlank(1));
  EXPECT_EQ(p.app->editor.state.documentName, "NONAME.TXT");
  // The blanks where "alt" stood show that the screen was redrawn, not just the stored text
  // emptied.
  EXPECT_EQ(p.Row(1).substr(0, 3), "   ");
  EXPECT_NE(p.Row(25).find("Text:NONAME.TXT"), std::string::npos) << p.Screen();
  EXPECT_EQ(p.dir.Read("A.TXT"), "alt\r\n");
}

TEST(MainMenu, DtpSpeichernWritesOneLinePerParagraph) {
  test::ProgramRun p;
  // \xff ends a paragraph. The first three lines therefore become one, joined by single blanks,
  // with the indentation dropped and the run of blanks reduced to one.
  p.dir.Write("A.TXT", "  Der erste   Absatz\r\nhat drei\r\nZeilen.\xff\r\nZweiter.\xff\r\n");
  for (int i = 0; i < 4; ++i) p.Keys({k::kDown});
  p.Keys({k::kEnter, k::Ctrl('Y')});  // "dTp speichern", the field emptied
  p.Type("a");
  p.Keys({k::kEnter});  // A.ASC; the identification text
  p.Keys({k::kEnter});
  p.Run({"A.TXT"});
  EXPECT_EQ(p.dir.Read("A.ASC"), "Der erste Absatz hat drei Zeilen.\xff\r\nZweiter.\xff\r\n");
  EXPECT_EQ(p.app->editor.state.documentName, platform::CurrentDirectory() + "/A.ASC");
}

TEST(MainMenu, QuitWithJaSavesTheChangedText) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("Gruss");
  p.Keys({k::AltLetter('X')});
  // The quit waits for the whole save: first the file name, then the identification text, each
  // closed by its own Enter. Only then does the program end.
  p.Type("j");  // save: NONAME.TXT asks for a name
  p.Keys({k::Ctrl('Y')});
  p.Type("ende");
  p.Keys({k::kEnter, k::kEnter});
  p.Run();
  ASSERT_TRUE(p.Ended()) << p.Screen();
  EXPECT_EQ(p.ExitCode(), 0);
  EXPECT_EQ(p.dir.Read("ENDE.TXT"), "         Gruss\r\n");
  EXPECT_TRUE(p.dir.Exists("RA-ZODO.CFG"));
}

TEST(MainMenu, ShutdownRemovesTheFormLetterWorkFilesAndReturnsToTheStartDirectory) {
  test::ProgramRun p;
  p.dir.Write("MAIL.$$$", "x\r\n");
  p.dir.Write("MAIL.BAK", "y\r\n");
  p.dir.Write("MAIL.TXT", "bleibt\r\n");
  std::filesystem::create_directories(p.dir.Path() / "unter");
  // Leaves the program in another folder before it quits. Shutdown must return to the start
  // directory before it writes the configuration, or the file would land in "unter".
  p.Then([&] { ASSERT_TRUE(platform::ChangeDirectory("unter")); });  // as a file box leaves it
  p.Keys({k::AltLetter('X')});
  p.Run();
  ASSERT_TRUE(p.Ended());
  EXPECT_FALSE(p.dir.Exists("MAIL.$$$"));
  EXPECT_FALSE(p.dir.Exists("MAIL.BAK"));
  // Only the two work files go; another file with the same base name stays.
  EXPECT_TRUE(p.dir.Exists("MAIL.TXT"));
  EXPECT_TRUE(p.dir.Exists("RA-ZODO.CFG"));
  EXPECT_FALSE(p.dir.Exists("unter/RA-ZODO.CFG"));
  EXPECT_EQ(platform::CurrentDirectory(), p.app->ui.fileBox.startDirectory);
}

}  // namespace

namespace {

TEST(MainMenu, F1ShowsTheHelpOfTheHighlightedItemAltHTheHelpOnHelp) {
  test::ProgramRun p;
  std::vector<std::pair<int, int>> shown;
  p.Then([&] {
    // Records the menu and item numbers in place of opening the viewer, so no help file is needed
    // and no Esc to close it. It is set in the first step, before the first F1.
    p.app->mainMenu.showHelp = [&](int menu, int item) { shown.push_back({menu, item}); };
  });
  p.Keys({k::F(1), k::kDown, k::F(1)});  // "Editieren", "Laden"
  p.Type("b");                           // "Blockbefehle"
  p.Keys({k::kDown, k::kDown, k::F(1), k::AltLetter('H'), k::kEsc});
  p.Type("i");  // "brIef/Drucker"
  p.Keys({k::kEnd, k::F(1), k::kEsc});
  p.Type("c");
  p.Keys({k::kEnd, k::F(1)});
  p.Run();
  // The main menu is 1, so "Laden" gives {1, 2}; two steps down in "Blockbefehle" give {2, 3}.
  // Alt-H reports {88, 88} whatever is highlighted. End goes to the last item, the ninth of menu 5
  // and the seventh of menu 3.
  EXPECT_EQ(shown,
            (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 3}, {88, 88}, {5, 9}, {3, 7}}));
}

}  // namespace
