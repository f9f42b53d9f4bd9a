// The real program in a pseudo-terminal: start, clock, Alt-X, window size
// changes, and the terminal given back however the program ends.
#include <gtest/gtest.h>
#include <vterm.h>

#include <csignal>
#include <regex>

#include "pty_session.h"

namespace {

using e2e::PtySession;
using namespace std::chrono_literals;

bool IsTime(const std::string& s) {
  static const std::regex time("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");
  return std::regex_match(s, time);
}

// Starts the program and waits for its first picture: the clock at row 1.
void StartAndWaitForClock(PtySession& s) {
  ASSERT_TRUE(s.Start()) << "RAZODO_BINARY=" << e2e::ProgramPath();
  ASSERT_TRUE(s.WaitFor([&] { return IsTime(s.Text(73, 1, 8)); })) << s.Dump();
}

// The user's terminal after the program: main screen, cursor shown, no mouse
// reporting, and the lines written before the program started still there.
void ExpectTerminalGivenBack(const PtySession& s) {
  EXPECT_FALSE(s.Screen().AltScreen());
  EXPECT_TRUE(s.Screen().CursorVisible());
  EXPECT_EQ(s.Screen().MouseMode(), VTERM_PROP_MOUSE_NONE);
  EXPECT_TRUE(s.Screen().Contains("RA-Zodo  Version 2.03")) << s.Dump();
}

TEST(Program, ShowsTheClockInTheTopRowAndItTicks) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForClock(s));
  EXPECT_TRUE(s.Screen().AltScreen());
  const e2e::ShownCell cell = s.Screen().At(73, 1);
  EXPECT_EQ(cell.fg, 15);  // attribute 79: white on red
  EXPECT_EQ(cell.bg, 1);
  const std::string first = s.Text(73, 1, 8);
  EXPECT_TRUE(s.WaitFor([&] { return IsTime(s.Text(73, 1, 8)) && s.Text(73, 1, 8) != first; }, 5s))
      << "still " << first;
}

TEST(Program, AltXEndsWithExitCodeZeroAndTheTerminalBack) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForClock(s));
  s.Send("\x1bx");
  e2e::ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended) << s.Dump();
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.code, 0);
  ExpectTerminalGivenBack(s);
}

TEST(Program, CursorKeysAndTheMouseDoNotEndIt) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForClock(s));
  s.Send("\x1b[A\x1b[1;5D\x1b[<35;3;3M\x1b[<35;30;20M");
  EXPECT_FALSE(s.WaitForExit(300ms).ended);
  s.Send("\x1b[120;3u");  // Alt-X as a terminal with the CSI-u keyboard sends it
  EXPECT_EQ(s.WaitForExit().code, 0);
}

struct EndingSignal {
  int signo;
  int exitCode;  // -1: the program dies of the signal
};

class ProgramEnds : public ::testing::TestWithParam<EndingSignal> {};

TEST_P(ProgramEnds, TheTerminalIsGivenBack) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForClock(s));
  s.Signal(GetParam().signo);
  e2e::ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended);
  if (GetParam().exitCode >= 0) {
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.code, GetParam().exitCode);
  } else {
    EXPECT_EQ(end.signal, GetParam().signo);
  }
  ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEnds,
                         ::testing::Values(EndingSignal{SIGTERM, 128 + SIGTERM},
                                           EndingSignal{SIGHUP, 128 + SIGHUP},
                                           EndingSignal{SIGSEGV, -1}, EndingSignal{SIGABRT, -1}),
                         [](const auto& testInfo) {
                           return "signal" + std::to_string(testInfo.param.signo);
                         });

TEST(Program, EndsWhenItsTerminalIsClosed) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForClock(s));
  s.Hangup();
  e2e::ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.code, 128 + SIGHUP);
}

TEST(Program, AResizeRedrawsEverything) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForClock(s));
  // Something the program did not draw; the redraw after the resize replaces it.
  s.Scribble("\x1b[0m\x1b[10;10HGARBAGE");
  ASSERT_TRUE(s.Screen().Contains("GARBAGE"));
  s.Resize(30, 100);
  ASSERT_TRUE(s.WaitForTextGone("GARBAGE")) << s.Dump();
  EXPECT_TRUE(s.WaitFor([&] { return IsTime(s.Text(73, 1, 8)); }));
  EXPECT_EQ(s.Screen().At(60, 10).bg, 7);   // the program's text colours, not the terminal's default
  EXPECT_EQ(s.Screen().At(90, 10).bg, -1);  // beyond column 80 the terminal stays as it is
}

TEST(Program, ASmallWindowShowsANoticeUntilItGrows) {
  PtySession s;
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForClock(s));
  s.Resize(20, 60);
  ASSERT_TRUE(s.WaitForText("Bitte das Fenster auf mindestens 80 x 25")) << s.Dump();
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForTextGone("Bitte das Fenster")) << s.Dump();
  EXPECT_TRUE(s.WaitFor([&] { return IsTime(s.Text(73, 1, 8)); })) << s.Dump();
  s.Send("\x1bx");
  EXPECT_EQ(s.WaitForExit().code, 0);
}

TEST(Program, StartedInASmallWindow) {
  PtySession s(24, 80);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText("(jetzt 80 x 24)")) << s.Dump();
  s.Resize(25, 80);
  EXPECT_TRUE(s.WaitFor([&] { return IsTime(s.Text(73, 1, 8)); })) << s.Dump();
  // Keys still work while the notice is shown.
  s.Resize(24, 80);
  ASSERT_TRUE(s.WaitForText("Bitte das Fenster")) << s.Dump();
  s.Send("\x1bx");
  e2e::ExitStatus end = s.WaitForExit();
  EXPECT_EQ(end.code, 0);
  ExpectTerminalGivenBack(s);
}

TEST(Program, DrawsThroughNcursesWhenAskedTo) {
  PtySession s;
  s.environment.push_back("RAZODO_OUTPUT=ncurses");
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForClock(s));
  s.Scribble("\x1b[0m\x1b[10;10HGARBAGE");
  s.Resize(30, 90);
  ASSERT_TRUE(s.WaitForTextGone("GARBAGE")) << s.Dump();
  s.Send("\x1bx");
  EXPECT_EQ(s.WaitForExit().code, 0);
  ExpectTerminalGivenBack(s);
}

TEST(Program, ATerminalThatCannotPlaceItsCursorIsRefused) {
  PtySession s;
  s.term = "dumb";
  ASSERT_TRUE(s.Start());
  e2e::ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended) << s.Dump();
  EXPECT_EQ(end.code, 1);
  EXPECT_TRUE(s.Screen().Contains("in einem Terminal gestartet werden")) << s.Dump();
}

}  // namespace
