#pragma once
// The help viewer: F1 in a menu shows the help text of the highlighted item,
// Alt-H the general help. The texts come from the help file "RA-ZODO.HLP"
// (format in ui/help_file.h), looked for in the current directory, then in
// the directories of HelpState. A topic of up to 99 lines scrolls in a
// framed window of 11 lines of 50 characters.
#include <string>
#include <vector>

#include "ui/frame_window.h"

namespace ui {

struct Ui;

struct HelpState {
  // Searched in order after the current directory (beside the program, the
  // installed data directory); the program sets them at start.
  std::vector<std::string> directories;
};

// The viewer's window, one of the shared dialog objects: created and coloured
// by the dialog layer (help colours, the shadow setting), placed and titled
// by ShowHelp.
class HelpWindow : public FrameWindow {
 public:
  using FrameWindow::FrameWindow;
  using FrameWindow::OpenStored;
  static constexpr int kRows = 11;
  static constexpr int kColumns = 50;
  void Init(int f, int b, bool withShadow);
};

// The help file as the viewer finds it (a native path); empty when there is
// none.
std::string FindHelpFile(const Ui& ui);

// Shows the topic of the help context `menu` (1 main menu, 2 "Blockbefehle",
// 3 "Cursor", 4 "Formatieren", 5 "Brief/Drucker", 6 "Steuercodes", 10..14
// the address module's menus, 88 the general help) and its item (0..99),
// until Enter, Esc or F10. Menu and item 0 show the file's first records.
void ShowHelp(Ui& ui, int menu, int item);
// The "Hilfe zur Hilfe" box of the viewer's keys.
void ShowHelpOnHelp(Ui& ui);

}  // namespace ui
