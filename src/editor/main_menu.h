#pragma once
// The outermost control loop: the main menu "M,[ RA-ZODO 2.03 ]" and its
// submenus alternate with the editor until the user quits.
#include <functional>
#include <string>

#include "editor/editor.h"
#include "ui/keys.h"

namespace editor {

struct MainMenu {
  bool quit = false;
  bool toEditor = true;
  int helpContext = 1;
  int mainColumn = 10, mainRow = 4;  // kept in the configuration, lines 23..26
  int subColumn = 36, subRow = 4;
  int highlighted = 1;  // the item under the highlight while a menu runs

  // Commands of the letter and printer parts; empty ones answer "In dieser
  // Version noch nicht vorhanden!".
  std::function<void()> createLetterhead, selectAddress, formLettersFromCards, formLettersFromFile,
      choosePrinter, editPrinterDriver, loadLetterhead;
  // The help viewer (menu number, item number); nothing until it exists.
  std::function<void(int, int)> showHelp;
  // Printer status checks start afresh on every menu cycle.
  std::function<void()> resetPrinterCheck;
  std::string dataFileName;  // "Datendatei definieren"
};

// The menu key hook of the main program's menus: F1 and Alt-H help, Alt-X
// ends the menu as if its last item was chosen.
void InstallMenuKeyHook(Editor& ed, MainMenu& menu);
// Runs menus and editor in turn until "Quit" or Alt-X.
void RunMainLoop(Editor& ed, MainMenu& menu);

// The menu item lists (items ended by "\", the list by NUL).
std::string MainMenuItems();
std::string BlockMenuItems();
std::string CursorMenuItems();
std::string FormatMenuItems();
std::string LetterMenuItems();

}  // namespace editor
