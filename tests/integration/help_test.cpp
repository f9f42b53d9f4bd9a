// The help viewer through the program's own keys: F1 and Alt-H in the menus,
// with the help file the build made beside the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;
namespace fs = std::filesystem;

// The help file of the build; the test programs live in its "tests" folder.
void CopyHelpFile(test::ProgramRun& p) {
  const fs::path built =
      fs::canonical("/proc/self/exe").parent_path().parent_path() / "RA-ZODO.HLP";
  fs::copy_file(built, p.dir.Path() / "RA-ZODO.HLP");
}

TEST(Help, F1ShowsTheHighlightedItemOfTheMainMenuAndOfASubmenu) {
  test::ProgramRun p;
  CopyHelpFile(p);
  p.Keys({k::kDown, k::F(1)});  // "Laden"
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("─ Text laden (F3) ─")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows("Lädt einen Text von der Platte in den Editor.")) << p.Screen();
  });
  p.Keys({k::kEsc});
  p.Type("b");                                                // "Blockbefehle"
  p.Keys({k::kDown, k::kDown, k::kDown, k::kDown, k::F(1)});  // "löschen"
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows(" Block löschen (Strg-KY) ")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows("[ Blockbefehle ]")) << p.Screen();
  });
  p.Keys({k::kEnter, k::AltLetter('H')});
  p.Then([&] { EXPECT_TRUE(p.ScreenShows(" Allgemeine Hilfe ")) << p.Screen(); });
  p.Keys({k::kEsc});
  p.Run();
  // Closed again: the submenu is back with "löschen" highlighted.
  EXPECT_FALSE(p.ScreenShows("Allgemeine Hilfe")) << p.Screen();
  EXPECT_TRUE(p.ScreenShows("►löschen             (^kY)◄")) << p.Screen();
}

TEST(Help, WithoutAHelpFileF1SaysSo) {
  test::ProgramRun p;
  // Nowhere to look but the (empty) current directory.
  p.Then([&] { p.app->ui.help.directories.clear(); });
  p.Keys({k::F(1)});
  p.Run();
  EXPECT_TRUE(p.ScreenShows("Hilfedatei kann nicht gefunden werden!")) << p.Screen();
}

}  // namespace
