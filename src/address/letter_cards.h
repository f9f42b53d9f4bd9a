#pragma once
// The form letters' access to the marked cards, used while the address
// module is not running: the card file named by letters.cardFileBase
// ("VU-ZEV"), opened read-only with its own handles, walked mark by mark in
// ascending order of the access codes.
#include "address/module.h"

namespace address {

// Opens the card file and its marks file (neither is created nor mended
// here) and counts the marks into letters.letterMarkedCount. False when
// that is not possible, after a box that says why: a file another program
// holds, one that needs the repair of the address module, or "Datenbank
// VU-ZEV konnte nicht geöffnet werden!".
bool OpenMarkedCards(Module& m);
// The next marked card into letters.letterCard; false after the last.
bool NextMarkedLetterCard(Module& m);
void CloseMarkedCards(Module& m);

}  // namespace address
