/*
 * Handles the command-line modes first, then the memory check and the terminal, and builds the App
 * only when all of these let it pass. Exceptions become an exit code and a text, so the App is
 * already destroyed when the terminal it was given is closed, and the text is written last.
 */
#include "app/main_program.h"

#include "app/app.h"
#include "app/pdf_command.h"
#include "platform/cp437.h"
#include "platform/program_exit.h"

namespace app {

int Main(const Options& options, const TextOut& out, const TerminalFactory& openTerminal) {
  if (std::optional<int> code = RunCommandLine(options.arguments, options.settingsDirectory, out))
    return *code;
  out("\nRA-Zodo  Version 2.03\n");
  platform::MemoryBudget probe(options.memoryLimit);
  // Too little memory still ends with the normal exit code, whereas a missing terminal below
  // counts as a failure.
  if (probe.LargestFreeBlock() < 64000) {
    out(platform::Cp437ToUtf8("Nicht genügend freier Speicher vorhanden!"_cp) + "\n");
    return platform::kExitNormal;
  }
  std::unique_ptr<platform::Terminal> terminal = openTerminal();
  if (!terminal) {
    out(platform::Cp437ToUtf8("RA-ZODO muß in einem Terminal gestartet werden."_cp) + "\n");
    return platform::kExitFailure;
  }
  int code = platform::kExitNormal;
  std::string text;
  try {
    App app(*terminal, options.memoryLimit);
    app.settingsDirectory = options.settingsDirectory;
    code = app.Run(options.arguments);
  } catch (const platform::ProgramExit& e) {
    code = e.Code();
    text = e.Text();
  } catch (const std::exception& e) {
    code = platform::kExitFailure;
    text = "Interner Fehler: " + std::string(e.what());
  }
  terminal.reset();  // the user's terminal comes back before any text is written
  if (!text.empty()) out(platform::Cp437ToUtf8(text) + "\n");
  return code;
}

}  // namespace app
