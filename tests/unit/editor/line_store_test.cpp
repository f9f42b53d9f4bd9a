/*
 * Checks the numbered lines of a document: how a text is normalised when stored, what it costs in
 * memory, and how inserting, deleting and moving shift lines and block marks. A small Store struct
 * joins a memory budget, an editor state and the line store, and creates the store's table at
 * once. Tests write with Put and look at the result through Stored, `highest` or the block fields
 * of the shared state. A smaller budget can be passed in to reach the point where lines are
 * refused.
 */
#include "editor/line_store.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

using editor::EditorState;
using editor::kParagraphMark;
using editor::LineStore;

struct Store {
  explicit Store(std::size_t memory = platform::MemoryBudget::kDefaultLimit) : budget(memory), store(budget, state) {
    EXPECT_TRUE(store.Create());
  }
  // The budget and the state must stay declared before the store: members are built in this order,
  // and the store's constructor is given both.
  platform::MemoryBudget budget;
  EditorState state;
  LineStore store;
};

const std::string M(1, kParagraphMark);

TEST(LineStore, PutNormalisesTheText) {
  // Marks inside a text become blanks and a single one goes to the end. In the last row "a", a
  // blank and 138 x already fill 140 places, so one x gives way to the mark: 2 + 137 + 1 = 140.
  struct Case {
    std::string in, stored;
  } cases[] = {
      {"Text" + M + "   ", "Text" + M},
      {"a" + M + "b" + M + "c", "a b c" + M},
      {std::string(141, 'x'), std::string(140, 'x')},
      {"Ende  " + M + "  ", "Ende" + M},
      {"   ", ""},
      {"a" + M + std::string(138, 'x'), "a " + std::string(137, 'x') + M},  // never 141
  };
  for (const auto& c : cases) {
    Store s;
    s.store.Put(3, c.in);
    EXPECT_EQ(s.store.Stored(3), c.stored) << c.in;
    // Get pads with blanks to the full width, while Stored gives the text without them.
    EXPECT_EQ(s.store.Get(3).size(), 140u);
  }
}

TEST(LineStore, BlankPutOnTheHighestLineLowersItButNotBelowOne) {
  Store s;
  s.store.Put(1, "eins");
  s.store.Put(2, "zwei");
  EXPECT_EQ(s.store.highest, 2);
  s.store.Put(2, "  ");
  EXPECT_EQ(s.store.highest, 1);
  s.store.Put(1, "");
  EXPECT_EQ(s.store.highest, 1);
  // A number behind the last line, 9999, reads as a blank line.
  EXPECT_EQ(s.store.Get(10000), std::string(140, ' '));
}

TEST(LineStore, ChargesExactlyLengthPlusTwoAndRefusesBelowTenThousandFree) {
  // After the 5 bytes for "abc", 45 remain above the reserve. The 46 y cost 48 and are still
  // taken, which leaves 9997 free; from then on even a text no longer than the old one is refused.
  Store s(40076 + 10000 + 50);  // the table, the reserve, 50 bytes for lines
  std::size_t before = s.budget.Used();
  ASSERT_TRUE(s.store.Put(1, "abc"));
  // The undo history's memory (yielding, counted apart) comes on top.
  EXPECT_EQ(s.budget.Used() - s.budget.Yielding(), before + 5);
  int fullCalls = 0;
  s.store.onMemoryFull = [&] { ++fullCalls; };
  s.store.Put(2, std::string(46, 'y'));  // free drops under the reserve
  EXPECT_FALSE(s.store.Put(3, "zu viel"));
  EXPECT_FALSE(s.store.Put(1, "neu"));
  EXPECT_EQ(s.store.Stored(1), "abc");  // a failed put keeps the old content
  EXPECT_EQ(fullCalls, 1);              // the message comes once
  EXPECT_TRUE(s.store.memoryFull);
  // Clearing a line is allowed below the reserve and gives the 48 bytes back, so the next Put
  // succeeds.
  s.store.Put(2, "");
  EXPECT_TRUE(s.store.Put(1, "neu"));
  EXPECT_FALSE(s.store.memoryFull);
}

TEST(LineStore, DeleteLinesIsCutToTheText) {
  Store s;
  for (int i = 1; i <= 10; ++i) s.store.Put(i, "Zeile " + std::to_string(i));
  s.store.DeleteLines(8, 5);
  EXPECT_EQ(s.store.highest, 7);
  EXPECT_EQ(s.store.Stored(7), "Zeile 7");
  EXPECT_TRUE(s.store.IsBlank(8));
}

TEST(LineStore, BlockFollowsSingleLineInsertsAndDeletes) {
  Store s;
  for (int i = 1; i <= 10; ++i) s.store.Put(i, "x");
  s.state.blockBeginLine = 4;
  s.state.blockEndLine = 6;
  s.state.blockBeginColumn = 1;
  s.state.blockEndColumn = 140;
  s.store.InsertLines(2, 1);
  EXPECT_EQ(s.state.blockBeginLine, 5);
  EXPECT_EQ(s.state.blockEndLine, 7);
  s.store.DeleteLines(7, 1);
  EXPECT_EQ(s.state.blockBeginLine, 5);
  EXPECT_EQ(s.state.blockEndLine, 6);
  s.state.blockBeginLine = s.state.blockEndLine = 3;
  s.store.DeleteLines(3, 1);  // the only line of the block
  EXPECT_FALSE(s.state.HasBlock());
}

TEST(LineStore, InsertionNeverPushesTextPastLine9999) {
  Store s;
  s.store.Put(9998, "vorletzte");
  s.store.Put(9999, "letzte");
  EXPECT_FALSE(s.store.InsertLines(5, 1));
  EXPECT_EQ(s.store.Stored(9999), "letzte");
  s.store.Put(9999, "");
  EXPECT_TRUE(s.store.InsertLines(5, 1));
  EXPECT_EQ(s.store.Stored(9999), "vorletzte");
  EXPECT_TRUE(s.store.IsBlank(5));
}

TEST(LineStore, MoveAndCentreTop) {
  Store s;
  s.store.Put(1, "a");
  s.store.Put(5, "b");
  s.store.Move(5, 2);
  EXPECT_EQ(s.store.Stored(2), "b");
  EXPECT_TRUE(s.store.IsBlank(5));
  EXPECT_EQ(s.store.highest, 4);
  EXPECT_EQ(LineStore::CentreTop(1, 25), 1);
  // 100 - 12 puts the line in the middle of 25 rows. At the ends the result is held at 1 and at
  // 9977.
  EXPECT_EQ(LineStore::CentreTop(100, 25), 88);
  EXPECT_EQ(LineStore::CentreTop(9999, 25), 9977);
}

TEST(LineStore, ProgressEvery64thLine) {
  Store s;
  std::vector<int> seen;
  s.store.onEvery64th = [&](int n) { seen.push_back(n); };
  for (int i = 1; i <= 130; ++i) s.store.Put(i, "x");
  EXPECT_EQ(seen, (std::vector<int>{64, 128}));
}

TEST(LineStore, AFullDocumentFitsTheDefaultBudget) {
  Store s;
  // 9999 lines of 140 + 2 bytes are 1419858 bytes, which the default limit must hold beside the
  // line table.
  for (int i = 1; i <= 9999; ++i) ASSERT_TRUE(s.store.Put(i, std::string(140, 'a'))) << i;
  EXPECT_EQ(s.store.highest, 9999);
}

}  // namespace
