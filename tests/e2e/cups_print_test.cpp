// One print through a real CUPS: a cupsd of the test's own on loopback
// ports, a raw queue whose device is a socket the test listens on (as many
// network printers are reached), and the program printing a document with
// the "epson9" driver through its own keys. The bytes that reach the socket
// are the driver's bytes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"
#include "support/temp_directory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int Listen(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// A port nobody listens on now.
int FreePort() {
  int port = 0;
  int fd = Listen(port);
  if (fd >= 0) ::close(fd);
  return port;
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  std::vector<std::string> environment(env);
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int r = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A cupsd with a configuration directory of its own, run as user lp (cupsd
// refuses root), stopped again at the end.
class PrivateCups {
 public:
  ~PrivateCups() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Empty when it runs; otherwise why not.
  std::string Start() {
    const char* cupsd = "/usr/sbin/cupsd";
    if (::access(cupsd, X_OK) != 0) return "no /usr/sbin/cupsd (package cups-daemon)";
    const passwd* lp = ::getpwnam("lp");
    if (!lp) return "no user lp";
    for (const char* d : {"spool", "cache", "log", "state", "run", "ppd"}) {
      fs::create_directory(dir_ / d);
      if (::chown((dir_ / d).c_str(), lp->pw_uid, lp->pw_gid) != 0)
        return "cannot give the directories to lp (not root)";
    }
    port_ = FreePort();
    const std::string d = dir_.string();
    std::ofstream(dir_ / "cupsd.conf")
        << "Listen 127.0.0.1:" << port_ << "\nListen " << d << "/run/cups.sock\n"
        << "LogLevel warn\nErrorLog " << d << "/log/error_log\nWebInterface No\n"
        << "DefaultAuthType None\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
        << "  </Limit>\n</Policy>\n";
    std::ofstream(dir_ / "cups-files.conf")
        << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nCacheDir " << d
        << "/cache\nStateDir " << d << "/state\nTempDir " << d << "/spool\nErrorLog " << d
        << "/log/error_log\nUser lp\nGroup lp\nSystemGroup root\n";
    const std::string conf = d + "/cupsd.conf", files = d + "/cups-files.conf";
    char* args[] = {const_cast<char*>(cupsd), const_cast<char*>("-f"), const_cast<char*>("-c"),
                    const_cast<char*>(conf.c_str()), const_cast<char*>("-s"),
                    const_cast<char*>(files.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int r = ::posix_spawn(&pid_, cupsd, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return "cupsd could not be started";
    for (int i = 0; i < 100 && !Accepts(port_); ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return "cupsd ended at once: " + Log();
      }
      std::this_thread::sleep_for(100ms);
    }
    if (!Accepts(port_)) return "cupsd does not answer: " + Log();
    return "";
  }

  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Log() const {
    std::ifstream in(dir_ / "log" / "error_log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // In /tmp, where user lp may enter, with a short path for the socket.
  const test::TempDirectory scratch_{test::TempDirectory::kAside, "/tmp"};
  const fs::path dir_ = scratch_.Path();
  int port_ = 0;
  pid_t pid_ = -1;
};

// A printer reached over a socket: whatever connects to it is the job.
class SocketPrinter {
 public:
  SocketPrinter() {
    listener_ = Listen(port_);
    if (listener_ >= 0) thread_ = std::thread([this] { Receive(); });
  }
  ~SocketPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  bool Listening() const { return listener_ >= 0; }
  std::string Uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  // Waits up to 30 seconds for a whole job.
  bool WaitForJob() {
    for (int i = 0; i < 300 && !done_; ++i) std::this_thread::sleep_for(100ms);
    return done_;
  }
  const std::string& Received() const { return received_; }

 private:
  void Receive() {
    pollfd p{listener_, POLLIN, 0};
    int waited = 0;
    while (!stop_ && ::poll(&p, 1, 100) == 0 && (waited += 100) < 60000) {
    }
    if (stop_ || !(p.revents & POLLIN)) return;
    int c = ::accept(listener_, nullptr, nullptr);
    char buf[4096];
    while (!stop_) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 100) == 0) continue;
      ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      received_.append(buf, std::size_t(n));
    }
    ::close(c);
    done_ = true;
  }

  int port_ = 0;
  int listener_ = -1;
  std::string received_;
  std::atomic<bool> done_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A private cupsd with a raw queue "rztest" to a printer on a socket; the
// program prints its document with the "epson9" driver on LST1 mapped to
// `target` ("cups:rztest", "pdf:rztest"), through its keys, and is left again.
class CupsPrinting : public testing::Test {
 protected:
  void PrintThroughTheProgram(const std::string& target) {
    const std::string why = cups.Start();
    if (!why.empty()) GTEST_SKIP() << "Kein eigener cupsd möglich: " << why;
    ASSERT_TRUE(printer.Listening());
    const std::string server = "CUPS_SERVER=" + cups.Server();
    ASSERT_EQ(
        RunCommand({"lpadmin", "-p", "rztest", "-E", "-v", printer.Uri(), "-m", "raw"}, {server}),
        0)
        << cups.Log();

    e2e::PtySession s;
    s.environment = {server, "RAZODO_LST1=" + target};
    std::ofstream(s.Directory() / "RA-ZODO.CFG") << "epson9\r\n";
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForText("RA-ZODO 2.03")) << s.Dump();
    s.Send("e");  // "Editieren"
    s.Send("Fett.BFdruck.EF und .BUunter.EU");
    ASSERT_TRUE(s.WaitForText("unter.EU")) << s.Dump();
    s.Send("\x1b");
    ASSERT_TRUE(s.WaitForText("RA-ZODO 2.03")) << s.Dump();
    s.Send("d");  // "Drucken"
    ASSERT_TRUE(s.WaitForText("Text auf Drucker ausgeben?")) << s.Dump();
    s.Send("\r");  // "Ja"
    ASSERT_TRUE(s.WaitForTextGone("Ausgabe auf Drucker")) << s.Dump();
    ASSERT_TRUE(printer.WaitForJob()) << "nothing reached the printer\n" << cups.Log();
    s.Send("\x1bx");
    ASSERT_TRUE(s.WaitForText("Ja")) << s.Dump();  // the unsaved text
    s.Send("n");
    s.WaitForExit();
  }

  PrivateCups cups;
  SocketPrinter printer;
};

TEST_F(CupsPrinting, TheDriversBytesReachTheQueuesPrinter) {
  PrintThroughTheProgram("cups:rztest");
  if (HasFatalFailure() || IsSkipped()) return;
  const std::string& received = printer.Received();
  const std::size_t start = received.find("Fett");
  ASSERT_NE(start, std::string::npos) << "received: " << received << "\n" << cups.Log();
  EXPECT_EQ(received.substr(0, start), std::string(start, ' '));
  std::string expected = "Fett\x1b" "Edruck\x1b" "F und \x1b-\x01unter\x1b-";
  expected += std::string("\0\r\n", 3);
  for (int i = 0; i < 65 + 6; ++i) expected += " \r\n";
  EXPECT_EQ(received.substr(start), expected);
}

// A "pdf:" port: the job is rendered pages, sent as application/pdf.
TEST_F(CupsPrinting, APdfPortSendsThePagesAsPdf) {
  PrintThroughTheProgram("pdf:rztest");
  if (HasFatalFailure() || IsSkipped()) return;
  const std::string& received = printer.Received();
  ASSERT_TRUE(received.starts_with("%PDF-")) << received.substr(0, 200) << "\n" << cups.Log();
  EXPECT_NE(received.find("%%EOF", received.size() - 16), std::string::npos);
  // The text is in it, as a PDF reader finds it.
  const test::TempDirectory scratch(test::TempDirectory::kAside);
  const fs::path pdf = scratch.Path() / "job.pdf";
  std::ofstream(pdf, std::ios::binary) << received;
  const std::string text = pdf.string() + ".txt";
  if (RunCommand({"pdftotext", "-layout", pdf.string(), text}) == 0) {
    std::ifstream in(text);
    const std::string got(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(got.find("Fettdruck und unter"), std::string::npos) << got;
  }
}

}  // namespace
