#pragma once
// The printing subsystem of one run: the one current printer driver, the
// output channel it chooses, and the operations that print. The document is
// reached through DocumentLines, so printing needs nothing of the editor but
// its lines.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "print/channel.h"
#include "print/driver.h"
#include "print/pipeline.h"

namespace ui {
struct Ui;
}

namespace print {

struct Printing {
  explicit Printing(ui::Ui& ui);
  Printing(const Printing&) = delete;
  Printing& operator=(const Printing&) = delete;

  ui::Ui& ui;
  PrinterDriver driver;
  // The last LoadDriver found the file only in one of driverDirectories
  // (then driverDirectory says which); SaveDriver writes back there.
  bool loadedFromProgramDir = false;
  std::string driverDirectory;
  // Where drivers are looked for after the current directory: the program's
  // own directory, then the installed data directory.
  std::vector<std::string> driverDirectories;
  OutputChannel channel;
  CommandMatcher matcher;
  // Driver files are read and written here (a test may put a double here).
  platform::Files* files = &platform::SystemFiles();
  // The driver editor's changes are saved (true at start).
  bool driverSaved = true;
  // Run whenever the driver's page geometry may have changed.
  std::function<void()> onDriverChanged;

  // PrintLine through the current driver to the output channel.
  void PrintLine(std::string_view line) { print::PrintLine(driver, matcher, channel, line); }
  void DriverChanged() {
    if (onDriverChanged) onDriverChanged();
  }
};

// The document as printing sees it: its highest line number and line n as
// stored (without trailing blanks).
struct DocumentLines {
  int count = 0;
  std::function<std::string(int)> line;
};

// PrintDocument: the whole document with page filling; true when it was
// printed to the end, false when the user declined or pressed ESC.
bool PrintDocument(Printing& p, const DocumentLines& doc, bool askFirst);
// PrintBlock: lines firstLine..lastLine, columns firstColumn..lastColumn.
void PrintBlock(Printing& p, const DocumentLines& doc, int firstLine, int lastLine,
                int firstColumn, int lastColumn);
// The control-code menu "M,[ Steuercodes ]" at (x, y): the command of the
// chosen entry (item i gives entry i + 1) for the caller to insert at the
// cursor, or nothing for "Zurück" and ESC.
std::optional<std::string> InsertControlCode(Printing& p, int& x, int& y);
// Prints columns x1..x2 of screen rows y1..y2, line by line.
void PrintScreenRegion(Printing& p, int x1, int x2, int y1, int y2);

}  // namespace print
