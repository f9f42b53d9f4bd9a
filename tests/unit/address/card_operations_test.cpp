// The operations on single cards through their keys and boxes.
#include "address/card_operations.h"

#include "address/marks.h"
#include "unit/address/module_fixture.h"

namespace {

using addresstest::Card;
using addresstest::k::kEnter;
using addresstest::k::kEsc;
using Codes = std::vector<std::string>;

struct CardOperations : addresstest::ModuleFixture {};

TEST_F(CardOperations, DeletingMakesTheNextCardCurrentAndTheFirstAfterTheLast) {
  Open({Card("A"), Card("B"), Card("C")});
  Current("B");
  address::DeleteCard(m);
  EXPECT_EQ(m.currentCard.accessCode.Text(), "C");
  Current("C");
  address::DeleteCard(m);
  EXPECT_EQ(m.currentCard.accessCode.Text(), "A");
  // Holds the card deleted last, here C and no longer B.
  EXPECT_EQ(m.deletedCard.accessCode.Text(), "C");
  EXPECT_EQ(FileCodes(), (Codes{"A"}));
  ExpectSound();
}

TEST_F(CardOperations, DeletingTheOnlyCardAsksForTheFirstCard) {
  Open({Card("A")});
  // Esc on the empty code brings up the error box and Enter closes it. Then Neu is entered as the
  // code, and the last Esc leaves the contents, which stores the card.
  Keys({kEsc});  // an empty code: refused, not cancelled
  Keys({kEnter});
  Type("Neu");
  Keys({kEnter, kEsc});
  EXPECT_TRUE(Run([&] { address::DeleteCard(m); }));
  EXPECT_TRUE(Showed("Bitte geben Sie den ersten Datensatz ein"));
  EXPECT_TRUE(Showed("Ungültiger Zugriffscode"));
  EXPECT_EQ(FileCodes(), (Codes{"Neu"}));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "Neu");
  ExpectSound();
}

TEST_F(CardOperations, NewCardWithAnExistingCodeEditsThatCard) {
  Open({Card("Abel"), Card("Meier")});
  Type("Meier");
  Keys({kEnter, kEnter});  // the code, then OK in the box
  // Goes into the contents of the existing Meier, since its code was taken. Esc there keeps the
  // text, and the file still holds two cards.
  Type("Neuer Name");
  Keys({kEsc});
  EXPECT_TRUE(Run([&] { address::NewCard(m); }));
  EXPECT_TRUE(Showed("Zugriffscode bereits vorhanden, Karte kann editiert werden!"));
  EXPECT_EQ(FileCodes(), (Codes{"Abel", "Meier"}));
  address::CardRecord stored;
  // Read from the file and not from currentCard, to show that the edit was written.
  ASSERT_TRUE(m.cards.Find("Meier", stored));
  EXPECT_EQ(stored.name.Text().substr(0, 10), "Neuer Name");
}

TEST_F(CardOperations, NewCardIsStoredAndEscapeKeepsTheCardShownBefore) {
  Open({Card("Abel")});
  Type("Neu");
  // Esc in the code field drops the new card and writes nothing. Further down, Esc comes in the
  // contents, after the code was accepted, and there the card is stored with what was typed.
  Keys({kEsc});
  EXPECT_TRUE(Run([&] { address::NewCard(m); }));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "Abel");
  EXPECT_EQ(FileCodes(), (Codes{"Abel"}));

  Keys({kEnter, kEnter});  // an empty code is refused
  Type("Zorn");
  Keys({kEnter});
  Type("Zorn");
  Keys({kEsc});
  EXPECT_TRUE(Run([&] { address::NewCard(m); }));
  EXPECT_TRUE(Showed("Sie müssen einen Zugriffscode angeben!"));
  EXPECT_EQ(FileCodes(), (Codes{"Abel", "Zorn"}));
  EXPECT_EQ(m.currentCard.name.Text().substr(0, 4), "Zorn");
  EXPECT_EQ(m.currentCard.mark.length, 0);  // a new card has no mark yet
  ExpectSound();
}

TEST_F(CardOperations, DuplicateProposesACodeAndGivesAnUnmarkedCopy) {
  const std::string code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789";  // 35 characters
  Open({Card(code, "Ort", true)});
  Keys({kEnter});
  EXPECT_TRUE(Run([&] { address::DuplicateCard(m); }));
  // A code holds 37 characters and "(Kopie)" takes 7 of them, so the first 30 of the original
  // remain: A to Z and 1234.
  const std::string copy = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234(Kopie)";
  EXPECT_EQ(FileCodes(), (Codes{copy, code}));  // "(" sorts before the digits
  EXPECT_EQ(m.currentCard.accessCode.Text(), copy);
  EXPECT_EQ(m.currentCard.town.Text(), Card(code, "Ort").town.Text());
  EXPECT_EQ(MarkedCodes(), (Codes{code}));
  // The copy carries a blank as its mark although the original is marked, and the marks list names
  // the original alone.
  EXPECT_EQ(Stored(copy), " ");

  Keys({kEsc});  // Esc: no copy and no box
  EXPECT_TRUE(Run([&] { address::DuplicateCard(m); }));
  EXPECT_EQ(FileCodes().size(), 2u);
  EXPECT_EQ(m.currentCard.accessCode.Text(), copy);
  EXPECT_FALSE(Showed("Karte konnte nicht dupliziert werden!"));
  ExpectSound();
}

TEST_F(CardOperations, RestoreBringsTheCardBackUnmarkedUnlessItsCodeIsTaken) {
  Open({Card("A", "", true), Card("B")});
  Current("A");
  address::DeleteCard(m);
  Keys({kEnter});
  EXPECT_TRUE(Run([&] { address::RestoreCard(m); }));
  EXPECT_EQ(FileCodes(), (Codes{"A", "B"}));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "A");
  EXPECT_EQ(Stored("A"), " ");
  EXPECT_TRUE(MarkedCodes().empty());

  // The restored A is the current card, so it is deleted a second time. Another A is then inserted
  // straight into the file to occupy the code.
  address::DeleteCard(m);
  ASSERT_TRUE(m.cards.Insert(Card("A", "neu")));
  Keys({kEnter});
  EXPECT_TRUE(Run([&] { address::RestoreCard(m); }));
  EXPECT_TRUE(Showed("(Schlüssel schon vergeben)"));
  // Deleting A made B current, and the refused restore leaves it so.
  EXPECT_EQ(m.currentCard.accessCode.Text(), "B");
  // The refused restore has also given up the deleted card, so a further attempt finds nothing to
  // bring back.
  Keys({kEnter});
  EXPECT_TRUE(Run([&] { address::RestoreCard(m); }));
  EXPECT_TRUE(Showed("Keine Karte zum Wiederherstellen vorhanden"));
  ExpectSound();
}

TEST_F(CardOperations, ChangingTheCodeKeepsTheMark) {
  Open({Card("Abel"), Card("Meier", "Stuttgart", true)});
  Current("Meier");
  Keys({ui::key::Ctrl('Y')});  // the field emptied
  Type("Abel");
  Keys({kEnter, kEnter});  // taken: the box
  // The refusal returns to the code field, so another code can be entered within the same call.
  Keys({ui::key::Ctrl('Y')});
  Type("Mayer");
  Keys({kEnter});
  EXPECT_TRUE(Run([&] { address::ChangeAccessCode(m); }));
  EXPECT_TRUE(Showed("Zugriffscode bereits vorhanden"));
  EXPECT_EQ(FileCodes(), (Codes{"Abel", "Mayer"}));
  // The mark has moved with the card: no entry is left under Meier, and the count stays at 1.
  EXPECT_EQ(MarkedCodes(), (Codes{"Mayer"}));
  EXPECT_EQ(Stored("Mayer"), "*");
  EXPECT_EQ(m.currentCard.town.Text().substr(0, 9), "Stuttgart");
  EXPECT_EQ(m.MarkedCount(), 1);

  Keys({ui::key::Ctrl('Y')});
  Type("Zorn");
  // Esc discards the typed Zorn; file and current card keep Mayer.
  Keys({kEsc});
  EXPECT_TRUE(Run([&] { address::ChangeAccessCode(m); }));
  EXPECT_EQ(FileCodes(), (Codes{"Abel", "Mayer"}));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "Mayer");
  ExpectSound();
}

TEST_F(CardOperations, StepsStopAtTheEndsWithAClick) {
  Open({Card("A"), Card("B"), Card("C")});
  Current("C");
  // Counted from here, so that only the click of the refused step is measured.
  const int bells = hui.terminal.Bells();
  address::NextCard(m);
  EXPECT_EQ(hui.terminal.Bells(), bells + 1);
  EXPECT_EQ(m.currentCard.accessCode.Text(), "C");
  // A step past the end in CardFile leaves the position behind the last card, where Previous would
  // give C again. B shows that NextCard does not leave it there.
  address::PreviousCard(m);  // the position stayed on C
  EXPECT_EQ(m.currentCard.accessCode.Text(), "B");
  address::FirstCard(m);
  EXPECT_EQ(m.currentCard.accessCode.Text(), "A");
  address::PreviousCard(m);
  EXPECT_EQ(m.currentCard.accessCode.Text(), "A");
  address::LastCard(m);
  EXPECT_EQ(m.currentCard.accessCode.Text(), "C");
}

TEST_F(CardOperations, GoToAnAccessCode) {
  Open({Card("Abel"), Card("Meier"), Card("meier")});
  // The comparison respects case: meier is found although Meier comes first in the file.
  Type("meier");
  Keys({kEnter});
  EXPECT_TRUE(Run([&] { address::GoToAccessCode(m); }));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "meier");
  // The beginning of a code is not enough: Mei is refused although Meier exists. The second Enter
  // closes the box.
  Type("Mei");
  Keys({kEnter, kEnter});
  EXPECT_TRUE(Run([&] { address::GoToAccessCode(m); }));
  EXPECT_TRUE(Showed("Zugriffscode nicht vorhanden!"));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "meier");
  // The failed search has not moved the file position either: one step back from meier is Meier.
  address::PreviousCard(m);
  EXPECT_EQ(m.currentCard.accessCode.Text(), "Meier");
}

}  // namespace
