#pragma once
// One run of the program: owns every subsystem's state, starts them up in
// order, runs the main loop and shuts down.
#include <memory>
#include <string>
#include <vector>

#include "address/module.h"
#include "db/database.h"
#include "editor/configuration.h"
#include "editor/editor.h"
#include "editor/main_menu.h"
#include "letters/letters.h"
#include "platform/files.h"
#include "platform/memory_budget.h"
#include "platform/printer_ports.h"
#include "platform/terminal.h"
#include "print/printing.h"
#include "ui/ui.h"

namespace app {

class App {
 public:
  App(platform::Terminal& terminal, std::size_t memoryLimit,
      platform::Files& files = platform::SystemFiles());

  // The whole run from start-up to shutdown; returns the exit code. Fatal ends
  // come as platform::ProgramExit, after EndAbnormally.
  int Run(const std::vector<std::string>& arguments);

  // Start-up up to the main loop, and the shutdown after it.
  void StartUp(const std::vector<std::string>& arguments);
  void ShutDown();

  platform::MemoryBudget budget;
  ui::Ui ui;
  db::Database database;
  editor::Editor editor;
  editor::MainMenu mainMenu;
  // The printer targets of LST1..COM2: from the port settings file unless
  // set before the run (a test's scripted ports). They outlive the channel.
  std::shared_ptr<platform::PrinterPorts> printerPorts;
  print::Printing printing;
  // The address card file's module ("VA-Vivuvu") and the current card.
  address::Module address;
  // The letterhead and the form letters.
  letters::Letters letters;
  // As read at start; reserved values go back unchanged.
  editor::Configuration configuration;
  // Where the settings go when the start directory has no RA-ZODO.CFG (set
  // before the run; empty: the start directory).
  std::string settingsDirectory;

 private:
  void ApplyConfiguration();
  editor::Configuration CollectConfiguration() const;
  void StartPrinting(const std::vector<std::string>& arguments);
  print::DocumentLines Document();

  std::string portProblems_;  // settings of the printer ports not understood
  // The cleanups of every end but the normal one (SIGTERM/SIGHUP, a fatal
  // error, an internal error), run once as the exception leaves Run. Gives
  // the line that tells where the unsaved text went ("" when unchanged).
  std::string EndAbnormally() noexcept;
};

// A command-line parameter that is a switch rather than a document: it
// begins with "/" and has no other "/" ("/NOSTAT").
bool IsSwitch(const std::string& parameter);

}  // namespace app
