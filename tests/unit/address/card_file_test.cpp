// The card-file library in-process: cards with their marks through CardFile,
// and what AnalyseCardFile makes of the files it leaves.
#include "address/card_file.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "unit/db/db_test_support.h"

namespace {

using address::CardFile;
using address::CardFileNames;
using address::CardRecord;

CardRecord Card(const std::string& code, bool marked) {
  CardRecord c;
  address::ClearCard(c);
  c.mark.Set(marked ? "*" : " ");
  c.accessCode.Set(code);
  c.name.SetFullWidth("Name " + code);
  return c;
}

class CardFileTest : public dbtest::ScratchDir {
 protected:
  dbtest::TestDb t;
  const CardFileNames names = CardFileNames::ForBase("KARTEI");

  // Rewinds first, so a call lists the marks from the beginning wherever an earlier walk stopped.
  std::vector<std::string> Marks(CardFile& f) {
    std::vector<std::string> codes;
    f.RewindMarks();
    std::string code;
    int32_t record = 0;
    while (f.NextMark(code, record)) codes.push_back(code);
    return codes;
  }
};

TEST_F(CardFileTest, NamesOfTheThreeFiles) {
  const CardFileNames n = CardFileNames::ForBase("VU-ZEV");
  EXPECT_EQ(n.data, "VU-ZEV.DAT");
  EXPECT_EQ(n.index, "VU-ZEV.ZPA");
  EXPECT_EQ(n.marks, "VU-ZEV.TAG");
}

TEST_F(CardFileTest, CardsKeepTheirMarksInStep) {
  CardFile f(t.db);
  ASSERT_EQ(f.Create(names), address::OpenResult::kOpened);
  // Inserted out of key order. A capital M decides the mark, so Meier and the code with byte 0x81
  // get one and meier does not; case counts, so Meier and meier are two cards.
  for (const char* code : {"Meier", "Abel", "meier", "Zorn", "M\x81ller"})
    ASSERT_TRUE(f.Insert(Card(code, code[0] == 'M')));
  EXPECT_FALSE(f.Insert(Card("Abel", true)));  // the code exists: nothing changes
  EXPECT_EQ(f.CardCount(), 5);
  // The refused second Abel carried a mark, and none has appeared for it. The order goes by bytes:
  // 'e' (0x65) comes before 0x81.
  EXPECT_EQ(Marks(f), (std::vector<std::string>{"Meier", "M\x81ller"}));

  CardRecord c;
  ASSERT_TRUE(f.Find("Abel", c));
  EXPECT_FALSE(c.Marked());
  // Mark changes the record passed in along with the marks list, and returns false when the card
  // is marked already.
  EXPECT_TRUE(f.Mark(c));
  EXPECT_TRUE(c.Marked());
  EXPECT_FALSE(f.Mark(c));  // already marked
  ASSERT_TRUE(f.Find("Meier", c));
  EXPECT_TRUE(f.Unmark(c));
  c.phone.SetFullWidth("0711");
  // Update takes the mark from the record, so Meier returns to the marks list without a call to
  // Mark.
  c.mark.Set("*");
  EXPECT_TRUE(f.Update(c));  // marked again through the card itself
  EXPECT_TRUE(f.Delete("M\x81ller"));
  EXPECT_FALSE(f.Delete("M\x81ller"));
  // The deleted card has taken its mark with it.
  EXPECT_EQ(Marks(f), (std::vector<std::string>{"Abel", "Meier"}));

  // In key order, forwards and backwards.
  std::vector<std::string> order;
  f.Rewind();
  while (f.Next(c)) order.push_back(c.accessCode.Text());
  // Capitals sort before small letters, so meier comes last.
  EXPECT_EQ(order, (std::vector<std::string>{"Abel", "Meier", "Zorn", "meier"}));
  // Next has run past the end, so one step back gives the last card again, not the one before it.
  ASSERT_TRUE(f.Previous(c));
  EXPECT_EQ(c.accessCode.Text(), "meier");
  // The file stands on meier, the last card, yet the search finds Meier, which lies before it.
  EXPECT_TRUE(f.FindContaining("Me", c));
  EXPECT_EQ(c.accessCode.Text(), "Meier");
  f.Close();

  const auto a = address::AnalyseCardFile(names);
  for (const auto& p : a.dataProblems) ADD_FAILURE() << p;
  for (const auto& p : a.indexProblems) ADD_FAILURE() << p;
  for (const auto& p : a.marksProblems) ADD_FAILURE() << p;
  EXPECT_TRUE(a.Sound());
  // Five cards inserted less the one deleted; Abel and Meier are the marked ones.
  EXPECT_EQ(a.cards, 4);
  EXPECT_EQ(a.marked, 2);

  // Open again: a missing marks file is created empty only when asked.
  std::filesystem::remove("KARTEI.TAG");
  EXPECT_EQ(f.Open(names, db::Access::kReadWrite, false), address::OpenResult::kCannotOpen);
  EXPECT_FALSE(f.IsOpen());
  ASSERT_EQ(f.Open(names), address::OpenResult::kOpened);
  // The new marks file is not filled from the cards, although two of them were marked at the
  // analysis above.
  EXPECT_TRUE(Marks(f).empty());
  ASSERT_TRUE(f.Find("Meier", c));
  // 4 digits and 33 blanks make up the full width of 37.
  EXPECT_EQ(c.phone.Text(), "0711" + std::string(33, ' '));
  f.Close();
}

TEST_F(CardFileTest, WhatCountsAsACard) {
  // Of these changes only the empty access code makes a record no card. Length bytes above the
  // maximum, 38 over 37 or 56 over 55, still leave it one.
  struct Case {
    const char* what;
    std::function<void(CardRecord&)> change;
    bool card;
  } cases[] = {
      {"a card", [](CardRecord&) {}, true},
      {"empty access code", [](CardRecord& c) { c.accessCode.length = 0; }, false},
      {"remark at its maximum", [](CardRecord& c) { c.remarks[2].length = 55; }, true},
      {"\u00a7 (byte 21) in the code", [](CardRecord& c) { c.accessCode.Set("A\x15"); }, true},
      {"code length byte 38", [](CardRecord& c) { c.accessCode.length = 38; }, true},
      {"name length byte 38", [](CardRecord& c) { c.name.length = 38; }, true},
      {"remark length byte 56", [](CardRecord& c) { c.remarks[0].length = 56; }, true},
  };
  for (const auto& c : cases) {
    // A fresh card for each case, so that one change does not reach the next.
    CardRecord card = Card("Abel", false);
    c.change(card);
    EXPECT_EQ(address::IsCard(card), c.card) << c.what;
  }
}

TEST_F(CardFileTest, AnalysisOfAMissingOrForeignFile) {
  auto a = address::AnalyseCardFile(names);
  EXPECT_TRUE(a.dataMissing);
  EXPECT_FALSE(a.Sound());
  // 100 zero bytes: the file now exists, so it is no longer missing, but it cannot be read as a
  // card file. The two flags keep these cases apart.
  dbtest::WriteBytes("KARTEI.DAT", std::vector<uint8_t>(100, 0));
  a = address::AnalyseCardFile(names);
  EXPECT_FALSE(a.dataMissing);
  EXPECT_FALSE(a.dataReadable);
}

}  // namespace
