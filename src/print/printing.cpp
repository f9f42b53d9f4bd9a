/*
 * Carries out the print operations: the whole document, a block of it, a region of the screen, and
 * the menu that hands back a control code for insertion. The printed text goes line by line
 * through Printing::PrintLine, which uses the current driver and its channel. The document and
 * block operations hold a PrintJob while they send lines and look for ESC as they go.
 */
#include "print/printing.h"

#include <algorithm>
#include <optional>

#include "platform/cp437.h"
#include "print/pages.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace print {

namespace {

// A key waiting is read; true when it was ESC.
bool EscWaiting(ui::Ui& ui) {
  // GetKey is called when a key is already there, so printing does not stop to wait for one. A key
  // other than ESC is used up by this check.
  return ui.keyboard.KeyWaiting() && ui.keyboard.GetKey() == 27;
}

}  // namespace

// The channel is given the driver by reference, so driver has to stay declared before channel in
// Printing.
Printing::Printing(ui::Ui& userInterface) : ui(userInterface), channel(userInterface, driver) {
  ResetDriver(driver);
}

bool PrintDocument(Printing& p, const DocumentLines& doc, bool askFirst) {
  p.channel.ResetAbort();
  if (askFirst && p.ui.dialogs.questionBox.AskFromFirst("Text auf Drucker ausgeben?") != 1)
    return false;
  auto& box = p.ui.dialogs.textBox;
  box.Show("Ausgabe auf Drucker");
  p.ui.screen.Flush();
  bool escaped = false;
  {
    // The job ends at the end of this block, while the window still says
    // what happens.
    PrintJob job(p.channel);
    // The layout calls back for ESC and for each line to print; its false result means that it was
    // stopped early.
    escaped = !DocumentPrintLines(
        p.driver, doc.count, doc.line, [&] { return EscWaiting(p.ui); },
        [&](std::string_view line) { p.PrintLine(line); });
  }
  box.Hide();
  if (escaped) {
    p.ui.dialogs.messageBox.Tell("Ausdruck vom Benutzer abgebrochen!");
    return false;
  }
  return true;
}

void PrintBlock(Printing& p, const DocumentLines& doc, int firstLine, int lastLine,
                int firstColumn, int lastColumn) {
  const std::string question =
      "Block mit " + ui::IntToText(lastLine - firstLine + 1) + " Zeilen drucken?";
  if (p.ui.dialogs.questionBox.AskFromFirst(question) != 1) return;
  PrintJob job(p.channel);
  for (int n = firstLine; n <= lastLine; ++n) {
    std::string line = doc.line(n);
    // Padding to lastColumn keeps the cut inside the string. For "abc" and columns 10 to 20 the
    // line grows to 20 characters, the cut takes 11 blanks, and trimming leaves an empty line,
    // which still prints as a blank one. The max keeps longer lines from being shortened here.
    line.resize(std::max<std::size_t>(line.size(), std::size_t(lastColumn)), ' ');
    p.PrintLine(ui::TrimRight(
        line.substr(std::size_t(firstColumn - 1), std::size_t(lastColumn - firstColumn + 1))));
    // Checked after the line is sent, so ESC takes effect between lines and leaving the loop still
    // ends the job.
    if (EscWaiting(p.ui)) break;
  }
}

std::optional<std::string> InsertControlCode(Printing& p, int& x, int& y) {
  static const char* const kItems[] = {
      "Elite ein          ", "eLite aus          ", "Doppeldruck ein    ",
      "doppeldruck Aus    ", "Schmalschrift ein  ", "sChmalschrift aus  ",
      "Fettdruck ein      ", "feTtdruck aus      ", "dOppelte Breite ein",
      "doPpelte Breite aus", "Kursivschrift ein  ", "kuRsivschrift aus  ",
      "Unterstreichen ein ", "uNterstreichen aus ", "Zurück          ESC"};
  // Help context 6; F1 shows the menu's one topic whichever item is current.
  ui::MenuTable table{"M,[ Steuercodes ]", 19, {}};
  for (const char* item : kItems)
    table.items.push_back({platform::Utf8ToCp437(item), {}, {6, 1}});
  int choice = 0;
  p.ui.menus.PullMenu(choice, x, y, table);
  std::optional<std::string> command;
  // The order of kItems is tied to the driver's entries: item 1 gives command 2 and item 14 gives
  // command 15. Item 15 is the way back and leaves the result empty.
  if (p.ui.lastExit != ui::LastExit::Cancelled && choice >= 1 && choice <= 14) command = p.driver.command(choice + 1);
  p.ui.menus.CloseMenu();
  return command;
}

void PrintScreenRegion(Printing& p, int x1, int x2, int y1, int y2) {
  for (int y = y1; y <= y2; ++y) {
    // A row for which the printer is not ready is skipped, and the check is made again for the
    // next row.
    if (!p.channel.CheckPrinterReady()) continue;
    std::string text = p.ui.screen.ReadScreenText(x1, y, std::min(80, x2 - x1 + 1));
    p.PrintLine(ui::TrimRight(text));
  }
}

}  // namespace print
