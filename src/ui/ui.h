#pragma once
// The text-mode interface of one run: the screen with its windows, the
// keyboard, the colour settings and the shared dialog objects.
#include <functional>

#include "platform/files.h"
#include "platform/memory_budget.h"
#include "platform/terminal.h"
#include "ui/choice_list.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/file_box.h"
#include "ui/help_viewer.h"
#include "ui/keyboard.h"
#include "ui/memo_editor.h"
#include "ui/menus.h"
#include "ui/pickers.h"
#include "ui/screen.h"
#include "ui/text_area.h"

namespace ui {

// How the last menu, field, button bar, text area or input box was left;
// callers read it right after the call.
enum class LastExit : uint8_t {
  Accepted,   // Enter, a choice, a hot letter
  Cancelled,  // Esc or the right mouse button
  Up,         // left upward (to the previous field of a form)
  Down,       // left downward (to the next field)
};

struct Ui {
  Ui(platform::Terminal& terminal, platform::MemoryBudget& budget)
      : screen(terminal, budget),
        keyboard(screen, pickers.asciiChar),
        dialogs(*this),
        menus(*this) {
    StartPickers(*this);
    InstallMemoEditor(*this);
  }
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // First: the keyboard hands the pickers' current character to Ctrl-A.
  PickerState pickers;
  // Every file the interface reads or writes goes through it.
  platform::Files* files = &platform::SystemFiles();
  // A stand-in for the user at every message box (the tests' recorder of
  // what the user is told): called once the box and its " OK " are on the
  // screen; true answers the box, which then waits for no key.
  std::function<bool(const MessageBox&)> answerMessage;
  Screen screen;
  Keyboard keyboard;
  Colours colours;
  LastExit lastExit = LastExit::Accepted;
  TextAreaState textArea;
  ChoiceListState choiceList;
  FieldState fields;
  FileBoxState fileBox;
  HelpState help;
  MemoState memo;
  // The shared dialog objects (they use everything above).
  Dialogs dialogs;
  // The pull-down menu engine: open menus, their settings and key hook.
  Menus menus;
};

}  // namespace ui
