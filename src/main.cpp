/*
 * Starts the program: signal handlers go in first, so that a crash during the later setup or run
 * still gives the terminal back. The arguments, memory limit and settings directory are then
 * gathered into the options, and app::Main receives the terminal as a function to call, not as an
 * open one.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "app/main_program.h"
#include "platform/console_terminal.h"
#include "platform/cp437.h"
#include "platform/directory.h"
#include "platform/memory_budget.h"
#include "platform/signals.h"

namespace {

extern "C" void OnFatalSignal(int signo) {
  platform::EmergencyRestoreTerminal();
  // With the default action back, raising the signal again ends the process by that same signal
  // instead of re-entering this handler.
  std::signal(signo, SIG_DFL);
  std::raise(signo);
}

}  // namespace

int main(int argc, char** argv) {
  platform::InstallSignalHandlers();
  for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(s, OnFatalSignal);

  app::Options options;
  // Names as the file system has them: one CP437 lacks is kept whole.
  for (int i = 1; i < argc; ++i) options.arguments.push_back(platform::NameFromNative(argv[i]));
  const char* limit = std::getenv(platform::MemoryBudget::kEnvironmentVariable);
  options.memoryLimit = platform::MemoryBudget::ParseLimit(limit ? limit : "");
  options.settingsDirectory = platform::UserSettingsDirectory();

  const app::TextOut out = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  };
  return app::Main(options, out, [] { return platform::OpenConsoleTerminal(); });
}
