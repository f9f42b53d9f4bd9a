/*
 * Walks the marked cards for the form letters: OpenMarkedCards must succeed first, then
 * NextMarkedLetterCard is called until it returns false, and CloseMarkedCards ends the run.
 */
#include "address/letter_cards.h"

#include "platform/cp437.h"

namespace address {

bool OpenMarkedCards(Module& m) {
  LetterAccess& l = m.letters;
  const CardFileNames names = CardFileNames::ForBase(l.cardFileBase);
  const CardFileProbe probe = ProbeCardFile(names);
  // An unreadable data file is left to Open and the checks of its result below.
  if (probe.dataReadable && probe.needsRebuild) {
    TellLines(m, {"Die Adressdatei muss erst repariert werden.",
                  "Bitte rufen Sie die Adressenverwaltung auf."});
    return false;
  }
  const OpenResult opened = l.cards.Open(names, db::Access::kReadOnly, false);
  if (opened == OpenResult::kLocked) {
    TellLines(m, {"Die Adressdatei wird gerade von einem",
                  "anderen Programm benutzt. Bitte später noch einmal versuchen."_cp});
    return false;
  }
  if (opened != OpenResult::kOpened) {
    Tell(m, "Datenbank " + l.cardFileBase + " konnte nicht geöffnet werden!"_cp);
    return false;
  }
  ShowMessage(m, "Analysiere Markierungen...");
  // Counts marks, not cards: with 5 marks of which one has no card, this is 5 but the walk yields
  // 4.
  l.letterMarkedCount = l.cards.MarkCount();
  // Makes the walk start at the first mark.
  l.cards.RewindMarks();
  return true;
}

bool NextMarkedLetterCard(Module& m) {
  LetterAccess& l = m.letters;
  std::string code;
  int32_t record = 0;
  // An entry whose card is missing is passed over.
  while (l.cards.NextMark(code, record))
    if (l.cards.Find(code, l.letterCard)) return true;
  return false;
}

void CloseMarkedCards(Module& m) {
  ShowMessage(m, "Datenbank wird geschlossen");
  m.letters.cards.Close();
}

}  // namespace address
