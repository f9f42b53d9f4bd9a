/*
 * Changes the current driver record in place through a menu and two full-screen forms. EditDriver
 * loops over the menu, hands each choice to a form or chooser, and keeps p.driverSaved in step:
 * editing clears it, a successful save sets it. The forms write straight into p.driver and return
 * no result, so the flag is the one trace of a change. Only when the menu is left is the output
 * channel opened again and the unsaved note shown, which lets the port change freely in between.
 */
#include "print/driver_editor.h"

#include <string>

#include "platform/cp437.h"
#include "print/character_sets.h"
#include "print/driver_file.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace print {

namespace {

constexpr char kUp = char(24), kDown = char(25), kDownTriangle = char(31);

void TellUnsavedNote(Printing& p) {
  ShowHintLine(p.ui, "Bitte den Hinweis beachten!", "\xB3 Enter=weiter");
  auto& box = p.ui.dialogs.messageBox;
  // The second line is a rule of eight CP437 dashes, as long as "Hinweis:" above it. The "_cp"
  // literals are turned to CP437 for the screen; the last one is plain ASCII and needs no
  // conversion.
  const std::string lines[] = {
      "Hinweis:",
      std::string(8, char(196)),
      "Die Änderungen, die Sie eben an dem Druckertreiber vorgenommen haben,"_cp,
      "sind noch nicht gespeichert und somit beim nächsten Programmstart nicht"_cp,
      "mehr verfügbar! Wenn Sie die Einstellungen beibehalten möchten, sollten"_cp,
      "Sie den Druckertreiber mit der Funktion \"Druckertreiber speichern\" sichern!",
  };
  int i = 0;
  for (const std::string& line : lines) box.SetLine(i++, line);
  box.SetLine(i, "");
  box.Tell();
}

// The form's number fields: (column, row) inside the window and width.
struct NumberField {
  int column, row, width;
};
constexpr NumberField kPortField{16, 2, 1};
// Same order as values[] in EditPortAndPaper: port, left margin, paper length, perforation. One
// index serves both arrays, so a new field has to be added at the same place in each.
constexpr NumberField kFormFields[4] = {kPortField, {31, 2, 2}, {35, 7, 2}, {38, 12, 2}};

void ShowFormNumber(ui::Ui& ui, const NumberField& f, int value) {
  ui.screen.WriteInWindow(f.column, f.row, ui.fields.foreground, ui.fields.background,
                          ui::AlignRight(ui::IntToText(value), f.width));
}

// Drawn in screen coordinates, while the fields use window coordinates, so the picture fits only a
// window opened at (11, 5). Field (31, 2), for example, falls on the two blanks left in the line
// at screen column 42, row 7. Moving the window or a field means moving the matching gap here too.
void DrawPortForm(ui::Ui& ui) {
  auto& s = ui.screen;
  const auto& c = ui.colours;
  auto at = [&](int col, int row, const std::string& text) {
    s.WriteAt(col, row, c.dialogFg, c.dialogBg, text);
  };
  at(13, 6, "Druckername.:           Linker Rand");
  at(13, 7, "Druckausgabe:           ├────  ─────┼─────────────┤"_cp);
  at(27, 8, kUp + "                  ┬  ┌─────────────┐"_cp);
  at(13, 9, "┌─────────────┘                  │  │             │"_cp);
  at(13, 10, "├ 1. Port 1 (LST1)       Papier- │  │             │"_cp);
  at(13, 11, "│                        länge in│  │             │"_cp);
  at(13, 12, "├ 2. Port 2 (LST2)       Zeilen:    │             │"_cp);
  at(13, 13, "│                                │  │             │"_cp);
  at(13, 14, "├ 3. TXT ohne Steuercodes        │  │             │"_cp);
  at(13, 15, "│                                "_cp + kDownTriangle + "  └─────────────┘"_cp);
  at(13, 16, "├ 4. ASC mit  Steuercodes            "_cp + kUp);
  at(13, 17, "│                                      Perforation"_cp);
  at(13, 18, "├ 5. Serieller Port 1 (COM1)         "_cp + kDown);
  at(13, 19, "│                                   ┌─────────────┐"_cp);
  at(13, 20, "└ 6. Serieller Port 2 (COM2)        │             │"_cp);
  // The 13 columns from 50 on are the inside of the two drawn sheets: rows 9 to 14 of the upper
  // one, row 20 of the lower one.
  for (int row : {9, 10, 11, 12, 13, 14, 20}) s.SetAttributes(50, row, 119, 13);
}

}  // namespace

void EditDriver(Printing& p) {
  // An unnamed record means no driver; it gets the defaults first, so that the forms start from
  // usable entries and not from whatever bytes are there.
  if (p.driver.name().empty()) ResetDriver(p.driver);
  for (;;) {
    ShowHintLine(p.ui, "Bitte wählen Sie, welchen Teil des Treibers Sie ändern möchten!"_cp,
                 "\xB3 ESC=Ende");
    const std::string items[] = {
        "Zurück                                [ESC]"_cp,
        "-",
        "Druckertreiber wählen...         "_cp + ui::UpperCaseGerman(p.driver.name()),
        "Einstellungen für Papiergröße ändern..."_cp,
        "Steuerzeichen für Schriftformen ändern..."_cp,
        "Zeichensatztabelle festlegen oder ändern..."_cp,
        "-",
        "Druckertreiber speichern...",
    };
    // Switched on for this list alone and off again at once, so that lists opened by the choosers
    // below do not inherit it.
    p.ui.choiceList.startAtRemembered = true;
    const int choice = ui::ChooseFromList(p.ui, items);
    p.ui.choiceList.startAtRemembered = false;
    // Choices count the separator lines too: the first "-" is 2 and the second 7, which is why
    // saving is case 8 and no case handles 2 or 7.
    if (choice == 0 || choice == 1) break;
    switch (choice) {
      case 3: ChooseListedDriver(p); break;
      case 4:
        EditPortAndPaper(p);
        // Cleared even when the form was left without a change, because the form does not report
        // whether it stored anything.
        p.driverSaved = false;
        break;
      case 5:
        EditControlCodes(p);
        p.driverSaved = false;
        break;
      case 6:
        ChooseCharacterSet(p);
        p.driverSaved = false;
        break;
      case 8: {
        ShowHintLine(p.ui, "Möchten Sie den modifizierten Druckertreiber jetzt speichern?"_cp,
                     "\xB3 ESC=Abbruch");
        const std::string question =
            "Druckertreiber in \"" + p.driver.name() + ".PRN\"speichern?";
        if (p.ui.dialogs.questionBox.AskFromFirst(question) == 1)
          p.driverSaved = SaveDriver(p, p.driver.name());
        break;
      }
      default: break;
    }
  }
  // The port may have been edited, so the channel is opened for the record as it now stands before
  // the rest of the program is told of the change.
  p.channel.Open();
  p.DriverChanged();
  if (!p.driverSaved) TellUnsavedNote(p);
}

// Works in two stages. The name comes first and may bring in another driver file; the four numbers
// are then edited in a local copy and stored together at the end. ESC at the name leaves the
// driver untouched, whereas ESC among the numbers only ends the input, and what was entered up to
// then is stored.
void EditPortAndPaper(Printing& p) {
  ui::Ui& ui = p.ui;
  auto& s = ui.screen;
  const auto& c = ui.colours;
  PrinterDriver& d = p.driver;
  std::string name = d.name();
  int32_t values[4];
  auto copyValues = [&] {
    values[0] = d.port();
    values[1] = d.leftMargin();
    values[2] = d.paperLength();
    values[3] = d.perforation();
  };
  copyValues();
  s.OpenWindow(11, 5, 65, 21, c.dialogFg, c.dialogBg, 1, "", true, c.shadows);
  DrawPortForm(ui);
  auto showName = [&] {
    s.WriteInWindow(16, 1, ui.fields.foreground, ui.fields.background, std::string(8, '_'));
    s.WriteInWindow(16, 1, ui.fields.foreground, ui.fields.background, name);
  };
  auto showNumbers = [&] {
    for (int i = 0; i < 4; ++i) ShowFormNumber(ui, kFormFields[i], values[i]);
  };
  showName();
  showNumbers();

  ShowHintLine(ui, "Bitte geben Sie den Namen des Druckers ein",
               "\xB3 Enter=akt. Drucker \xB3 ESC=Abbruch");
  s.GotoInWindow(16, 1);
  ui::EditField(ui, "NNNNNNNN", name, 8);
  if (ui.lastExit == ui::LastExit::Cancelled || ui::TrimRight(name).empty()) {
    s.CloseWindow();
    return;
  }
  // Set before the load because a successful load overwrites the whole record, name included,
  // while a missing file leaves the record with this new name. For the same reason the name and
  // the numbers are read back from the record afterwards.
  d.setName(name);
  // An existing driver of that name replaces the current one; otherwise the
  // current driver goes on under the new name.
  LoadDriver(p, name);
  name = d.name();
  copyValues();
  showName();
  showNumbers();

  ShowHintLine(ui, "Erfassung des Druckerports und der Papiergröße"_cp, "\xB3 ESC=Ende");
  int field = 0;
  while (field < 4) {
    const NumberField& f = kFormFields[field];
    // The port is asked for again until it lies in 1..6, whichever key ended the input, so the
    // store below gets a valid port even after ESC. The other three fields are taken as entered.
    do {
      s.GotoInWindow(f.column, f.row);
      ui::EditNumber(ui, values[field], f.width);
    } while (field == 0 && (values[0] < kPortLst1 || values[0] > kPortCom2));
    if (ui.lastExit == ui::LastExit::Cancelled) break;
    if (ui.lastExit == ui::LastExit::Up)
      field = std::max(0, field - 1);
    else
      ++field;
  }
  d.port() = uint8_t(values[0]);
  d.leftMargin() = uint8_t(values[1]);
  // A paper length of 0 is stored as 1, so a page has at least one line.
  d.paperLength() = uint8_t(values[2] == 0 ? 1 : values[2]);
  d.perforation() = uint8_t(values[3]);
  s.CloseWindow();
}

// A grid of 21 rows and 11 columns: column 1 is the label, 2 the command, 3 to 11 are codes 1 to
// 9. Each accepted field goes into the record at once and the cursor moves right, from column 11
// to the next row. ESC ends the table and drops only the field being edited.
void EditControlCodes(Printing& p) {
  ui::Ui& ui = p.ui;
  auto& s = ui.screen;
  const auto& c = ui.colours;
  PrinterDriver& d = p.driver;
  s.OpenWindow(3, 2, 69, 24, c.dialogFg, c.dialogBg, 1,
               "M/ Steuercodetabelle " + ui::UpperCaseGerman(d.name()) + " ", true, c.shadows);
  auto draw = [&] {
    for (int k = 1; k <= kEntries; ++k) {
      s.WriteInWindow(1, k, c.dialogFg, c.dialogBg, ui::AlignLeft(d.label(k), 20));
      s.WriteInWindow(22, k, c.dialogFg, c.dialogBg, ui::AlignLeft(d.command(k), 3));
      for (int q = 1; q <= kMaxCodes; ++q) {
        // Drawing also repairs the count: a non-zero code behind it is counted in, so count 1 with
        // a last non-zero code at place 3 becomes count 3.
        if (d.code(k, q) != 0 && d.codeCount(k) < q) d.codeCount(k) = uint8_t(q);
        // A zero inside the count is a real code and shows as 0; a zero behind it is a free place
        // and stays blank.
        const bool shown = q <= d.codeCount(k) || d.code(k, q) != 0;
        s.WriteInWindow(22 + 4 * q, k, ui.fields.foreground, ui.fields.background,
                        shown ? ui::AlignRight(ui::IntToText(d.code(k, q)), 3) : "   ");
      }
    }
  };
  draw();
  int row = 1, column = 1;
  while (row <= kEntries) {
    if (column <= 2) {
      ShowHintLine(ui, "Erfassung von Steuercodes...", "\xB3 ESC=Beenden");
      std::string text = column == 1 ? d.label(row) : d.command(row);
      s.GotoInWindow(column == 1 ? 1 : 22, row);
      ui::EditText(ui, text, column == 1 ? 20 : 3, column == 1 ? 20 : 3);
      if (ui.lastExit != ui::LastExit::Cancelled) {
        if (column == 1)
          d.setLabel(row, text);
        else
          d.setCommand(row, text);
      }
    } else {
      ShowHintLine(ui,
                   "Für eine \"0\" geben Sie \"256\" ein. \"999\" löscht ab der akt. Pos."_cp,
                   "\xB3 ESC=Beenden");
      const int q = column - 2;
      int32_t value = d.code(row, q);
      // The same screen place as in draw, written in terms of column: code 1 is column 3, and 4 *
      // 3 + 14 = 22 + 4 * 1 = 26.
      s.GotoInWindow(4 * column + 14, row);
      ui::EditNumber(ui, value, 3);
      if (ui.lastExit == ui::LastExit::Cancelled) break;
      // 999 at place 3 keeps codes 1 and 2 and sets the count to 2. The codes behind must be
      // zeroed as well, or the next draw would count them in again.
      if (value == 999) {
        for (int i = q; i <= kMaxCodes; ++i) d.code(row, i) = 0;
        d.codeCount(row) = uint8_t(q - 1);
        draw();
        ++row;
        column = 1;
        continue;
      }
      // A free place holds 0, so accepting it unchanged closes the row and moves to the next one;
      // the count is left alone.
      if (value == 0) {
        d.code(row, q) = 0;
        draw();
        ++row;
        column = 1;
        continue;
      }
      if (value >= 1 && value <= 998) {
        // 256 and above store a zero byte, as 0 itself already means the end of the row. Raising
        // the count makes that zero valid: 27 followed by 256 gives the bytes 27, 0 and count 2.
        d.code(row, q) = uint8_t(value >= 256 ? 0 : value);
        if (d.codeCount(row) < q) d.codeCount(row) = uint8_t(q);
      }
      draw();
    }
    if (ui.lastExit == ui::LastExit::Cancelled) break;
    if (ui.lastExit == ui::LastExit::Up) {
      if (column > 1) {
        --column;
      } else if (row > 1) {
        --row;
        // Going up from a label lands on the last code of the row above: count 2 gives column 4,
        // count 0 gives the command in column 2.
        column = std::min(11, std::min<int>(d.codeCount(row), kMaxCodes) + 2);
      }
    } else if (ui.lastExit == ui::LastExit::Accepted) {
      if (++column > 11) {
        column = 1;
        ++row;
      }
    }
  }
  s.CloseWindow();
}

}  // namespace print
