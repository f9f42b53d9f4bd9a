// Every way the program ends but the normal one leaves exactly one recovery
// copy of a changed text, and none of an unchanged one.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "platform/program_exit.h"
#include "platform/signals.h"
#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

// The recovery copies (NAME.R01 .. NAME.R99) in the directory.
std::vector<std::string> RecoveryCopies(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext.size() == 4 && ext[1] == 'R') found.push_back(entry.path().filename().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

class ProgramEnd : public ::testing::Test {
 protected:
  void SetUp() override { platform::ClearSignals(); }
  void TearDown() override { platform::ClearSignals(); }
};

TEST_F(ProgramEnd, EveryAbnormalEndLeavesOneRecoveryCopy) {
  struct Case {
    const char* name;
    std::function<void(test::ProgramRun&)> script;  // after "verloren?" was typed
    int code;
  };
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
         p.Keys({k::AltLetter('X')});
         p.Then(signal(SIGTERM));
       },
       128 + SIGTERM},
      {"a fatal error",
       [](test::ProgramRun& p) { p.Then([] { throw platform::ProgramExit(203); }); }, 203},
  };
  for (const Case& c : cases) {
    platform::ClearSignals();
    test::ProgramRun p;
    p.Keys({k::kEsc});
    p.Type("verloren?");
    c.script(p);
    p.Run();
    platform::ClearSignals();
    ASSERT_TRUE(p.Ended()) << c.name << "\n" << p.Screen();
    EXPECT_EQ(p.ExitCode(), c.code) << c.name;
    EXPECT_EQ(RecoveryCopies(p.dir.Path()), std::vector<std::string>{"NONAME.R01"}) << c.name;
    EXPECT_EQ(p.dir.Read("NONAME.R01"), "         verloren?\r\n") << c.name;
  }
}

TEST_F(ProgramEnd, AnInternalErrorLeavesOneRecoveryCopyAndPassesOn) {
  test::ProgramRun p;
  p.Keys({k::kEsc});
  p.Type("Text");
  p.Then([] { throw std::runtime_error("kaputt"); });
  EXPECT_THROW(p.Run(), std::runtime_error);
  EXPECT_EQ(RecoveryCopies(p.dir.Path()), std::vector<std::string>{"NONAME.R01"});
}

TEST_F(ProgramEnd, AnUnchangedTextLeavesNoCopy) {
  test::ProgramRun p;
  p.dir.Write("A.TXT", "gesichert\r\n");
  p.Then([] { platform::SimulateSignal(SIGTERM); });
  p.Run({"A.TXT"});
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.ExitCode(), 128 + SIGTERM);
  EXPECT_TRUE(RecoveryCopies(p.dir.Path()).empty());
}

}  // namespace
