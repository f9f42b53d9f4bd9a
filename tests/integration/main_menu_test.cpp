#include <gtest/gtest.h>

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

TEST(MainMenu, QuitAsksAboutAChangedTextNoAndEscDoNotSave) {
  for (int answer : {int('n'), int(k::kEsc)}) {
    test::ProgramRun p;
    p.Keys({k::kEsc});
    p.Type("Text");
    p.Keys({k::AltLetter('X')});
    p.Run();
    EXPECT_TRUE(p.ScreenShows("WARNUNG: \"NONAME.TXT\" wurde verändert! Speichern?")) << p.Screen();
    p.terminal.PushKey(uint8_t(answer), answer < 128);
    try {
      p.app->ShutDown();
    } catch (const platform::InputExhausted&) {
      ADD_FAILURE() << "the question did not take the answer " << answer;
    }
    EXPECT_FALSE(p.dir.Exists("NONAME.TXT"));
  }
}

TEST(MainMenu, MovedMenuPositionIsKeptInTheConfiguration) {
  test::ProgramRun p;
  p.Type("66");  // two columns to the right
  p.Keys({k::AltLetter('X')});
  p.Run();
  ASSERT_TRUE(p.Ended());
  std::string cfg = p.dir.Read("RA-ZODO.CFG");
  EXPECT_NE(cfg.find("\r\n12\r\n4\r\n36\r\n4\r\n"), std::string::npos) << cfg;
}

TEST(MainMenu, InputBoxTakesTypedText) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("Hallo");
  p.Keys({k::F(2), k::Ctrl('Y')});  // NONAME.TXT: asks for a name; the field emptied
  p.Type("brief");
  p.Keys({k::kEnter});
  p.Type("Erster Brief");  // identification text of the pick list
  p.Keys({k::kEnter});
  p.Run();
  EXPECT_EQ(p.dir.Read("BRIEF.TXT"), "         Hallo\r\n");  // typed from the left margin
  EXPECT_NE(p.Row(25).find("Text:BRIEF.TXT"), std::string::npos) << p.Screen();
}

}  // namespace
