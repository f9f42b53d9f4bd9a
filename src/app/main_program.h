#pragma once
// The program from its first output line to its exit code.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace app {

using TerminalFactory = std::function<std::unique_ptr<platform::Terminal>()>;

struct Options {
  std::vector<std::string> arguments;  // CP437
  std::size_t memoryLimit = 0;         // bytes of the memory budget
  std::string settingsDirectory;       // see App::settingsDirectory
};

// Writes the version lines, refuses to run without enough memory, opens the
// terminal, runs the program and gives the terminal back on every way out.
// Fatal ends write their text to `out` after the terminal is restored.
int Main(const Options& options, std::ostream& out, const TerminalFactory& openTerminal);

}  // namespace app
