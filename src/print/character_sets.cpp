/*
 * Fills the driver's character table, either from a built-in set picked in a list or by hand in a
 * window. Both ways write straight into the driver passed in, so a change holds at once and there
 * is no separate confirming step.
 */
#include "print/character_sets.h"

#include <string>

#include "platform/cp437.h"
#include "print/driver_file.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace print {

void ChooseCharacterSet(Printing& p) {
  ShowHintLine(p.ui, "Bitte wählen Sie den von Ihrem Drucker verwendeten Zeichensatz"_cp,
               "\xB3 ESC=Abbruch");
  const std::string items[] = {
      "|Normaler 8-Bit ASCII Zeichensatz (auch IBM oder PC8)",
      "7-|Bit ASCII Zeichensatz mit deutschen Umlauten",
      "|ROMAN-8 (Standardeinstellung bei HP LaserJet Druckern)",
      "|Windows Zeichensatz",
      "-",
      platform::Utf8ToCp437("|Zeichensatztabelle selbst verändern..."),
  };
  const int choice = ui::ChooseFromList(p.ui, items);
  // Choices count from 1 while CharacterSet starts at 0. The separator line takes number 5, which
  // is why the editor is 6.
  if (choice >= 1 && choice <= 4)
    ApplyCharacterSet(p.driver, CharacterSet(choice - 1));
  else if (choice == 6)
    EditCharacterTable(p);
}

void EditCharacterTable(Printing& p) {
  ui::Ui& ui = p.ui;
  auto& s = ui.screen;
  const auto& c = ui.colours;
  s.OpenWindow(3, 4, 69, 21, c.dialogFg, c.dialogBg, 1, "M/ Zeichensatztabelle V3.00", true,
               c.shadows);
  ShowHintLine(ui, "Definition der Zeichensatztabelle", "\xB3 ESC=Beenden");
  uint8_t* table = p.driver.charTable();
  for (int b = 0; b < 256; ++b) {
    // Bytes run down the columns, 16 to a column, each cell four wide: byte 65 stands in column
    // 17, row 2, with its number right-aligned in columns 18 to 20.
    const int col = 4 * (b / 16) + 1, row = b % 16 + 1;
    s.WriteInWindow(col, row, c.dialogFg, c.dialogBg, std::string(1, char(b)));
    s.WriteInWindow(col + 1, row, ui.fields.foreground, ui.fields.background,
                    ui::AlignRight(ui::IntToText(table[b]), 3));
  }
  int b = 0;
  while (b < 255) {
    s.GotoInWindow(4 * (b / 16) + 2, b % 16 + 1);
    const int col = s.CursorColumn(), row = s.CursorRow();
    int32_t value = table[b];
    // Asks again until the number fits a byte, so the narrowing below loses nothing; ESC leaves
    // with whatever value is there.
    for (;;) {
      s.SetCursorPosition(col, row);
      ui::EditNumber(ui, value, 3);
      if (ui.lastExit == ui::LastExit::Cancelled || (value >= 0 && value < 256)) break;
    }
    // ESC drops the cell being edited, but the cells confirmed before it stay changed.
    if (ui.lastExit == ui::LastExit::Cancelled) break;
    table[b] = uint8_t(value);
    // Up steps back one byte and stays put at byte 0; any other exit moves on, and going past byte
    // 254 ends the editing.
    if (ui.lastExit == ui::LastExit::Up) {
      if (b > 0) --b;
    } else {
      ++b;
    }
  }
  s.CloseWindow();
}

}  // namespace print
