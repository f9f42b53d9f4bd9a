// The character pickers in the whole program: Ctrl-F5 chooses the fill
// character that F5 types, Ctrl-S types a special character, Ctrl-A puts a
// character into an input box field; the fill character is kept in the
// configuration.
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

// Line n of the document as UTF-8, without its indentation, trailing blanks
// and paragraph mark.
std::string Text(const test::ProgramRun& p, int n) {
  std::string line(p.app->editor.store.Stored(n));
  std::erase(line, char(255));
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  line = line.substr(first);
  line.erase(line.find_last_not_of(' ') + 1);
  return platform::Cp437ToUtf8(line);
}

TEST(Pickers, FillCharacterSpecialCharactersAndAFieldThroughTheKeys) {
  test::ProgramRun p;
  int checks = 0;
  p.Keys({k::kEsc});  // from the menu to the editor

  // Ctrl-F5 opens the ASCII table on the fill character "F" with its hint;
  // the choice becomes the fill character and nothing is typed.
  p.Keys({k::CtrlF(5)});
  p.Then([&] {
    ++checks;
    EXPECT_NE(p.Row(4).find("┌── ASCII # 070 ──┐"), std::string::npos) << p.Screen();
    EXPECT_NE(p.Row(25).find("ASCII-Zeichen Auswahlbox"), std::string::npos) << p.Screen();
  });
  p.Keys({k::kRight, k::kEnter});
  p.Then([&] {
    ++checks;
    EXPECT_EQ(Text(p, 1), "");
    EXPECT_EQ(p.app->editor.fillChar, 'G');
    EXPECT_EQ(p.app->ui.screen.OpenWindows(), 1);  // the base window only
    EXPECT_NE(p.Row(25).find("F1:Hilfe"), std::string::npos) << p.Screen();
  });
  p.Keys({k::F(5)});

  // Ctrl-S: right three times, down, Enter types ó; the next Ctrl-S opens
  // on ó again.
  p.Keys({k::Ctrl('S'), k::kRight, k::kRight, k::kRight, k::kDown, k::kEnter});
  p.Keys({k::Ctrl('S'), k::kEnter});
  p.Then([&] {
    ++checks;
    EXPECT_EQ(Text(p, 1), "Góó");
  });

  // Code 255 becomes a blank fill character.
  p.Keys({k::CtrlF(5), k::kEnd, k::kEnter, k::F(5)});
  p.Type("x");
  p.Then([&] {
    ++checks;
    EXPECT_EQ(Text(p, 1), "Góó x");
    EXPECT_EQ(p.app->editor.fillChar, ' ');
  });

  // Ctrl-A in the search word's field: the table opens on the blank, its
  // choice (é) goes into the field, and the search finds it.
  p.Keys({k::Ctrl('Q')});
  p.Type("f");
  p.Keys({k::Ctrl('A')});
  p.Then([&] {
    ++checks;
    EXPECT_NE(p.Row(4).find("ASCII # 032"), std::string::npos) << p.Screen();
  });
  p.Keys({k::kHome, k::kPgDn, k::kPgDn});     // code 0, then page 128, code 128 (Ç)
  p.Keys({k::kRight, k::kRight, k::kEnter});  // é
  p.Then([&] {
    ++checks;
    EXPECT_TRUE(p.ScreenShows("Suchwort")) << p.Screen();
    EXPECT_TRUE(p.ScreenShows("é")) << p.Screen();
  });
  p.Keys({k::kEnter, k::kEnter});  // the word, no options
  // The search has left the cursor on the empty line after the text; the
  // fill character is now the table's character, é.
  p.Keys({k::F(5)});
  p.Then([&] {
    ++checks;
    EXPECT_EQ(p.app->editor.search.findWord, "é"_cp);
    EXPECT_EQ(p.app->editor.state.cursorLine, 2);
    EXPECT_EQ(Text(p, 2), "é");
    EXPECT_EQ(Text(p, 1), "Góó x");
  });
  p.Run();
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(checks, 7);
}

TEST(Pickers, TheFillCharacterIsKeptInTheConfiguration) {
  test::ProgramRun p;
  int checks = 0;
  p.Keys({k::kEsc, k::CtrlF(5), k::kHome, k::kDown, k::kDown, k::kDown, k::kDown, k::kDown,
          k::kRight, k::kRight, k::kEnter});  // code 42
  p.Keys({k::AltLetter('X')});
  p.Run();
  ASSERT_TRUE(p.Ended());
  const std::string cfg = p.dir.Read("RA-ZODO.CFG");
  EXPECT_NE(cfg.find("\r\n0\r\n*\r\n10\r\n"), std::string::npos) << cfg;

  // The next start: Ctrl-F5 opens on "*", Esc keeps it, F5 types it.
  p.Keys({k::kEsc, k::CtrlF(5)});
  p.Then([&] {
    ++checks;
    EXPECT_NE(p.Row(4).find("ASCII # 042"), std::string::npos) << p.Screen();
  });
  p.Keys({k::kDown, k::kEsc, k::F(5)});
  p.Then([&] {
    ++checks;
    EXPECT_EQ(Text(p, 1), "*");
  });
  p.Run();
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(checks, 2);
}

}  // namespace
