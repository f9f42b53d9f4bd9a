#include "address/marks.h"

#include "address/card_form.h"
#include "address/card_operations.h"
#include "platform/cp437.h"

namespace address {

namespace {

// The database's success flag is the caller's: marking leaves it as it was.
class KeepDbOk {
 public:
  explicit KeepDbOk(db::Database& db) : db_(db), ok_(db.dbOk) {}
  ~KeepDbOk() { db_.dbOk = ok_; }
  KeepDbOk(const KeepDbOk&) = delete;
  KeepDbOk& operator=(const KeepDbOk&) = delete;

 private:
  db::Database& db_;
  bool ok_;
};

void ShowMarkUnlessBrowsing(Module& m) {
  if (!m.browserActive) ShowMark(m);
}

// The marked card after or before the current one (see marks.h).
bool StepToMarked(Module& m, bool forward) {
  const CardRecord kept = m.currentCard;
  std::string code = CodeOf(m.currentCard);
  const bool found = forward ? m.cards.NextMarkAfter(code) : m.cards.PreviousMarkBefore(code);
  if (found && m.cards.Find(code, m.currentCard)) return true;
  m.ui.keyboard.ClickSound();
  m.currentCard = kept;
  m.cards.Find(CodeOf(kept), m.currentCard);
  return false;
}

// Runs `f` on every marked card in access-code order, walking by code so
// that it does not matter what `f` does to the marks file. An entry whose
// card is missing is removed from the marks file.
template <typename F>
void ForEachMarked(Module& m, F&& f) {
  std::string code;
  while (m.cards.NextMarkAfter(code)) {
    CardRecord card;
    if (m.cards.Find(code, card))
      f(card);
    else
      m.cards.RemoveMarkEntry(code);
  }
}

}  // namespace

bool IsMarked(Module& m, const CardRecord& card) {
  KeepDbOk keep(m.db);
  return m.cards.HasMarkEntry(card.accessCode.Text());
}

void MarkCard(Module& m, CardRecord& card) {
  {
    KeepDbOk keep(m.db);
    m.cards.Mark(card);
  }
  ShowMarkUnlessBrowsing(m);
}

void UnmarkCard(Module& m, CardRecord& card) {
  {
    KeepDbOk keep(m.db);
    m.cards.Unmark(card);
  }
  ShowMarkUnlessBrowsing(m);
}

bool AnyMarked(Module& m) {
  if (m.MarkedCount() != 0) return true;
  Tell(m, "Es sind keine Karten markiert");
  return false;
}

bool NextMarkedCard(Module& m) {
  return StepToMarked(m, true);
}

bool PreviousMarkedCard(Module& m) {
  return StepToMarked(m, false);
}

void UnmarkAll(Module& m) {
  if (!Confirm(m, "Diese Funktion entfernt alle Markierungen! Fortfahren?")) return;
  const CardRecord kept = m.currentCard;
  ShowMessage(m, "Bitte warten...");
  ForEachMarked(m, [&](const CardRecord& card) {
    m.currentCard = card;
    UnmarkCard(m, m.currentCard);
  });
  m.currentCard = kept;
  m.cards.Find(CodeOf(kept), m.currentCard);
  ShowCard(m);
}

void DeleteMarked(Module& m) {
  const CardRecord kept = m.currentCard;
  const bool keptMarked = IsMarked(m, kept);
  if (!Confirm(m, std::to_string(m.MarkedCount()) + " Karten löschen ?"_cp)) return;
  ShowMessage(m, "Löschen der markierten Karteikarten...Bitte warten"_cp);
  ForEachMarked(m, [&](const CardRecord& card) {
    m.currentCard = card;
    DeleteCard(m);
  });
  if (keptMarked) {
    m.cards.Rewind();
    m.cards.Next(m.currentCard);
  } else {
    m.currentCard = kept;
    m.cards.Find(CodeOf(kept), m.currentCard);
  }
  ShowCard(m);
}

}  // namespace address
