#pragma once
// "Seitenansicht": the pages of the document on the screen as the current
// driver will print them — page breaks, left margin, and the dot commands'
// styles shown in the screen's attributes.
#include <cstdint>
#include <vector>

#include "platform/terminal.h"
#include "print/pages.h"
#include "print/printing.h"

namespace print {

// A page as rows of 80 screen cells: bold and double strike bright, underline
// and italic in colours of their own (the PC's text attributes have no
// italic; underline shows as such on a monochrome screen); double width
// spreads a character over two cells, Elite and condensed characters take
// one cell each. Columns beyond 80 are cut off.
std::vector<std::vector<platform::Cell>> PageCells(const Page& page, int linesPerPage);

// The preview of the document until ESC: PgDn and PgUp turn the pages,
// Up and Down move the sheet by a line, Home and End go to the first and
// the last page.
void ShowPreview(Printing& p, const DocumentLines& doc);

}  // namespace print
