#pragma once
// The dialog objects that every subsystem shares for the whole run: the
// message line, the yes/no question box, the message box of Tell, the text
// box, the free button bar and the disk-error box. They are created once
// when the interface starts and re-coloured after the configuration is read.
#include <array>

#include "ui/button_bar.h"
#include "ui/help_viewer.h"
#include "ui/input_box.h"
#include "ui/message_box.h"
#include "ui/message_line.h"
#include "ui/pickers.h"
#include "ui/question_box.h"

namespace ui {

struct Ui;

struct Dialogs {
  // Creates the shared objects in this order and installs the ASCII table as
  // the keyboard's picker of Ctrl-A and the Ctrl-Alt-Del notice as its reset
  // reaction.
  explicit Dialogs(Ui& ui);
  Dialogs(const Dialogs&) = delete;
  Dialogs& operator=(const Dialogs&) = delete;

  HelpWindow helpWindow;    // the help viewer's, in the help colours
  MessageLine messageLine;  // row 25, column 1, width 80
  AsciiTable asciiTable;    // the window of Ctrl-A and Ctrl-F5
  QuestionBox questionBox;  // "Ja/Nein/Zurück [ESC]/"
  MessageBox messageBox;    // Tell
  InputBox inputBox;        // empty mask; the field black on grey
  TextBox textBox;
  ButtonBar buttonBar;      // "Weitersuchen/Abbrechen/Drucken/" on row 25
  MessageBox diskErrorBox;  // eight fixed lines, shown with Tell()
  // The Ctrl-Alt-Del notice has a box of its own: it may appear while any
  // shared box is on screen.
  TextBox resetBox;

  // After the configuration: a monochrome screen turns the dialog colours to
  // black on grey; then every shared object takes its colours again.
  void ApplyDialogColours();
  void ApplyDialogShadow(bool on);
  // "Reset nicht zulässig!" for three seconds.
  void ResetReaction();

 private:
  std::array<FrameWindow*, 6> Boxes();
  // The ASCII table with its hint on the message line.
  bool RunAsciiTable(uint8_t& character);

  Ui& ui_;
};

}  // namespace ui
