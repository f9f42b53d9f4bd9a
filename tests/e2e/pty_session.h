#pragma once
// The real program in a pseudo-terminal, seen through a terminal emulator.
//
//   e2e::PtySession s;                 // ra-zodo (RAZODO_BINARY), 80 x 25,
//   ASSERT_TRUE(s.Start());            // TERM=xterm-256color, own temp dir
//   ASSERT_TRUE(s.WaitForText("RA-ZODO"));
//   s.Send("\x1bx");                   // Alt-X
//   auto end = s.WaitForExit();
//   EXPECT_EQ(end.code, 0);
//
// Every wait polls the terminal and gives up after its time-out (a test that
// fails never hangs). Rows and columns are 1-based, as the program counts.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_directory.h"
#include "vterm_screen.h"

namespace e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Time-outs generous enough for a loaded machine and the sanitizers.
constexpr Millis kWait = 10s;

struct ExitStatus {
  bool ended = false;  // false: still running when the wait gave up
  int code = -1;       // exit code when it exited
  int signal = 0;      // the signal that killed it, 0 when it exited
};

class PtySession {
 public:
  PtySession(int rows = 25, int columns = 80);
  ~PtySession();  // kills the program if it still runs, removes the directory
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Before Start: arguments, extra environment ("NAME=value").
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::string term = "xterm-256color";
  // The program's working directory (a fresh temporary one).
  const std::filesystem::path& Directory() const { return directory_.Path(); }

  bool Start();
  pid_t Pid() const { return pid_; }

  // Keys as the terminal would send them (UTF-8, escape sequences).
  void Send(std::string_view bytes);
  // Reads what the program sent for up to `time` (at least once, without waiting).
  void Pump(Millis time = 0ms);
  // Polls until the condition holds; false after the time-out.
  bool WaitFor(const std::function<bool()>& condition, Millis timeout = kWait);
  bool WaitForText(std::string_view utf8, Millis timeout = kWait);
  bool WaitForTextGone(std::string_view utf8, Millis timeout = kWait);

  // The terminal window changes its size (the program gets SIGWINCH).
  void Resize(int rows, int columns);
  void Signal(int signo);
  // The terminal window is closed: the program's side hangs up.
  void Hangup();

  // Waits for the program to end and reads what it sent until then.
  ExitStatus WaitForExit(Millis timeout = kWait);

  const VtScreen& Screen() const { return screen_; }
  // Feeds bytes to the emulator as if the program had sent them (to check
  // that a redraw replaces them).
  void Scribble(std::string_view bytes) { screen_.Feed(bytes); }
  std::string Row(int row) const { return screen_.Row(row); }
  std::string Text(int column, int row, int n) const { return screen_.Text(column, row, n); }
  std::string Dump() const { return screen_.Dump(); }
  // Everything the program sent so far.
  const std::string& Output() const { return output_; }

 private:
  bool ReadOnce();
  void Reap(bool wait);

  VtScreen screen_;
  int rows_, columns_;
  test::TempDirectory directory_{test::TempDirectory::kAside};
  int master_ = -1;
  pid_t pid_ = -1;
  ExitStatus status_;
  std::string output_;
};

// The program under test: RAZODO_BINARY (set by the test build), else the
// ra-zodo beside the test program's folder.
std::string ProgramPath();

}  // namespace e2e
