#pragma once
// The operations on single cards: the "Karte" menu (edit, new, delete,
// restore, duplicate, change the access code), the jump to an access code
// and the steps to the next, previous, first and last card. Each works on
// the module's current card and its open card file; afterwards the card
// form shows the current card and the file's position stands on it, so
// that the next step moves from there.
//
// Access codes are unique and compared exactly (case and all); a code is
// empty when nothing but blanks is left after removing trailing blanks.
#include "address/module.h"

namespace address {

// "Editieren": the card's contents, written back also after Esc.
void EditCard(Module& m);
// "Neu": a new card under a new access code. Mandatory (the first card of
// an empty file): Esc does not cancel and an empty code is refused.
void NewCard(Module& m, bool mandatory = false);
// An empty card file may not stay empty: asks for its first card.
void FirstCardEntry(Module& m);
// "Löschen" (no question): the next card becomes current, the first when
// the last one went; the deleted card is kept for RestoreCard.
void DeleteCard(Module& m);
// "Wiederherstellen": the card deleted last comes back, unmarked.
void RestoreCard(Module& m);
// "Duplizieren": a copy under a new code, unmarked; it becomes current.
void DuplicateCard(Module& m);
// "Zugriffscode änd.": the card under a new code, keeping its mark.
void ChangeAccessCode(Module& m);
// "Zugriffscode" (search menu): the card of a typed code.
void GoToAccessCode(Module& m);
// One card on, or back; at the ends a click and nothing moves.
void NextCard(Module& m);
void PreviousCard(Module& m);
void FirstCard(Module& m);
void LastCard(Module& m);

// The text without its trailing blanks.
std::string CodeOf(const CardRecord& card);
bool EmptyCode(const CardRecord& card);

}  // namespace address
