// Undo and redo in the whole program: menu commands are steps like keys, and
// "Neu" and "dtP laden" start the history anew.
#include <gtest/gtest.h>

#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;
const std::string M(1, char(255));

std::vector<std::string> Lines(const test::ProgramRun& p) {
  std::vector<std::string> out;
  for (int n = 1; n <= p.app->editor.store.LastNonEmpty(); ++n)
    out.emplace_back(p.app->editor.store.Stored(n));
  return out;
}

TEST(Undo, AMenuCommandIsOneStepOfTheEditor) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("eins zwei drei");
  p.Keys({k::kEsc});
  // "foRmatieren" / "zeile zentrieren" centres the line between the margins;
  // the editor comes back after it.
  for (int i = 0; i < 10; ++i) p.Keys({k::kDown});
  p.Keys({k::kEnter, k::kEnter});
  p.Then([&] {
    ASSERT_EQ(Lines(p).size(), 1u);
    EXPECT_GT(Lines(p)[0].find("eins zwei drei"), 9u) << p.Screen();
  });
  p.Keys({k::AltLetter('U')});
  p.Then([&] {
    EXPECT_EQ(Lines(p), (std::vector<std::string>{"         eins zwei drei"}));
    EXPECT_EQ(p.terminal.Bells(), 0);
  });
  p.Keys({k::AltLetter('U'), k::AltLetter('U'), k::AltLetter('U')});
  p.Then([&] {
    EXPECT_TRUE(Lines(p).empty());
    EXPECT_EQ(p.terminal.Bells(), 0);
  });
  p.Keys({k::AltLetter('U')});
  p.Run();
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(p.terminal.Bells(), 1);  // nothing left to undo
}

TEST(Undo, NeuAndDtpLadenStartWithNoSteps) {
  test::ProgramRun p;
  p.dir.Write("MODUL.TXT", "Ein Baustein.\r\n");
  p.Keys({k::kEsc});
  p.Type("alt");
  p.Keys({k::kEsc});
  for (int i = 0; i < 5; ++i) p.Keys({k::kDown});
  p.Keys({k::kEnter});  // "dtP laden"
  p.Type("n");          // the changed text is not saved
  p.Type("m");
  p.Keys({k::kEnter});  // MODUL.TXT, typed in as the editor comes back
  p.Keys({k::AltLetter('U')});
  p.Run();
  ASSERT_FALSE(p.Ended());
  EXPECT_EQ(Lines(p), (std::vector<std::string>{"         Ein Baustein." + M}));
  EXPECT_EQ(p.terminal.Bells(), 1);
}

}  // namespace
