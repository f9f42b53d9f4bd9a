/*
 * Shows the editor's key help as two framed windows, one after the other. Each window's text is a
 * HelpScreen value built on demand, and a single routine draws whichever one it gets, so position,
 * size and wording live entirely in the data. The drawing routine opens the window, writes title,
 * rule and rows from top to bottom, waits for a key or click and closes the window before the next
 * screen opens. The key line is redrawn once, at the very end.
 */
#include "editor/editor_help.h"

#include <utility>
#include <vector>

#include "editor/editor_screen.h"
#include "ui/strings.h"

namespace editor {

namespace {

// A right part of "-" draws the horizontal rule.
using HelpRow = std::pair<std::string, std::string>;
// Only the right column can hold a rule; the left part of such a row is still written as text.
const char* const kRule = "-";

// The corners include the frame, so text fills columns left + 1 to right - 1. Title and rule take
// the first two inner rows, hence bottom must be top + 3 + the number of rows: 17 rows from top 3
// need bottom 23. Nothing checks this, so a row added to a screen also needs a larger bottom.
struct HelpScreen {
  int left, top, right, bottom;
  int leftWidth;
  std::string title;
  std::vector<HelpRow> rows;
};

void Show(Editor& ed, const HelpScreen& h) {
  auto& s = ed.ui.screen;
  const auto& c = ed.ui.colours;
  s.OpenWindow(h.left, h.top, h.right, h.bottom, c.dialogFg, c.dialogBg, 1, "", true, c.shadows);
  const int textLeft = h.left + 1;
  const int bar = textLeft + h.leftWidth;  // column of the vertical line
  const int inner = h.right - h.left - 1;
  s.WriteAt(textLeft, h.top + 1, c.dialogFg, c.dialogBg, ui::AlignLeft(h.title, inner));
  // The horizontal line spans the whole inner width, and the character at index leftWidth is
  // replaced by the T piece that meets the vertical line below. leftWidth must therefore be
  // smaller than inner.
  std::string rule(std::size_t(inner), char(196));
  rule[std::size_t(bar - textLeft)] = char(194);
  s.WriteAt(textLeft, h.top + 2, c.dialogFg, c.dialogBg, rule);
  int row = h.top + 3;
  for (const auto& [left, right] : h.rows) {
    s.WriteAt(textLeft, row, c.dialogFg, c.dialogBg, ui::AlignLeft(left, h.leftWidth));
    if (right == kRule) {
      // The branch piece replaces the vertical line at the bar. The dashes then stop before the
      // frame: bar 41 and right 73 leave 31 columns, 42 to 72.
      s.WriteAt(bar, row, c.dialogFg, c.dialogBg,
                std::string(1, char(195)) + std::string(std::size_t(h.right - bar - 1), char(196)));
    } else {
      s.WriteAt(bar, row, c.dialogFg, c.dialogBg,
                std::string(1, char(179)) + ui::AlignLeft(right, h.right - bar - 1));
    }
    ++row;
  }
  auto hint = ed.PushedMessage("Mit einer [Taste] bestätigen"_cp);
  ed.ui.keyboard.WaitForKeyOrClick();
  hint.Now();
  s.CloseWindow();
}

HelpScreen FirstScreen() {
  return {8,
          3,
          73,
          23,
          32,
          "Hilfe: Editorbefehle (Blockbearbeitung, Druckersteuerung)",
          {{"Blockbeginn markier.: Ctrl-KB", "Punktbefehle:"},
           {"Blockende markieren : Ctrl-KK", "                 Ein       Aus"},
           {"Absatz als Block    : Alt-M", "Elite 12cpi      .BE       .EE"},
           {"Wort als Block      : Alt-W", "Doppeldruck      .BG       .EG"},
           {"Block erweitern     : Ctrl-KX", "Schmal 17cpi     .BS       .ES"},
           {"Block löschen       : Ctrl-KY"_cp, "Fettdruck        .BF       .EF"},
           {"Block kopieren      : Ctrl-KC", "Doppelte Breite  .BD       .ED"},
           {"Block verschieben   : Ctrl-KV", "Kursiv           .BI       .EI"},
           {"Block formatieren   : Ctrl-KF", "Unterstreichen   .BU       .EU"},
           {"Block re-formatieren: Ctrl-KN", kRule},
           {"Block zentrieren    : Ctrl-KZ", "EGA Zeilen          : Alt-F9"},
           {"Block umrahmen      : Alt-R", "Text laden          : F3"},
           {"Block ausfüllen     : Ctrl-KA"_cp, "Pick-Auswahlliste   : Alt-F3"},
           {"Block aufheben      : Ctrl-KH", "Textbaustein laden  : Ctrl-F3"},
           {"Block speichern     : Ctrl-KW", "Menü aufrufen       : F10, ESC"_cp},
           {"Block laden         : Ctrl-KR", kRule},
           {"Block drucken       : Ctrl-KP", "Programm beenden    : ALT-X"}}};
}

HelpScreen SecondScreen() {
  // A hex escape takes in all hex digits that follow it, so each one here is ended by a backslash,
  // a blank or the closing quote. A letter from A to F or a digit directly behind it would change
  // the character.
  const std::string arrows = "\x1e\x1f\x10\x11";
  // One row longer than the first screen: undo and redo are in the last row.
  return {3,
          3,
          77,
          24,
          37,
          "Hilfe: Editorbefehle (Cursorsteuerung, Kommandos, Suchen & Ersetzen)",
          {{arrows + "     : Cursor bewegen", "Alt-G   : Wort groß"_cp},
           {"Ctrl-\x10   : Wort rechts", "Alt-K   : Wort klein"},
           {"Ctrl-\x11   : Wort links", "Alt-nnn : ASCII Sonderzeichen"},
           {"PgUp     : Seite nach oben", "Ctrl-F5 : ASCII Tabelle aufrufen"},
           {"PgDn     : Seite nach unten", "F5      : ASCII Zeichen verwenden"},
           {"Ctrl-PgUp: Textanfang", "Ctrl-QL : Zeile wiederherstellen"},
           {"Ctrl-PgDn: Textende", "Ctrl-OX : Block-/Flattersatz"},
           {"Home     : Zeilenanfang", "Ctrl-OC : Zeile zentrieren"},
           {"End      : Zeilenende", "Ctrl-OM : Zeile formatieren"},
           {"Insert   : Einfügen/Überschreiben"_cp, "Ctrl-B  : Zeile re-formatieren"},
           {"TAB      : Tabulator", "Alt-F   : Absatz formatieren"},
           {"Backspace: Zeichen vor Cursor löschen"_cp, "Ctrl-QF : Suchen"},
           {"DEL      : Zeichen unter Cursor lös."_cp, "Ctrl-L  : Weitersuchen"},
           {"Ctrl-T   : Wort löschen"_cp, "Ctrl-QA : Suchen & Ersetzen"},
           {"Ctrl-QY  : ab Cursorpos. löschen"_cp, "Ctrl-OL : Linken Rand setzen"},
           {"Ctrl-N   : Zeile einfügen"_cp, "Ctrl-OR : Rechten Rand setzen"},
           {"Ctrl-Y   : Zeile löschen"_cp, "ESC,F10 : Editor verlassen"},
           {"Alt-U    : Rückgängig"_cp, "Alt-Y   : Wiederholen"}}};
}

}  // namespace

void ShowEditorHelp(Editor& ed) {
  Show(ed, SecondScreen());
  Show(ed, FirstScreen());
  DrawKeyLine(ed);
}

}  // namespace editor
