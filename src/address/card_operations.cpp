/*
 * Carries out the operations on single cards by keeping three things in step: the current card in
 * memory, the record in the card file and the file's position. Operations that can be cancelled or
 * fail often copy the current card first, so that they can put it back. Lookups also set the
 * position, so several paths end with a Find on the current card, from which Step can move on.
 * Deleting the last remaining card leads through FirstCardEntry into NewCard, which then insists
 * on an unused code.
 */
#include "address/card_operations.h"

#include "address/card_form.h"
#include "address/marks.h"
#include "platform/cp437.h"
#include "ui/strings.h"

namespace address {

namespace {

const std::string kCodeMask(37, 'X');

// Puts the file's position back on the current card.
void Reposition(Module& m) {
  // CodeOf returns a separate string, so Find may overwrite the card the key came from. A hit
  // replaces currentCard with the stored record, dropping changes not yet written.
  m.cards.Find(CodeOf(m.currentCard), m.currentCard);
}

}  // namespace

std::string CodeOf(const CardRecord& card) {
  return ui::TrimRight(card.accessCode.Text());
}

bool EmptyCode(const CardRecord& card) {
  return CodeOf(card).empty();
}

void EditCard(Module& m) {
  EditCardFields(m.ui, m.currentCard, field_list::kContents);
  m.cards.Update(m.currentCard);
  ShowCard(m);
}

void NewCard(Module& m, bool mandatory) {
  const CardRecord kept = m.currentCard;
  ClearCard(m.currentCard);
  ShowCard(m);
  for (;;) {
    EditCardFields(m.ui, m.currentCard, field_list::kAccessCode);
    // Taken at once, because dialogs report through the same lastExit.
    const bool escaped = m.ui.lastExit == ui::LastExit::Cancelled;
    // Esc with an empty code gets past this test: it cancels below, or is refused in the mandatory
    // mode.
    if (EmptyCode(m.currentCard) && !escaped) {
      Tell(m, "Sie müssen einen Zugriffscode angeben!"_cp);
      continue;
    }
    if (escaped && !mandatory) {
      m.currentCard = kept;
      ShowCard(m);
      return;
    }
    const std::string code = CodeOf(m.currentCard);
    CardRecord found;
    // An empty code never becomes a card: in the mandatory mode it counts
    // as taken.
    if (mandatory && (code.empty() || m.cards.Find(code, found))) {
      Tell(m, "Ungültiger Zugriffscode"_cp);
      const auto typed = m.currentCard.accessCode;
      ClearCard(m.currentCard);
      m.currentCard.accessCode = typed;
      continue;
    }
    // Only the optional mode can get here with a hit; the existing card is then edited in place of
    // a new one.
    if (m.cards.Find(code, found)) {
      m.currentCard = found;
      ShowCard(m);
      Tell(m, "Zugriffscode bereits vorhanden, Karte kann editiert werden!"_cp);
      EditCard(m);
      return;
    }
    EditCardFields(m.ui, m.currentCard, field_list::kContents);
    ShowCard(m);
    m.cards.Insert(m.currentCard);
    // Reads the card back so that the file's position stands on it.
    m.cards.Find(code, m.currentCard);
    return;
  }
}

void FirstCardEntry(Module& m) {
  ShowMessage(m, "Bitte geben Sie den ersten Datensatz ein");
  ClearCard(m.currentCard);
  NewCard(m, true);
}

void DeleteCard(Module& m) {
  // Comes before the copy into deletedCard, so that a restored card carries no mark.
  UnmarkCard(m, m.currentCard);
  const std::string code = CodeOf(m.currentCard);
  // The successor is read while the card is still in the file, because Next steps from its
  // position. With cards A, B, C, deleting B makes C current.
  CardRecord following = m.currentCard;
  m.cards.Find(code, following);
  m.cards.Next(following);
  m.cards.Delete(code);
  m.deletedCard = m.currentCard;
  m.currentCard = following;
  if (!m.cards.Find(CodeOf(following), m.currentCard)) {
    // The deleted card was the last one: the first becomes current.
    m.cards.Rewind();
    if (!m.cards.Next(m.currentCard)) FirstCardEntry(m);
  }
  ShowCard(m);
}

void RestoreCard(Module& m) {
  if (EmptyCode(m.deletedCard)) {
    Tell(m, "Keine Karte zum Wiederherstellen vorhanden");
    return;
  }
  const CardRecord kept = m.currentCard;
  m.currentCard = m.deletedCard;
  if (m.cards.Insert(m.currentCard)) {
    ShowCard(m);
    Tell(m, "Karte wurde wieder in die Datei eingefügt"_cp);
    Reposition(m);
  } else {
    TellLines(m, {"Karte kann nicht wiederhergestellt werden", "(Schlüssel schon vergeben)"_cp});
    m.currentCard = kept;
    Reposition(m);
  }
  // Cleared after success and failure alike, so one deletion allows one attempt.
  ClearCard(m.deletedCard);
}

void DuplicateCard(Module& m) {
  const CardRecord kept = m.currentCard;
  // At most 30 + 7 characters fill the field's 37, so the suffix survives even on a full-length
  // code; Lager becomes Lager(Kopie).
  m.currentCard.accessCode.Set(m.currentCard.accessCode.Text().substr(0, 30) + "(Kopie)");
  ShowCard(m);
  ShowMessage(m, "Bitte geben Sie einen Zugriffscode für die Kopie an"_cp);
  EditCardFields(m.ui, m.currentCard, field_list::kAccessCode);
  const bool escaped = m.ui.lastExit == ui::LastExit::Cancelled;
  bool made = false;
  CardRecord existing;
  if (!EmptyCode(m.currentCard) && !escaped && !m.cards.Find(CodeOf(m.currentCard), existing)) {
    // The new code has no entry in the marks file, so the copied mark must not say otherwise.
    m.currentCard.mark.Set(" ");
    made = m.cards.Insert(m.currentCard);
  }
  if (!made) {
    m.currentCard = kept;
    if (!escaped) Tell(m, "Karte konnte nicht dupliziert werden!");
  }
  ShowCard(m);
  Reposition(m);
}

void ChangeAccessCode(Module& m) {
  const std::string old = CodeOf(m.currentCard);
  ui::Screen& s = m.ui.screen;
  s.CursorNormal();
  ShowMessage(m, "Neuer Zugriffscode angeben");
  std::string code = old;
  CardRecord existing;
  for (;;) {
    m.ui.dialogs.inputBox.Ask("Neuer Zugriffscode", kCodeMask, code, 37);
    if (m.ui.lastExit == ui::LastExit::Cancelled) break;
    code = ui::TrimRight(code);
    if (code.empty()) {
      Tell(m, "Sie müssen einen Zugriffscode angeben!"_cp);
      continue;
    }
    // An unchanged code would find the card itself, so it is let through here and nothing is moved
    // below.
    if (code != old && m.cards.Find(code, existing)) {
      Tell(m, "Zugriffscode bereits vorhanden");
      continue;
    }
    break;
  }
  s.CursorOff();
  if (m.ui.lastExit != ui::LastExit::Cancelled && code != old) {
    // The card is stored under its new code before the old one goes, so
    // that it is never only in memory.
    const bool marked = IsMarked(m, m.currentCard);
    // Marks are indexed by code, so the entry under the old code goes first, and moved is copied
    // with its mark already cleared. MarkCard then adds the entry under the new code.
    UnmarkCard(m, m.currentCard);
    CardRecord moved = m.currentCard;
    moved.accessCode.Set(code);
    m.cards.Insert(moved);
    m.cards.Delete(old);
    m.currentCard = moved;
    if (marked) MarkCard(m, m.currentCard);
  }
  Reposition(m);
  ShowCard(m);
}

void GoToAccessCode(Module& m) {
  ShowMessage(m, "Geben Sie den gesuchten Zugriffscode ein!");
  std::string code = m.ui.dialogs.inputBox.AskNew("Zugriffscode", kCodeMask);
  if (m.ui.lastExit != ui::LastExit::Accepted) return;
  code.resize(std::min<std::size_t>(code.size(), 37));
  if (!m.cards.Find(code, m.currentCard)) {
    Reposition(m);
    Tell(m, "Zugriffscode nicht vorhanden!");
  }
  ShowCard(m);
}

namespace {

void Step(Module& m, bool forward) {
  const CardRecord kept = m.currentCard;
  if (forward ? m.cards.Next(m.currentCard) : m.cards.Previous(m.currentCard)) {
    ShowCard(m);
    return;
  }
  m.ui.keyboard.ClickSound();
  m.currentCard = kept;
  Reposition(m);
}

void ToEnd(Module& m, bool first) {
  // From the rewound state Next reads the first card and Previous the last: A or C for cards A, B,
  // C.
  m.cards.Rewind();
  if (first)
    m.cards.Next(m.currentCard);
  else
    m.cards.Previous(m.currentCard);
  ShowCard(m);
}

}  // namespace

void NextCard(Module& m) {
  Step(m, true);
}
void PreviousCard(Module& m) {
  Step(m, false);
}
void FirstCard(Module& m) {
  ToEnd(m, true);
}
void LastCard(Module& m) {
  ToEnd(m, false);
}

}  // namespace address
