// The whole program on the headless terminal: a letter typed, formatted,
// saved and reloaded; loading through the file box and the pick list; long
// files; the tall screen; the screen saver; the configuration after a run.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/editor_keys.h"
#include "editor/pick_list.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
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
  p.Type("vielen herzlichen Dank fuer Ihren Brief vom 12. Maerz. Gerne senden wir "
         "Ihnen unser Angebot fuer die Lieferung von Aktenordnern in den Farben blau und grau.");
  p.Keys({k::kEnter, k::kEnter});
  p.Type("Mit freundlichen Gruessen");
  p.Keys({k::kEnter});
  // Typed with word wrap between the margins 10 and 70, the wrapped line justified.
  const std::string typedText = "         Sehr geehrter Herr Meier," + M + "\r\n" + M + "\r\n" +
                                "         vielen herzlichen Dank fuer Ihren Brief vom 12. Maerz. Gerne\r\n"
                                "         senden wir  Ihnen  unser  Angebot  fuer  die  Lieferung  von\r\n"
                                "         Aktenordnern in den Farben blau und grau." + M + "\r\n" + M + "\r\n" +
                                "         Mit freundlichen Gruessen" + M + "\r\n";
  p.Then([&] {
    std::string text;
    for (int n = 1; n <= p.app->editor.store.highest; ++n) text += p.app->editor.store.Stored(n) + "\r\n";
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
                                "         grau." + M + "\r\n" + M + "\r\n" +
                                "         Mit freundlichen Gruessen" + M + "\r\n";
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
  for (int n = 1; n <= p.app->editor.store.highest; ++n) out.push_back(p.app->editor.store.Stored(n));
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
  p.Type("n");  // not saved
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

}  // namespace
