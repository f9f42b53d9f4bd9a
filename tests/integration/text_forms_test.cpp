// UTF-8 and LF documents through the program's own keys: new documents in
// the form the settings choose, a Linux text loaded with F3, changed and
// saved back after the question about its stand-ins, a UTF-8 text module.
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;
const std::string M(1, char(255));

TEST(TextForms, ALinuxTextIsLoadedChangedAndSavedInItsOwnForm) {
  test::ProgramRun p;
  p.dir.Write("RA-ZODO.LINUX", "NEWTEXT = utf-8\n");
  const std::string linux = "Erster Absatz,\nzweite Zeile.\n\n5 €\n";
  p.dir.Write("LINUX.TXT", linux);
  p.Keys({k::kEsc});
  p.Type("Grüße");
  p.Then([&] { EXPECT_NE(p.Row(1).find("UTF-8"), std::string::npos) << p.Row(1); });
  p.Keys({k::F(2), k::Ctrl('Y')});
  p.Type("gruss");
  p.Keys({k::kEnter});
  p.Type("Gruß");  // the pick list's identification
  p.Keys({k::kEnter});
  p.Then([&] { EXPECT_EQ(p.dir.Read("GRUSS.TXT"), "         Grüße\n"); });
  p.Keys({k::F(3)});
  p.Type("linux.txt");
  p.Keys({k::kEnter});
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("Ein Zeichen fehlt im Zeichensatz und steht als ¿ (in Zeile 4)."))
        << p.Screen();
  });
  p.Keys({k::kEnter});
  p.Then([] {});                              // the notice takes no keys typed ahead
  p.Keys({k::Ctrl('Y'), k::AltLetter('X')});  // the first line deleted, quit
  p.Type("j");                                // "wurde verändert! Speichern?"
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("LINUX.TXT enthält ein Zeichen, das der Zeichensatz nicht kennt;"))
        << p.Screen();
  });
  p.Type("j");
  p.Run();
  ASSERT_TRUE(p.Ended()) << p.Screen();
  EXPECT_EQ(p.dir.Read("LINUX.TXT"), "zweite Zeile.\n\n5 ¿\n");
  EXPECT_EQ(p.dir.Read("LINUX.BAK"), linux);
}

TEST(TextForms, AUtf8TextModuleIsTypedInWithItsStandIns) {
  test::ProgramRun p;
  p.dir.Write("MODUL.TXT", "Grüße €\n");
  p.Keys({k::kEsc, k::CtrlF(3)});
  p.Type("m");
  p.Keys({k::kEnter});
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("Ein Zeichen fehlt im Zeichensatz und steht als ¿ (in Zeile 1)."))
        << p.Screen();
  });
  p.Keys({k::kEnter});
  p.Run();
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(p.app->editor.store.Stored(1), "         Grüße ¿"_cp + M);
  EXPECT_EQ(p.Row(1).find("UTF-8"), std::string::npos) << "the document keeps its form";
}

// "dtP laden" of a Linux text: each paragraph (a block of lines) is typed
// as one line and so wrapped to the margins, as a DTP text's paragraph is.
TEST(TextForms, DtpLadenWrapsTheParagraphsOfALinuxText) {
  test::ProgramRun p;
  p.dir.Write("MODUL.TXT",
              "Ein Absatz, der in der Datei\nüber drei kurze\nZeilen geht.\n\nZweiter.\n");
  for (int i = 0; i < 5; ++i) p.Keys({k::kDown});
  p.Keys({k::kEnter});  // "dtP laden"
  p.Type("m");
  p.Keys({k::kEnter});
  p.Run();
  ASSERT_FALSE(p.Ended());
  std::vector<std::string> lines;
  for (int n = 1; n <= p.app->editor.store.highest; ++n)
    lines.emplace_back(p.app->editor.store.Stored(n));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "         Ein Absatz, der in der Datei über drei kurze Zeilen geht."_cp + M,
                       M, "         Zweiter." + M}));
}

}  // namespace
