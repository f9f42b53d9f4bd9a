/*
 * Lays the document out into pages with the current driver and lets the user leaf through them on
 * the text screen. ShowPreview computes the pages once, then loops: it turns the current page into
 * cells with PageCells, draws the part of the sheet that starts at line top, and waits for a key
 * that changes page or top. PageCells places the page's runs on a grid of blanks and takes their
 * colours from Attribute. The window opened before the loop is closed on its single way out.
 */
#include "print/preview.h"

#include <algorithm>

#include "print/driver_file.h"
#include "ui/keys.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace print {

namespace ps = platform::page_style;

namespace {

// The nearest cell, halves away from zero (as lround, without the maths
// library for one call).
int NearestCell(double column) {
  // The cast cuts towards zero, so a negative value is mirrored first: 10.5 gives 11 and -0.5
  // gives -1.
  return column < 0 ? -int(-column + 0.5) : int(column + 0.5);
}

constexpr int kColumns = 80;
constexpr uint8_t kPaper = 0x07;        // light grey on black
constexpr uint8_t kUnderlined = 0x01;   // the monochrome screen's underline
constexpr uint8_t kItalic = 0x03;       // cyan
constexpr uint8_t kBeyondSheet = 0x08;  // below the last line of the sheet

// Underline wins over italic because a cell has one colour. Bold or double strike then adds the
// bright bit to whichever was chosen: 0x07 becomes 0x0F, 0x01 becomes 0x09.
uint8_t Attribute(uint8_t style) {
  uint8_t a = kPaper;
  if (style & ps::kUnderline)
    a = kUnderlined;
  else if (style & ps::kItalic)
    a = kItalic;
  if (style & (ps::kBold | ps::kDoubleStrike)) a |= 0x08;
  return a;
}

}  // namespace

std::vector<std::vector<platform::Cell>> PageCells(const Page& page, int linesPerPage) {
  std::vector<std::vector<platform::Cell>> rows(
      std::size_t(std::max(1, linesPerPage)),
      std::vector<platform::Cell>(kColumns, platform::Cell{' ', kPaper}));
  // Where each row's last run ended: narrow characters stay side by side, so
  // what follows them moves to the right rather than over them.
  std::vector<int> rowEnd(rows.size(), 0);
  for (const PageRun& run : page.runs) {
    if (run.line < 0 || run.line >= int(rows.size())) continue;
    std::vector<platform::Cell>& row = rows[std::size_t(run.line)];
    const uint8_t attr = Attribute(run.style);
    const bool wide = run.style & ps::kDoubleWidth;
    int& cell = rowEnd[std::size_t(run.line)];
    // If the row is filled up to cell 12 and a run is meant for column 10, it starts at 12. A run
    // further right leaves a gap of blank cells. cell is a reference, so the row's end moves along
    // with the writing below.
    cell = std::max(cell, NearestCell(run.column));
    for (char c : run.text) {
      // The cell counter also advances outside 0..79, so clipped characters still take their
      // place. The second cell of a wide character is a blank with the same attribute, which
      // carries an underline across both.
      for (int k = 0; k < (wide ? 2 : 1); ++k, ++cell)
        if (cell >= 0 && cell < kColumns)
          row[std::size_t(cell)] = platform::Cell{uint8_t(k == 0 ? c : ' '), attr};
    }
  }
  return rows;
}

void ShowPreview(Printing& p, const DocumentLines& doc) {
  ui::Ui& ui = p.ui;
  auto& s = ui.screen;
  const std::vector<Page> pages = LayOutDocument(p.driver, p.matcher, doc.count, doc.line);
  const int linesPerPage = std::max<int>(1, p.driver.paperLength());
  const int rows = s.ScreenLines();
  const int height = rows - 2;  // between the title row and the hint line
  s.OpenWindow(1, 1, 80, rows, 7, 0, 0, "", true, false);
  s.CursorOff();
  int page = 0, top = 0;
  for (;;) {
    const auto cells = PageCells(pages[std::size_t(page)], linesPerPage);
    const std::string where = "Seite " + ui::IntToText(page + 1) + " von " +
                              ui::IntToText(int(pages.size())) + ", Zeile " +
                              ui::IntToText(top + 1);
    s.WriteAt(1, 1, 0, 7, ui::AlignLeft(" Seitenansicht  " + where, 80));
    for (int r = 0; r < height; ++r) {
      const int line = top + r;
      // A sheet shorter than the window leaves rows below its last line; these are shaded instead
      // of read from cells, which has no such rows.
      if (line < linesPerPage) {
        std::string text, attrs;
        for (const platform::Cell& c : cells[std::size_t(line)]) {
          text += char(c.ch);
          attrs += char(c.attr);
        }
        s.WriteAttrAt(1, r + 2, kPaper, text);
        s.WriteAttributes(1, r + 2, attrs);
      } else {
        s.WriteAttrAt(1, r + 2, kBeyondSheet, std::string(80, char(176)));
      }
    }
    ShowHintLine(ui, where, "\xB3 Bild\x18\x19=Seite \xB3 \x18\x19=Zeile \xB3 ESC=Ende");
    s.Flush();
    const ui::KeyCode key = ui.keyboard.GetKey();
    const int lastTop = std::max(0, linesPerPage - height);
    switch (key) {
      case ui::key::kPgDn:
      case ui::key::kCtrlPgDn:
        // The comma keeps both assignments under the condition, so on the last page the key leaves
        // the scroll position alone too.
        if (page + 1 < int(pages.size())) ++page, top = 0;
        break;
      case ui::key::kPgUp:
      case ui::key::kCtrlPgUp:
        if (page > 0) --page, top = 0;
        break;
      case ui::key::kDown:
      case ui::key::kMouseDown:
        top = std::min(top + 1, lastTop);
        break;
      case ui::key::kUp:
      case ui::key::kMouseUp:
        top = std::max(top - 1, 0);
        break;
      case ui::key::kHome: page = 0, top = 0; break;
      case ui::key::kEnd: page = int(pages.size()) - 1, top = 0; break;
      case ui::key::kEsc:
      case ui::key::kF10:
      case ui::key::kEnter:
      case ui::key::kMouseRightButton: s.CloseWindow(); return;
      default: break;
    }
  }
}

}  // namespace print
