// Marks, the word search and the form letters' walk through the marked
// cards.
#include "address/marks.h"

#include "address/card_operations.h"
#include "address/letter_cards.h"
#include "address/word_search.h"
#include "unit/address/module_fixture.h"

namespace {

using addresstest::Card;
using addresstest::k::kEnter;
using addresstest::k::kEsc;
using Codes = std::vector<std::string>;

struct Marks : addresstest::ModuleFixture {};

TEST_F(Marks, MarkingChangesTheCardAndTheMarksFileTogether) {
  Open({Card("A"), Card("B")});
  Current("B");
  address::MarkCard(m, m.currentCard);
  EXPECT_EQ(Stored("B"), "*");
  EXPECT_EQ(m.currentCard.mark.Text(), "*");
  EXPECT_EQ(hui.ui.screen.Text(21, 5, 1), "*");  // the form shows it
  EXPECT_EQ(MarkedCodes(), (Codes{"B"}));
  EXPECT_EQ(m.MarkedCount(), 1);
  address::MarkCard(m, m.currentCard);  // marked already: nothing changes
  EXPECT_EQ(m.MarkedCount(), 1);
  address::UnmarkCard(m, m.currentCard);
  // Mirrors the second MarkCard above: a card without a mark stays as it is, and the count does
  // not go below 0.
  address::UnmarkCard(m, m.currentCard);
  EXPECT_EQ(Stored("B"), " ");
  EXPECT_TRUE(MarkedCodes().empty());
  EXPECT_EQ(m.MarkedCount(), 0);
  // No key is queued, so the box that AnyMarked puts up is left waiting for one. Run then gives
  // false, and the text is still on the screen for Shows to find.
  EXPECT_FALSE(Run([&] { address::AnyMarked(m); }));
  EXPECT_TRUE(Shows("Es sind keine Karten markiert"));
  ExpectSound();
}

// Steps both ways from marked and unmarked cards over A* B C* D E* F, where * is a mark. From B
// forward the next is C; from E or F no marked card follows.
TEST_F(Marks, NextAndPreviousMarkedCard) {
  Open({Card("A", "", true), Card("B"), Card("C", "", true), Card("D"), Card("E", "", true),
        Card("F")});
  struct Case {
    const char* from;
    bool forward;
    const char* to;  // nullptr: a click, the card stays
  } cases[] = {
      {"A", true, "C"},  {"B", true, "C"},  {"E", true, nullptr}, {"F", true, nullptr},
      {"C", false, "A"}, {"D", false, "C"}, {"F", false, "E"},    {"A", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.forward ? " forward" : " back"));
    Current(c.from);
    const int bells = hui.terminal.Bells();
    const bool found = c.forward ? address::NextMarkedCard(m) : address::PreviousMarkedCard(m);
    EXPECT_EQ(found, c.to != nullptr);
    EXPECT_EQ(m.currentCard.accessCode.Text(), c.to ? c.to : c.from);
    EXPECT_EQ(hui.terminal.Bells(), bells + (c.to ? 0 : 1));
    // The position stands on the current card.
    const std::string now = m.currentCard.accessCode.Text();
    // One plain step shows where the file stands: after B forward to C it must give D, and after
    // the failed search back from A it must give B. F is the last card, so there the step changes
    // nothing.
    address::NextCard(m);
    EXPECT_EQ(m.currentCard.accessCode.Text(), now == "F" ? now : std::string(1, char(now[0] + 1)));
  }
}

TEST_F(Marks, DeleteMarkedKeepsAnUnmarkedCurrentCard) {
  const struct {
    const char* current;
    const char* after;
  } cases[] = {{"D", "D"}, {"C", "B"}};  // a marked current card: the first one left
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    // ExpectSound closed the file at the end of the round before, so each round makes it afresh
    // with four cards and two marks.
    Open({Card("A", "", true), Card("B"), Card("C", "", true), Card("D")});
    Current(c.current);
    Keys({kEnter});  // "Ja"
    EXPECT_TRUE(Run([&] { address::DeleteMarked(m); }));
    EXPECT_TRUE(Showed("2 Karten löschen ?"));
    EXPECT_EQ(FileCodes(), (Codes{"B", "D"}));
    EXPECT_EQ(m.currentCard.accessCode.Text(), c.after);
    EXPECT_EQ(m.MarkedCount(), 0);
    EXPECT_EQ(m.deletedCard.accessCode.Text(), "C");  // only the last one comes back
    ExpectSound();
  }
}

TEST_F(Marks, UnmarkAllAfterTheQuestion) {
  Open({Card("A", "", true), Card("B", "", true), Card("C")});
  Current("C");
  Keys({kEsc});
  // Esc declines, but the call still returns, so Run gives true; it is the count of 2 that shows
  // nothing was unmarked.
  EXPECT_TRUE(Run([&] { address::UnmarkAll(m); }));
  EXPECT_EQ(m.MarkedCount(), 2);
  Keys({kEnter});
  EXPECT_TRUE(Run([&] { address::UnmarkAll(m); }));
  EXPECT_TRUE(MarkedCodes().empty());
  EXPECT_EQ(Stored("A"), " ");
  EXPECT_EQ(m.currentCard.accessCode.Text(), "C");
  ExpectSound();
}

TEST_F(Marks, WordSearchFindsAndHighlightsTheHit) {
  address::CardRecord a = Card("A"), b = Card("B"), c = Card("C");
  // E1 is ß in code page 437. The literal is split because the e after it is a hex digit and would
  // otherwise be read as part of the escape.
  b.street.SetFullWidth(
      "Hauptstra\xE1"
      "e 5");
  c.remarks[2].SetFullWidth("ruft nur abends an");
  Open({a, b, c});
  Type("str");
  Keys({kEnter});
  // The first hit is shown; the user stops there.
  Type("A");
  EXPECT_TRUE(Run([&] { address::SearchAddressWord(m, false); }));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "B");
  EXPECT_EQ(m.addressSearchWord, "str");
  EXPECT_TRUE(Showed("Weitersuchen"));
  // "str" in "Hauptstraße": 5 + 1 = column 46, line 5 of the address block.
  bool highlighted = false;
  // Searches the recorded frames, as the hit need not be on the screen any more. The word fills
  // columns 46 to 48, and column 49 must have another attribute, so the highlight ends with the
  // word.
  for (const test::Frame& f : hui.frames)
    highlighted = highlighted || (f.At(46, 12).ch == 's' && f.At(48, 12).ch == 'r' &&
                                  f.At(46, 12).attr == ui::MakeAttribute(15, 0) &&
                                  f.At(49, 12).attr != ui::MakeAttribute(15, 0));
  EXPECT_TRUE(highlighted);

  // The remark search looks at the third line too; going on finds no more.
  Current("A");
  Type("ABENDS");
  Keys({kEnter, kEnter, kEnter});  // "Weitersuchen", then OK in the box
  EXPECT_TRUE(Run([&] { address::SearchRemarkWord(m, false); }));
  EXPECT_TRUE(Showed("Keine (weiteren) Karten gefunden!"));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "C");
  // Lines count from 1, so remarks[2] gives 3; 0 means no hit, which is also the answer to an
  // empty word.
  EXPECT_EQ(address::FindWord(c, true, "ABENDS").line, 3);
  EXPECT_EQ(address::FindWord(c, true, "").line, 0);
}

TEST_F(Marks, WordSearchInMarkModeMarksEveryHitWithoutQuestions) {
  address::CardRecord a = Card("A", "Berlin"), b = Card("B", "Bonn"), c = Card("C", "Ulm");
  a.firstName.SetFullWidth("Ute");
  Open({a, b, c});
  Current("C");
  Keys({ui::key::Ctrl('Y')});
  Type("u");
  Keys({kEnter});
  // Enter after the word is the last key queued; a question at a hit would run out of input and
  // make Run give false.
  EXPECT_TRUE(Run([&] { address::SearchAddressWord(m, true); }));
  EXPECT_EQ(MarkedCodes(), (Codes{"A", "C"}));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "C");
  EXPECT_FALSE(Showed("Keine (weiteren) Karten gefunden!"));
  ExpectSound();
}

TEST_F(Marks, FormLettersWalkTheMarkedCards) {
  Open({Card("A", "", true), Card("B"), Card("C", "Ulm", true)});
  m.cards.Close();
  m.letters.cardFileBase = "VU-ZEV";
  ASSERT_TRUE(address::OpenMarkedCards(m));
  EXPECT_EQ(m.letters.letterMarkedCount, 2);
  Codes walked;
  while (address::NextMarkedLetterCard(m)) walked.push_back(m.letters.letterCard.accessCode.Text());
  EXPECT_EQ(walked, (Codes{"A", "C"}));
  address::CloseMarkedCards(m);
  EXPECT_FALSE(m.letters.cards.IsOpen());
  ExpectSound();  // nothing written

  std::filesystem::remove("VU-ZEV.TAG");
  Keys({kEnter});
  // Two results are checked: the inner one is the refusal to open, the outer one tells that a
  // single Enter was enough to leave the box.
  EXPECT_TRUE(Run([&] { EXPECT_FALSE(address::OpenMarkedCards(m)); }));
  EXPECT_TRUE(Showed("Datenbank VU-ZEV konnte nicht geöffnet werden!"));
  EXPECT_FALSE(std::filesystem::exists("VU-ZEV.TAG"));  // not created here
}

}  // namespace
