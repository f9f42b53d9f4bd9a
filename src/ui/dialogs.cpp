/*
 * Sets up the program's shared dialog windows and keeps their colours and shadows in step with the
 * settings. The constructor gives them their first look and connects two keyboard hooks, one for
 * the ASCII table and one for the reset keys, to methods here. When the settings change later, the
 * two Apply methods pass the new values on to windows that already exist.
 */
#include "ui/dialogs.h"

#include "platform/cp437.h"
#include "ui/scope_exit.h"
#include "ui/ui.h"

namespace ui {

Dialogs::Dialogs(Ui& ui)
    : helpWindow(ui),
      messageLine(ui),
      asciiTable(ui),
      questionBox(ui),
      messageBox(ui),
      inputBox(ui),
      textBox(ui),
      buttonBar(ui),
      diskErrorBox(ui),
      resetBox(ui),
      ui_(ui) {
  // The colours are read and the keyboard is changed here, so both must be constructed in Ui
  // before Dialogs.
  const Colours& c = ui.colours;
  const bool shadow = c.shadows;
  ui.keyboard.mouseSensitivity = 7;
  helpWindow.Init(c.helpFg, c.helpBg, shadow);
  messageLine.Init(25, 1, 80, c.messageFg, c.messageBg);
  asciiTable.Init(c.dialogFg, c.dialogBg, shadow);
  questionBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow, "Ja/Nein/Zurück [ESC]/"_cp);
  messageBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow);
  inputBox.Init(c.dialogFg, c.dialogBg, 7, 1, 1, true, shadow, "");
  textBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow);
  // The bar is centred, so the column 1 is replaced: its width of 43 puts it at column 19.
  buttonBar.Init(1, 25, 3, 1, true, true, "Weitersuchen/Abbrechen/Drucken/");
  buttonBar.SetColours(c.messageFg, c.messageBg);
  diskErrorBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow);
  const std::string diskError[] = {
      "ACHTUNG: Fehler beim Zugriff auf Disk/Platte"_cp,
      " ",
      "o Diskette ist schreibgeschützt "_cp,
      "o Diskette / Platte ist voll    ",
      "o Laufwerk ist nicht geschlossen",
      "o Diskette / Platte ist defekt  ",
      " ",
      "Fehler beheben und noch einmal versuchen",
  };
  for (int i = 0; i < 8; ++i) diskErrorBox.SetLine(i, diskError[i]);
  resetBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow);
  // Both hooks hold this, so the object must stay at its address for as long as the keyboard may
  // call them.
  ui.keyboard.asciiPickerHook = [this](uint8_t& character) { return RunAsciiTable(character); };
  ui.keyboard.resetReaction = [this] { ResetReaction(); };
}

// The boxes that share the dialog colours and the shadow setting. A further box has to be entered
// here, or later changes of either will pass it by.
std::array<FrameWindow*, 6> Dialogs::Boxes() {
  return {&questionBox, &messageBox, &inputBox, &textBox, &diskErrorBox, &resetBox};
}

void Dialogs::ApplyDialogColours() {
  Colours& c = ui_.colours;
  // c refers to the shared settings, so this changes them for windows opened later as well, such
  // as the choice list. It has to come before the colours are handed out below.
  if (ui_.screen.VideoClass() == 0) {
    c.dialogFg = 0;
    c.dialogBg = 7;
  }
  // The code-table editor takes its own colours, once it exists.
  helpWindow.SetColours(c.helpFg, c.helpBg);
  messageLine.SetColours(c.messageFg, c.messageBg);
  asciiTable.SetColours(c.dialogFg, c.dialogBg);
  // The bar shares row 25 with the message line and so takes the message colours, not those of the
  // dialogs.
  buttonBar.SetColours(c.messageFg, c.messageBg);
  for (FrameWindow* box : Boxes()) box->SetColours(c.dialogFg, c.dialogBg);
}

void Dialogs::ApplyDialogShadow(bool on) {
  // The ASCII table takes it like the boxes, so that no window keeps a
  // shadow the user turned off.
  for (FrameWindow* box : Boxes()) box->SetShadow(on);
  helpWindow.SetShadow(on);
  asciiTable.SetShadow(on);
}

bool Dialogs::RunAsciiTable(uint8_t& character) {
  // Inside the table itself the key answers as if cancelled, without a hint.
  if (ui_.pickers.asciiOpen) return false;
  messageLine.Push(AsciiPickerHint());
  // Takes the hint away when the function is left, after the picker has returned its result.
  ScopeExit pop([this] { messageLine.Pop(); });
  return PickAsciiCharacter(ui_, character);
}

void Dialogs::ResetReaction() {
  resetBox.SetLine(0, "Reset nicht zulässig!     Strg-Alt-Entf gesperrt."_cp);
  resetBox.SetLine(1, "Um Datenverluste zu vermeiden bitte nicht Booten.");
  resetBox.SetLine(2, "Beenden Sie das Programm bitte auf korrektem Weg.");
  resetBox.Show();
  // The box goes away by itself after the delay; no key is read here.
  ui_.screen.Delay(3000);
  resetBox.Hide();
}

}  // namespace ui
