#pragma once
// The character sets of a driver: the driver's charTable maps every text byte
// (CP437) to the byte the printer gets. Four built-in tables fill bytes
// 0..254 (entry 255, the paragraph mark, is never changed by them), or the
// user edits the table byte by byte.
#include "print/character_tables.h"
#include "print/printing.h"

namespace print {

// The choice list of the four sets and "Zeichensatztabelle selbst
// verändern..."; ESC changes nothing.
void ChooseCharacterSet(Printing& p);
// The 16 x 16 table of numbers, edited cell by cell (byte 255 is shown but
// not edited).
void EditCharacterTable(Printing& p);

}  // namespace print
