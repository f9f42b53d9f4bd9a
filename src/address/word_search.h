#pragma once
// The word search over the cards: the address lines (name .. town) or the
// three remark lines of every card, from the first card of the file on,
// the word and the lines compared upper-cased (German umlauts included).
// In show mode each card found is shown with the hit highlighted and the
// user goes on or stops; in mark mode every card found is marked, without
// questions. An empty word matches nothing.
#include "address/module.h"

namespace address {

void SearchAddressWord(Module& m, bool markMode);
void SearchRemarkWord(Module& m, bool markMode);

// Where the word (already upper-cased) stands in the card: the line (1..6
// of the address, 1..3 of the remarks) and the 1-based position; line 0
// when it is not there.
struct WordHit {
  int line = 0;
  int position = 0;
};
WordHit FindWord(const CardRecord& card, bool remarks, std::string_view upperWord);

}  // namespace address
