#pragma once
#include <exception>
#include <string>
#include <utility>

namespace platform {

// The exit codes of the program's ends.
inline constexpr int kExitNormal = 0;   // also the ends that only write their text ("#0!", ...)
inline constexpr int kExitFailure = 1;  // no terminal to run in, an internal error
inline constexpr int kExitToolkitError = 203;  // "WinTTT Error: " and the error number
// SIGTERM, SIGHUP: as a shell reports a process ended by the signal.
constexpr int ExitCodeForSignal(int signo) {
  return 128 + signo;
}

// Every way the program ends on its own ("the program ends" of a fatal error,
// Alt-X, a signal) is this one exception. main catches it, restores the
// terminal, writes `Text()` (when not empty) as a line and exits with `Code()`.
class ProgramExit : public std::exception {
 public:
  explicit ProgramExit(int code, std::string text = {}) : code_(code), text_(std::move(text)) {}
  int Code() const { return code_; }
  const std::string& Text() const { return text_; }  // CP437
  const char* what() const noexcept override { return "program exit"; }

 private:
  int code_;
  std::string text_;
};

}  // namespace platform
