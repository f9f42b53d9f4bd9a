#pragma once
// The card browser: the cards in ascending order of their access codes, 16
// at a time (access code and town), in a window over columns 6..73, rows
// 3..23. The user moves through them, marks and unmarks them, jumps by
// typing the beginning of an access code (files of more than 20 cards) and
// chooses one with Enter or Esc, which becomes the current card with the
// file positioned on it. The browser starts at the card that was at the top
// when it was last left.
//
// Each row holds a whole card, so drawing and moving inside the list read
// nothing; a scroll reads one card after one lookup of the row at the edge.
#include "address/module.h"

namespace address {

void BrowseCards(Module& m);

}  // namespace address
