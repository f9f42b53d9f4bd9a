#pragma once
// The program from its first output line to its exit code.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace app {

using TerminalFactory = std::function<std::unique_ptr<platform::Terminal>()>;

struct Options {
  std::vector<std::string> arguments;  // CP437
  std::size_t memoryLimit = 0;         // bytes of the memory budget
  std::string settingsDirectory;       // see App::settingsDirectory
};

// Where the program's lines outside the terminal go (standard output): a
// plain function rather than a stream, so that a session never sets up the
// stream library's locales.
using TextOut = std::function<void(std::string_view)>;

// Writes the version lines, refuses to run without enough memory, opens the
// terminal, runs the program and gives the terminal back on every way out.
// Fatal ends write their text to `out` after the terminal is restored.
int Main(const Options& options, const TextOut& out, const TerminalFactory& openTerminal);

}  // namespace app
