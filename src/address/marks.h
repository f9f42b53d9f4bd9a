#pragma once
// Marks: the marked cards form a working set that is printed, deleted and
// written to (form letters). A card is marked while its access code is in
// the marks file VU-ZEV.TAG (an index of the codes with the cards' record
// numbers); its `mark` field says the same: "*" marked, " " unmarked.
// Marking always changes both, at once on disk.
#include "address/module.h"

namespace address {

bool IsMarked(Module& m, const CardRecord& card);
// The card (the current card or a browser row) marked or unmarked unless it
// already is; `card` receives its new mark. The card form shows the mark
// unless the browser runs.
void MarkCard(Module& m, CardRecord& card);
void UnmarkCard(Module& m, CardRecord& card);
// False, with the box "Es sind keine Karten markiert", when none is marked.
bool AnyMarked(Module& m);
// The next or previous marked card (in access-code order) after or before
// the current one becomes current; at the ends a click and nothing moves.
bool NextMarkedCard(Module& m);
bool PreviousMarkedCard(Module& m);
// "Alle aufheben", after a question.
void UnmarkAll(Module& m);
// "Alle löschen", after a question: every marked card through DeleteCard.
void DeleteMarked(Module& m);

}  // namespace address
