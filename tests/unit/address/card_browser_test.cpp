// The card browser through its keys: what its 16 rows show, where the
// cursor stands, the banners, the quick search and the card chosen.
#include "address/card_browser.h"

#include <cstdio>

#include "address/card_operations.h"
#include "unit/address/module_fixture.h"

namespace {

using addresstest::Card;
namespace k = ui::key;
using Codes = std::vector<std::string>;

// Queues keys, runs the browser on an open card file and reads the result back from the screen
// cells. In these tests Browse() is false where the queued keys hold no Enter or Esc, and true
// where one of them chooses a card.
struct CardBrowser : addresstest::ModuleFixture {
  // Cards C01 .. Cnn.
  void OpenNumbered(int n, std::vector<address::CardRecord> more = {}) {
    // The two-digit padding makes key order equal to number order, C09 before C10; above 99 it
    // would break, as C100 sorts before C11.
    for (int i = 1; i <= n; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "C%02d", i);
      more.push_back(Card(code, std::string("Ort ") + code));
    }
    Open(more);
  }
  bool Browse() {
    return Run([&] { address::BrowseCards(m); });
  }
  // The access codes the rows show (blank for an empty row).
  Codes Rows() const {
    Codes codes;
    // Screen rows 6 to 21 are the 16 list rows. The code starts at column 11, behind the mark in
    // column 9 and a blank, and only its first 30 characters are read.
    for (int r = 6; r <= 21; ++r) {
      std::string text = hui.ui.screen.Text(11, r, 30);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      codes.push_back(text);
    }
    return codes;
  }
  int CursorRow() const {
    // The cursor is recognised by the colour of the cell in column 9; list row 1 is screen row 6.
    // The result is 0 when no row is highlighted.
    for (int r = 1; r <= address::kBrowseRows; ++r)
      if (hui.ui.screen.At(9, 5 + r).attr == ui::MakeAttribute(0, 7)) return r;
    return 0;
  }
  bool StartBanner() const { return Row(5).find("Anfang der Liste") != std::string::npos; }
  bool EndBanner() const { return Row(22).find("Ende der Liste") != std::string::npos; }
};

TEST_F(CardBrowser, StartsWithTheListAroundTheStartCard) {
  Open({Card("A", "Aachen"), Card("B"), Card("C", "", true), Card("D"), Card("E")});
  m.startCode = "C";
  EXPECT_FALSE(Browse());
  EXPECT_EQ(Rows(), (Codes{"A", "B", "C", "D", "E", "", "", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(CursorRow(), 3);
  // 62 columns from column 9: mark, blank and code take 32, so the town starts at column 41 and is
  // 30 wide, 6 letters and 24 blanks.
  EXPECT_EQ(hui.ui.screen.Text(9, 6, 62),
            "  A" + std::string(29, ' ') + "Aachen" + std::string(24, ' '));
  EXPECT_EQ(hui.ui.screen.Text(9, 8, 3), "* C");  // marked
  EXPECT_TRUE(Shows("Aufsteigend sortierte Karteikarten-Liste"));
  EXPECT_TRUE(Shows("[Up,Down,PgUp,PgDn,Home,End]:Blättern/Anfang/Ende  [+,-]:Auswahl"));
}

TEST_F(CardBrowser, EndShowsTheLastCardsWithTheEndBanner) {
  OpenNumbered(20);
  Keys({k::kEnd, k::kDown});
  EXPECT_FALSE(Browse());
  // 20 cards in 16 rows make 20 - 16 + 1 = 5 the first one shown. Down on the last card moves
  // nothing.
  EXPECT_EQ(Rows().front(), "C05");
  EXPECT_EQ(Rows().back(), "C20");
  EXPECT_EQ(CursorRow(), 16);
  EXPECT_TRUE(EndBanner());
  EXPECT_FALSE(StartBanner());
}

TEST_F(CardBrowser, EndInAShortFileStaysOnTheLastFilledRow) {
  OpenNumbered(5);
  Keys({k::kEnd});
  EXPECT_FALSE(Browse());
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_TRUE(EndBanner());
}

TEST_F(CardBrowser, UpOnTheFirstCardShowsTheStartBannerUntilTheNextKey) {
  OpenNumbered(20);
  Keys({k::kUp});
  EXPECT_FALSE(Browse());
  EXPECT_TRUE(StartBanner());
  EXPECT_EQ(CursorRow(), 1);
  Keys({'x'});
  EXPECT_FALSE(Browse());
  EXPECT_FALSE(StartBanner());
  EXPECT_EQ(Rows().front(), "C01");  // 20 cards: no quick search
}

TEST_F(CardBrowser, PagesForwardAndBack) {
  OpenNumbered(40);
  Keys({k::kPgDn, k::kPgDn});
  EXPECT_FALSE(Browse());
  // One page down gives C17 to C32. Another full step would begin at C33 with only 8 cards left,
  // so the list stops at the last full page, C25 to C40.
  EXPECT_EQ(Rows().front(), "C25");
  EXPECT_EQ(CursorRow(), 16);
  EXPECT_TRUE(EndBanner());
  m.startCode = "C25";
  Keys({k::kPgUp});
  EXPECT_FALSE(Browse());
  EXPECT_EQ(Rows().front(), "C09");
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(CardBrowser, QuickSearchFromMoreThanTwentyCards) {
  OpenNumbered(19, {Card("Meier"), Card("Zorn")});
  const int bells = hui.terminal.Bells();
  Type("Mx");
  EXPECT_FALSE(Browse());
  // 19 + 2 = 21 cards, just above the limit. Meier is the 20th and the last 16 cards begin at 21 -
  // 16 + 1 = 6, which puts it at index 14, row 15.
  EXPECT_EQ(Rows().front(), "C06");
  EXPECT_EQ(Rows()[14], "Meier");
  EXPECT_EQ(CursorRow(), 15);
  EXPECT_EQ(hui.terminal.Bells(), bells + 1);  // "Mx" is nowhere
  EXPECT_NE(Row(25).find("M*"), std::string::npos);
  Keys({k::kBackspace});
  EXPECT_FALSE(Browse());
  EXPECT_TRUE(Shows("[Up,Down,PgUp,PgDn"));
}

TEST_F(CardBrowser, PlusMarksTheRowAtOnce) {
  OpenNumbered(3);
  Keys({k::kDown, '+'});
  EXPECT_FALSE(Browse());
  EXPECT_EQ(hui.ui.screen.Text(9, 7, 5), "* C02");
  EXPECT_EQ(m.MarkedCount(), 1);
  EXPECT_EQ(Stored("C02"), "*");
  Keys({'-'});
  EXPECT_FALSE(Browse());
  EXPECT_EQ(hui.ui.screen.Text(9, 6, 5), "  C01");
  EXPECT_EQ(m.MarkedCount(), 1);  // the cursor was back on C01
  ExpectSound();
}

TEST_F(CardBrowser, EnterAndEscChooseTheCardUnderTheCursor) {
  for (int leave : {int(k::kEsc), int(k::kEnter)}) {
    OpenNumbered(30);
    // The first pass leaves C01 in startCode; both passes are meant to begin without a start card.
    m.startCode.clear();
    Keys({k::kDown, k::kDown, leave});
    EXPECT_TRUE(Browse());
    EXPECT_EQ(m.currentCard.accessCode.Text(), "C03");
    EXPECT_EQ(m.startCode, "C01");
    address::NextCard(m);  // the file stands on the chosen card
    EXPECT_EQ(m.currentCard.accessCode.Text(), "C04");
    m.cards.Close();
  }
}

TEST_F(CardBrowser, CtrlRightAndLeftJumpToMarkedCards) {
  OpenNumbered(30, {Card("C07x", "", true), Card("C25x", "", true)});
  Keys({k::kCtrlRight});
  EXPECT_FALSE(Browse());
  EXPECT_EQ(Rows().front(), "C07x");
  EXPECT_EQ(CursorRow(), 1);
  // C25x is the 27th of 32 cards and the last 16 begin at the 17th, so the cursor lands in row 11.
  // C07x, the 8th, had enough cards behind it to stand at the top.
  Keys({k::kEnd, k::kCtrlLeft});
  EXPECT_FALSE(Browse());
  // Near the end the list is filled from before, the cursor on the card.
  EXPECT_EQ(Rows()[std::size_t(CursorRow() - 1)], "C25x");
  EXPECT_EQ(Rows().back(), "C30");
}

}  // namespace
