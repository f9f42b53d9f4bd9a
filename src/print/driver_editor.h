#pragma once
// The driver editor ("druckerCodes anpassen"): the current driver is changed
// in place — model or file, name, port and paper, the control codes behind
// every dot command, the character table — and saved on request. Leaving it
// re-opens the output channel and, while changes are unsaved, says so.
#include "print/printing.h"

namespace print {

void EditDriver(Printing& p);
// The port and paper form.
void EditPortAndPaper(Printing& p);
// The table of the 21 entries: label, command and up to nine codes each.
void EditControlCodes(Printing& p);

}  // namespace print
