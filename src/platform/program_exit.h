#pragma once
#include <string>
#include <utility>
#include <exception>

namespace platform {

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
