// Printer devices, serial devices and commands as printer targets.
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/printer_targets.h"

extern char** environ;

namespace platform {

namespace ps = printer_status;

namespace {

// What an error of open or write means for the printer.
uint8_t ErrnoStatus(int error) {
  switch (error) {
    case ENOSPC: return ps::kPaperOut | ps::kSelected;
    case EAGAIN: return ps::kTimeOut | ps::kSelected;
    default: return ps::kIoError | ps::kTimeOut;  // ENXIO, ENODEV, EIO, EPIPE, ENOENT ...
  }
}

// Waits until fd takes bytes; false after kPrinterWriteWaitMs.
bool WaitWritable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  int r;
  do r = ::poll(&p, 1, kPrinterWriteWaitMs);
  while (r < 0 && errno == EINTR);
  return r > 0;
}

// One non-blocking write with a short wait when the far end is full.
std::size_t WriteSome(int fd, const uint8_t* data, std::size_t n, uint8_t& status) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    ssize_t w = ::write(fd, data, n);
    if (w > 0) return std::size_t(w);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) {
      status = ErrnoStatus(errno);
      return 0;
    }
    if (attempt == 0 && !WaitWritable(fd)) break;
  }
  status = ps::kTimeOut | ps::kSelected;
  return 0;
}

speed_t SpeedCode(int speed) {
  switch (speed) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B9600;
  }
}

// A parallel or USB printer device (/dev/lp0, /dev/usb/lp0), or a serial
// device set to raw mode with the line settings of the port.
class DeviceTarget : public PrinterTarget {
 public:
  DeviceTarget(const PortTarget& settings, bool serial) : settings_(settings), serial_(serial) {}
  ~DeviceTarget() override { CloseDevice(); }

  uint8_t Status() override {
    uint8_t status;
    if (!OpenDevice(status)) return status;
    int lp = 0;
    // A device without the printer status (a serial line, a file) is ready.
    if (serial_ || ::ioctl(fd_, LPGETSTATUS, &lp) != 0) return ps::kReady;
    // The kernel gives the port's status register; its error line is active
    // low, where the PC's status byte has the I/O-error bit set.
    return uint8_t((lp & (LP_PBUSY | LP_POUTPA | LP_PSELECD)) | (lp & LP_PERRORP ? 0 : ps::kIoError));
  }

  std::size_t Write(const uint8_t* data, std::size_t n, uint8_t& status) override {
    if (!OpenDevice(status)) return 0;
    std::size_t w = WriteSome(fd_, data, n, status);
    // A device that went away (unplugged, switched off) is opened afresh on
    // the next attempt.
    if (w == 0 && (status & ps::kIoError)) CloseDevice();
    return w;
  }

  JobResult Close(bool cancel) override {
    if (fd_ >= 0 && cancel && serial_) ::tcflush(fd_, TCOFLUSH);
    CloseDevice();
    return {};
  }

 private:
  bool OpenDevice(uint8_t& status) {
    if (fd_ >= 0) return true;
    int flags = (serial_ ? O_RDWR : O_WRONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    fd_ = ::open(NativePath(settings_.text).c_str(), flags);
    if (fd_ < 0) {
      status = ErrnoStatus(errno) | (errno == ENOSPC ? 0 : ps::kIoError);
      status &= uint8_t(~ps::kTimeOut);
      return false;
    }
    if (serial_) ConfigureLine();
    return true;
  }

  void ConfigureLine() {
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return;  // not a terminal: written as it is
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, SpeedCode(settings_.speed));
    ::cfsetospeed(&t, SpeedCode(settings_.speed));
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[settings_.dataBits - 5] | CLOCAL | CREAD;
    if (settings_.parity != 'N') t.c_cflag |= PARENB | (settings_.parity == 'O' ? PARODD : 0);
    if (settings_.stopBits == 2) t.c_cflag |= CSTOPB;
    if (settings_.rtscts) t.c_cflag |= CRTSCTS;
    if (settings_.xonxoff) t.c_iflag |= IXON;
    ::tcsetattr(fd_, TCSANOW, &t);
  }

  void CloseDevice() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  PortTarget settings_;
  bool serial_;
  int fd_ = -1;
};

// The words of a command line: blanks separate them, "..." and '...' keep
// blanks in one, a backslash takes the next character as it is. No shell
// sees the text, so nothing in it is expanded or run besides the program.
std::vector<std::string> SplitCommand(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      else if (c == '\\' && quote == '"' && i + 1 < text.size())
        word += text[++i];
      else
        word += c;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      if (c == '"' || c == '\'')
        quote = c;
      else if (c == '\\' && i + 1 < text.size())
        word += text[++i];
      else
        word += c;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// A command that gets the job on its standard input; its own output is
// discarded, so that it cannot write over the program's screen.
class CommandTarget : public PrinterTarget {
 public:
  explicit CommandTarget(const PortTarget& settings) {
    if (settings.kind == PortTarget::Kind::Shell)
      argv_ = {"/bin/sh", "-c", settings.text};
    else
      argv_ = SplitCommand(settings.text);
  }
  ~CommandTarget() override { Close(true); }

  uint8_t Status() override {
    uint8_t status;
    return Start(status) ? ps::kReady : status;
  }

  std::size_t Write(const uint8_t* data, std::size_t n, uint8_t& status) override {
    if (!Start(status)) return 0;
    return WriteSome(fd_, data, n, status);
  }

  JobResult Close(bool cancel) override {
    if (pid_ <= 0) return {};
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (cancel) ::kill(pid_, SIGTERM);
    // The command finishes its work after the end of its input; one that
    // does not end in time is stopped rather than waited for without end.
    int status = 0;
    pid_t r = 0;
    for (int waited = 0; (r = ::waitpid(pid_, &status, WNOHANG)) == 0; waited += 20) {
      if (waited == kFinishWaitMs) ::kill(pid_, SIGKILL);
      ::usleep(20000);
    }
    pid_ = -1;
    JobResult result;
    if (r < 0) return result;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.ok = cancel || result.exitStatus == 0;
    return result;
  }

 private:
  static constexpr int kFinishWaitMs = 10000;

  bool Start(uint8_t& status) {
    if (pid_ > 0) return true;
    status = ps::kIoError;
    if (argv_.empty()) return false;
    // A command that ends before its input does must not end the program
    // with SIGPIPE: the write reports EPIPE instead (off-line).
    ::signal(SIGPIPE, SIG_IGN);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (std::string& a : argv_) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    int r = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (r != 0) {
      ::close(pipeFds[1]);
      return false;
    }
    pid_ = pid;
    fd_ = pipeFds[1];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  std::vector<std::string> argv_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrinterTarget> MakeDeviceTarget(const PortTarget& target) {
  return std::make_unique<DeviceTarget>(target, false);
}

std::unique_ptr<PrinterTarget> MakeSerialTarget(const PortTarget& target) {
  return std::make_unique<DeviceTarget>(target, true);
}

std::unique_ptr<PrinterTarget> MakeCommandTarget(const PortTarget& target) {
  return std::make_unique<CommandTarget>(target);
}

}  // namespace platform
