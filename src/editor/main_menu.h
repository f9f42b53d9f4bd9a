#pragma once
// The outermost control loop: the main menu "M,[ RA-ZODO 2.03 ]" and its
// submenus alternate with the editor until the user quits.
#include <functional>
#include <string>

#include "editor/editor.h"
#include "ui/keys.h"
#include "ui/menus.h"

namespace editor {

struct MainMenu {
  bool quit = false;
  bool toEditor = true;
  int mainColumn = 10, mainRow = 4;  // kept in the configuration, lines 23..26
  int subColumn = 36, subRow = 4;

  // Commands of the letter and printer parts; empty ones answer "In dieser
  // Version noch nicht vorhanden!".
  std::function<void()> createLetterhead, selectAddress, formLettersFromCards, formLettersFromFile,
      choosePrinter, editPrinterDriver, loadLetterhead;
  // The help viewer (menu number, item number).
  std::function<void(int, int)> showHelp;
  // Printer status checks start afresh on every menu cycle.
  std::function<void()> resetPrinterCheck;
  std::string dataFileName;  // "Datendatei definieren"
};

// The menus of the main program, one table each. The help contexts are 1 for
// the main menu, 2 "Blockbefehle", 3 "Cursor", 4 "Formatieren", 5
// "Brief/Drucker" (6 is the control-code menu's); an item's help topic is
// (context, its number). A command of another part of the program comes in as
// a row whose action calls it. The main menu's rows open the submenus of the
// same object, so it is neither copied nor moved.
struct MainMenuTables {
  MainMenuTables(Editor& ed, MainMenu& menu);
  MainMenuTables(const MainMenuTables&) = delete;
  MainMenuTables& operator=(const MainMenuTables&) = delete;

  ui::MenuTable block, cursor, format, letter, main;
};

// Runs a submenu beside the main menu: each choice closes it and runs its
// row; a row to be followed by the same menu opens it again, a back row sends
// the main loop to the main menu instead of the editor.
void RunSubmenu(Editor& ed, MainMenu& menu, const ui::MenuTable& table);

// The menu key hook of the main program's menus: F1 help for the highlighted
// item, Alt-H help on the help, Alt-X ends the menu as if its last item was
// chosen.
void InstallMenuKeyHook(Editor& ed, MainMenu& menu);
// Runs menus and editor in turn until "Quit" or Alt-X.
void RunMainLoop(Editor& ed, MainMenu& menu);

}  // namespace editor
