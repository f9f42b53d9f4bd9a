/*
 * Scans the card file from its first card for a word and either marks the cards found or offers
 * them one by one. The two public searches only choose between address and remark lines;
 * SearchWord does the rest, with FindWord testing each card and OfferHit asking whether to go on.
 * However the scan ends, SearchWord makes the last card offered, or else the one current before,
 * the current card again.
 */
#include "address/word_search.h"

#include "address/card_form.h"
#include "address/card_operations.h"
#include "address/marks.h"
#include "platform/cp437.h"
#include "ui/keys.h"
#include "ui/strings.h"

namespace address {

namespace {

constexpr int kWordLength = 35;

// The matching part of the line again, white on black, in its cells.
void Highlight(Module& m, bool remarks, const WordHit& hit, int length) {
  const CardRecord& c = m.currentCard;
  const std::string line =
      remarks ? c.remarks[std::size_t(hit.line - 1)].Text() : c.AddressLine(hit.line).Text();
  // The position was found in the upper-cased copy but cuts the original line, so upper-casing
  // must keep the length of the text.
  const std::string part = line.substr(std::size_t(hit.position - 1), std::size_t(length));
  if (remarks)
    m.ui.screen.WriteAt(22 + hit.position, 18 + hit.line, 15, 0, part);
  else
    m.ui.screen.WriteAt(40 + hit.position, 7 + hit.line, 15, 0, part);
}

// Shows the hit and asks whether to go on; false to stop.
bool OfferHit(Module& m, bool remarks, const WordHit& hit, int length) {
  // The card is drawn first, as it would otherwise cover the highlight.
  ShowCard(m);
  Highlight(m, remarks, hit, length);
  ui::ButtonBar& bar = m.ui.dialogs.buttonBar;
  // The button bar is shared with other dialogs, so its definition is put back afterwards.
  const std::string before = bar.definition;
  bar.SetDefinition("Weitersuchen/Abbrechen/");
  bar.SetCurrent(1);  // going on is what Enter does at every hit
  const char letter = bar.RunForLetter();
  const bool cancelled = m.ui.lastExit == ui::LastExit::Cancelled;
  bar.SetDefinition(before);
  return letter != 'A' && !cancelled;
}

void SearchWord(Module& m, bool remarks, bool markMode) {
  CardRecord kept = m.currentCard;
  m.cards.Rewind();
  ui::Screen& s = m.ui.screen;
  s.CursorNormal();
  ShowMessage(m, "Geben Sie das Suchwort ein");
  // A reference into the module: each kind of search keeps its own word for the next time.
  std::string& word = remarks ? m.remarkSearchWord : m.addressSearchWord;
  m.ui.dialogs.inputBox.Ask(remarks ? "Bemerkung" : "Name/Straße/Ort"_cp,
                            std::string(kWordLength, 'X'), word, kWordLength);
  s.CursorOff();
  SetCardArea(m.ui);
  if (m.ui.lastExit != ui::LastExit::Cancelled) {
    const std::string upper = ui::UpperCaseGerman(word);
    bool last = false;
    while (!last) {
      ShowMessage(m, "Suche nach Wort...       [ESC] = Abbruch");
      ui::Keyboard& kb = m.ui.keyboard;
      // KeyWaiting comes first so that the scan never stops for a key. Esc lets this pass finish
      // its card; other keys are dropped.
      if (kb.KeyWaiting() && kb.GetKey() == ui::key::kEsc) last = true;
      CardRecord card;
      if (!m.cards.Next(card)) {
        if (!markMode) {
          ShowMessage(m, "");
          Tell(m, "Keine (weiteren) Karten gefunden!");
        }
        break;
      }
      const WordHit hit = FindWord(card, remarks, upper);
      if (hit.line == 0) continue;
      if (markMode) {
        // Works on the local copy, so the current card stays as it was.
        MarkCard(m, card);
        continue;
      }
      m.currentCard = card;
      kept = card;
      if (!OfferHit(m, remarks, hit, int(upper.size()))) last = true;
    }
  }
  m.currentCard = kept;
  // Brings the file back from where the scan ended and reads the card anew, since mark mode may
  // have changed it.
  m.cards.Find(CodeOf(kept), m.currentCard);
  ShowCard(m);
}

}  // namespace

WordHit FindWord(const CardRecord& card, bool remarks, std::string_view upperWord) {
  // Needed because find reports an empty word at position 0 of any text, which would make every
  // card a hit.
  if (upperWord.empty()) return {};
  const int lines = remarks ? CardRecord::kRemarkLines : CardRecord::kAddressLines;
  for (int i = 1; i <= lines; ++i) {
    const std::string text =
        remarks ? card.remarks[std::size_t(i - 1)].Text() : card.AddressLine(i).Text();
    // Only the first hit in the first matching line counts. "GASSE" in "Neue Gasse" is found at 5
    // and returned as position 6.
    const std::size_t at = ui::UpperCaseGerman(text).find(upperWord);
    if (at != std::string::npos) return {i, int(at) + 1};
  }
  return {};
}

void SearchAddressWord(Module& m, bool markMode) {
  SearchWord(m, false, markMode);
}

void SearchRemarkWord(Module& m, bool markMode) {
  SearchWord(m, true, markMode);
}

}  // namespace address
