/*
 * Runs a program as the child of a pseudo-terminal and plays the terminal for it. What the child
 * writes is read by ReadOnce, kept in output_ and fed to the emulator, whose answers to queries go
 * back through Send. There is no background thread: output is read only while a call is inside
 * Pump, and the waits are loops around Pump. Start has to come before anything that needs the
 * child, and Reap fills status_ once.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace e2e {

std::string ProgramPath() {
  // An empty variable counts as unset.
  if (const char* path = std::getenv("RAZODO_BINARY"); path && *path) return path;
  // Run by hand from the build tree: build/tests/e2e_tests next to build/ra-zodo.
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  // The first parent_path drops the file name, the second the folder: build/tests/e2e_tests leads
  // to build/ra-zodo.
  auto beside = self.parent_path().parent_path() / "ra-zodo";
  return std::filesystem::exists(beside, ec) ? beside.string() : "";
}

PtySession::PtySession(int rows, int columns)
    : screen_(rows, columns), rows_(rows), columns_(columns) {}

PtySession::~PtySession() {
  // SIGKILL cannot be caught, so the blocking wait that follows comes to an end and leaves no
  // zombie.
  if (pid_ > 0 && !status_.ended) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) ::close(master_);
}

bool PtySession::Start() {
  const std::string program = ProgramPath();
  if (program.empty()) return false;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(columns_);
  // The child gets the pseudo-terminal as its controlling terminal, which is why closing the
  // master later reaches it as SIGHUP. The size is set here so that it is right from the program's
  // first look.
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    if (::chdir(directory_.Path().c_str()) != 0) ::_exit(126);
    ::setenv("TERM", term.c_str(), 1);
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    ::unsetenv("RAZODO_OUTPUT");
    ::unsetenv("ESCDELAY");
    // The settings go to the session's own directory, never the user's.
    ::setenv("XDG_CONFIG_HOME", (directory_.Path() / ".config").c_str(), 1);
    // putenv keeps the pointer, not a copy; the strings live until execv. This runs after the
    // unsetenv calls, so a test's own RAZODO_OUTPUT survives.
    for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // True only means the fork worked; a failed execv shows up later as exit code 127.
  return true;
}

void PtySession::Send(std::string_view bytes) {
  while (master_ >= 0 && !bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(std::size_t(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // With the input queue full, the program may itself be stuck writing; reading its output
      // lets it get back to its input.
      Pump(5ms);  // let the program read
    } else {
      return;
    }
  }
}

bool PtySession::ReadOnce() {
  if (master_ < 0) return false;
  char buf[16384];
  ssize_t n = ::read(master_, buf, sizeof buf);
  // Nothing to read yet, end of output and a read error all look the same to the caller.
  if (n <= 0) return false;
  output_.append(buf, std::size_t(n));
  screen_.Feed(std::string_view(buf, std::size_t(n)));
  std::string replies = screen_.TakeReplies();
  if (!replies.empty()) Send(replies);
  return true;
}

void PtySession::Pump(Millis time) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  for (;;) {
    // Draining comes before the time check, so a time of 0 still reads what is waiting.
    while (ReadOnce()) {
    }
    auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    if (master_ < 0) {
      ::usleep(useconds_t(std::min<long>(left.count(), 20)) * 1000);
      continue;
    }
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, int(std::min<long>(left.count(), 20))) < 0 && errno != EINTR) return;
  }
}

bool PtySession::WaitFor(const std::function<bool()>& condition, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Pump();
    // Checked before the deadline, so even a zero time-out tests the condition once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pump(20ms);
  }
}

bool PtySession::WaitForText(std::string_view utf8, Millis timeout) {
  return WaitFor([&] { return screen_.Contains(utf8); }, timeout);
}

bool PtySession::WaitForTextGone(std::string_view utf8, Millis timeout) {
  return WaitFor([&] { return !screen_.Contains(utf8); }, timeout);
}

void PtySession::Resize(int rows, int columns) {
  // Output drawn for the old size must reach the emulator before its size changes.
  Pump();
  rows_ = rows;
  columns_ = columns;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  if (master_ >= 0) ::ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the program
  screen_.Resize(rows, columns);
}

void PtySession::Hangup() {
  Pump();
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtySession::Signal(int signo) {
  // Once reaped, the process number may belong to another process.
  if (pid_ > 0 && !status_.ended) ::kill(pid_, signo);
}

void PtySession::Reap(bool wait) {
  if (pid_ <= 0 || status_.ended) return;
  int st = 0;
  pid_t r = ::waitpid(pid_, &st, wait ? 0 : WNOHANG);
  // With WNOHANG, waitpid returns 0 while the child still runs.
  if (r != pid_) return;
  status_.ended = true;
  if (WIFEXITED(st)) status_.code = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) status_.signal = WTERMSIG(st);
}

ExitStatus PtySession::WaitForExit(Millis timeout) {
  WaitFor(
      [&] {
        Reap(false);
        return status_.ended;
      },
      timeout);
  // The program may have written between the last read and its exit.
  Pump();  // what it sent last
  return status_;
}

}  // namespace e2e
