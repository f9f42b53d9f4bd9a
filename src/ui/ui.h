#pragma once
// The text-mode interface of one run: the screen with its windows, the
// keyboard, the colour settings and the shared dialog objects.
#include "platform/memory_budget.h"
#include "platform/terminal.h"
#include "ui/choice_list.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/file_box.h"
#include "ui/help_viewer.h"
#include "ui/keyboard.h"
#include "ui/menus.h"
#include "ui/pickers.h"
#include "ui/screen.h"
#include "ui/text_area.h"

namespace ui {

struct Ui {
  Ui(platform::Terminal& terminal, platform::MemoryBudget& budget)
      : screen(terminal, budget),
        keyboard(screen, pickers.asciiChar),
        dialogs(*this),
        menus(*this) {
    StartPickers(*this);
  }
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // First: the keyboard hands the pickers' current character to Ctrl-A.
  PickerState pickers;
  Screen screen;
  Keyboard keyboard;
  Colours colours;
  // How the last menu, field, button bar, text area or input box was left:
  // 0 accepted, 1 cancelled, 2 left upward, 3 left downward.
  uint8_t lastExit = 0;
  TextAreaState textArea;
  ChoiceListState choiceList;
  FieldState fields;
  FileBoxState fileBox;
  HelpState help;
  // The shared dialog objects (they use everything above).
  Dialogs dialogs;
  // The pull-down menu engine: open menus, their settings and key hook.
  Menus menus;
};

}  // namespace ui
