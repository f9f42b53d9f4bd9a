// Every way the program ends but the normal one leaves exactly one recovery
// copy of a changed text, and none of an unchanged one.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "platform/dos_names.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

// The recovery copies (NAME.R01 .. NAME.R99) in the directory.
std::vector<std::string> RecoveryCopies(const std::filesystem::path& dir) {
  // Compared without a directory part, so each name is the bare file name, such as NONAME.R01.
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    // The extension includes its dot, so ".R01" has four characters and the letter stands at index
    // 1. The comparison is case-sensitive: a copy named in small letters is not counted.
    if (ext.size() == 4 && ext[1] == 'R') found.push_back(entry.path().filename().string());
  }
  // A directory is iterated in no fixed order; sorting lets the result be compared with a fixed
  // list.
  std::sort(found.begin(), found.end());
  return found;
}

// A simulated signal is held outside the ProgramRun, so it outlives the program it was meant for.
// Clearing it on both sides of each test keeps it from ending the next program that runs.
class ProgramEnd : public ::testing::Test {
 protected:
  void SetUp() override { platform::ClearSignals(); }
  void TearDown() override { platform::ClearSignals(); }
};

TEST_F(ProgramEnd, EveryAbnormalEndLeavesOneRecoveryCopy) {
  struct Case {
    const char* name;
    // The script only queues keys and actions; nothing happens until Run() works through them.
    std::function<void(test::ProgramRun&)> script;  // after "verloren?" was typed
    int code;
  };
  // Returns an action rather than raising the signal at once. The number is captured by value
  // because the action runs later, inside Run(), when this call has long returned.
  auto signal = [](int signo) { return [signo] { platform::SimulateSignal(signo); }; };
  const Case cases[] = {
      {"SIGTERM in the editor", [&](test::ProgramRun& p) { p.Then(signal(SIGTERM)); },
       128 + SIGTERM},
      {"SIGHUP in a submenu",
       [&](test::ProgramRun& p) {
         p.Keys({k::kEsc});
         p.Type("b");
         p.Then(signal(SIGHUP));
       },
       128 + SIGHUP},
      {"SIGTERM at the question of the shutdown",
       [&](test::ProgramRun& p) {
         // The text is changed, so Alt-X asks about it first, and the signal arrives while that
         // question is open.
         p.Keys({k::AltLetter('X')});
         p.Then(signal(SIGTERM));
       },
       128 + SIGTERM},
      {"a fatal error",
       [](test::ProgramRun& p) { p.Then([] { throw platform::ProgramExit(203); }); }, 203},
  };
  for (const Case& c : cases) {
    platform::ClearSignals();
    // A new program and directory for each case, so the first free number is R01 each time.
    test::ProgramRun p;
    p.Keys({k::kEsc});
    p.Type("verloren?");
    c.script(p);
    p.Run();
    platform::ClearSignals();
    ASSERT_TRUE(p.Ended()) << c.name << "\n" << p.Screen();
    EXPECT_EQ(p.ExitCode(), c.code) << c.name;
    // Comparing the whole list checks the number of copies as well as the name: a second copy,
    // R02, would fail here.
    EXPECT_EQ(RecoveryCopies(p.dir.Path()), std::vector<std::string>{"NONAME.R01"}) << c.name;
    // The nine blanks are the left margin: typing in a new document begins in column 10.
    EXPECT_EQ(p.dir.Read("NONAME.R01"), "         verloren?\r\n") << c.name;
    // Drops the first line of the exit text and compares the rest in full, so further text after
    // the path would fail too.
    EXPECT_EQ(p.ExitText().substr(p.ExitText().find('\n') + 1),
              "Der ungesicherte Text steht in " + platform::CurrentDirectory() + "/NONAME.R01.")
        << c.name;
  }
}

// No copy can lie beside the document (every number is taken): it goes
// where the program keeps its own files, and the end says where.
TEST_F(ProgramEnd, ACopyThatCannotLieBesideTheDocumentGoesToTheProgramsDirectory) {
  test::ProgramRun p;
  std::filesystem::create_directory(p.dir.Path() / "voll");
  p.dir.Write("voll/BRIEF.TXT", "alt\r\n");
  // Directories take all the names from BRIEF.R01 to BRIEF.R99, so no file can be created or
  // replaced under them.
  for (int i = 1; i <= 99; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "voll/BRIEF.R%02d", i);
    std::filesystem::create_directory(p.dir.Path() / name);
  }
  p.Keys({k::kEsc});
  p.Type("neu ");
  p.Then([] { platform::SimulateSignal(SIGTERM); });
  p.Run({"voll/BRIEF.TXT"});
  platform::ClearSignals();
  ASSERT_TRUE(p.Ended());
  // Typing starts in column 10, behind "alt" and six blanks, which puts "neu" on the loaded line.
  // The blank typed after it is not in the copy.
  EXPECT_EQ(p.dir.Read("BRIEF.R01"), "alt      neu\r\n");
  EXPECT_NE(p.ExitText().find("Der ungesicherte Text steht in " + platform::CurrentDirectory() +
                              "/BRIEF.R01."),
            std::string::npos)
      << p.ExitText();
}

TEST_F(ProgramEnd, AnInternalErrorLeavesOneRecoveryCopyAndPassesOn) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("Text");
  p.Then([] { throw std::runtime_error("kaputt"); });
  // Unlike ProgramExit, which becomes an exit code, this exception leaves Run() itself. The copy
  // must therefore be written before the exception gets out.
  EXPECT_THROW(p.Run(), std::runtime_error);
  EXPECT_EQ(RecoveryCopies(p.dir.Path()), std::vector<std::string>{"NONAME.R01"});
}

TEST_F(ProgramEnd, AnUnchangedTextLeavesNoCopy) {
  test::ProgramRun p;
  // The document is loaded but no key is typed, so the signal finds nothing unsaved.
  p.dir.Write("A.TXT", "gesichert\r\n");
  p.Then([] { platform::SimulateSignal(SIGTERM); });
  p.Run({"A.TXT"});
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.ExitCode(), 128 + SIGTERM);
  EXPECT_TRUE(RecoveryCopies(p.dir.Path()).empty());
}

// What a command set for a while is set back as the end passes: the editor's
// mouse steps, the screen saver's clock and picture, a question on the message
// line.
TEST_F(ProgramEnd, PairedStateIsUndoneAsTheEndPasses) {
  auto sigterm = [] { platform::SimulateSignal(SIGTERM); };
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Then([&] { EXPECT_EQ(p.app->ui.keyboard.mouseSensitivity, 1); });  // 7 / 5 in the editor
  p.Keys({k::Ctrl('X')});
  // Three seconds without a key let the screen saver run before the action looks at its state.
  p.terminal.PushIdle(3000);
  p.terminal.PushAction([&] {
    EXPECT_FALSE(p.app->ui.keyboard.ClockInstalled());
    sigterm();
  });
  // More idle time after the signal gives the program further looks for input at which to notice
  // it.
  p.terminal.PushIdle(1000);
  p.Run();
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.ExitCode(), 128 + SIGTERM);
  // Back from the editor's value of 1 (7 / 5 in whole numbers) to the 7 that applies outside it.
  EXPECT_EQ(p.app->ui.keyboard.mouseSensitivity, 7);
  EXPECT_TRUE(p.app->ui.keyboard.ClockInstalled());
  EXPECT_FALSE(p.app->ui.screen.PageSaved(10));
  EXPECT_NE(p.Row(25).find("F1:Hilfe"), std::string::npos) << p.Screen();

  // The signal that ended p would otherwise end q as well, before it reached its question.
  platform::ClearSignals();
  test::ProgramRun q;
  q.Keys({k::kEsc});
  q.Type("alt");
  q.Keys({k::Ctrl('Q')});
  q.Type("a");
  // Ctrl-Y empties the input field first, so that text already in it does not mix with the word
  // typed next.
  q.Keys({k::Ctrl('Y')});
  q.Type("alt");
  q.Keys({k::kEnter, k::Ctrl('Y')});
  q.Type("neu");
  q.Keys({k::kEnter, k::kEnter});  // no options
  q.Then([&] {
    // Makes sure the question is really open when the signal comes; otherwise its absence at the
    // end would prove nothing.
    EXPECT_TRUE(q.ScreenShows("Wort ersetzen? (J/N/ESC)")) << q.Screen();
    sigterm();
  });
  q.terminal.PushIdle(1000);
  q.Run();
  ASSERT_TRUE(q.Ended()) << q.Screen();
  EXPECT_FALSE(q.ScreenShows("Wort ersetzen?")) << q.Screen();
}

}  // namespace
