// Inserting a card while the k-th step of the file system fails, for every
// k: every card stored before is still there afterwards, and the files
// check sound or are made sound by the rebuild.
#include <gtest/gtest.h>

#include <set>

#include "address/card_file.h"
#include "platform/program_exit.h"
#include "support/faulty_files.h"
#include "unit/db/db_test_support.h"

namespace {

using address::CardFile;
using address::CardFileNames;
using address::CardRecord;
using address::OpenResult;

CardRecord Card(const std::string& code, bool marked) {
  CardRecord c;
  address::ClearCard(c);
  c.mark.Set(marked ? "*" : " ");
  c.accessCode.Set(code);
  c.name.SetFullWidth("Name " + code);
  return c;
}

// A set, because only the presence of a code counts here, not its place in the index.
std::set<std::string> IndexedCodes(const address::CardFileAnalysis& a) {
  std::set<std::string> codes;
  for (const auto& e : a.index.entries) codes.insert(e.key);
  return codes;
}

class CardFileFaults : public dbtest::ScratchDir {};

TEST_F(CardFileFaults, InsertingACardLosesNoCardAtAnyFailure) {
  const CardFileNames names = CardFileNames::ForBase("VU-ZEV");
  std::set<std::string> stored;
  {
    // The block ends the database before the file bytes are read as the starting state for the
    // rounds.
    dbtest::TestDb t;
    CardFile cards(t.db);
    ASSERT_EQ(cards.Create(names), OpenResult::kOpened);
    // 24 cards fill the root page: the new card splits it.
    for (int i = 0; i < 24; ++i) {
      const std::string code = "K" + std::to_string(100 + i);
      ASSERT_TRUE(cards.Insert(Card(code, i % 3 == 0)));
      stored.insert(code);
    }
    cards.Close();
  }
  const auto data = dbtest::FileBytes(names.data), index = dbtest::FileBytes(names.index),
             marks = dbtest::FileBytes(names.marks);
  int k = 1;
  // No upper bound is given: k grows until a round ends without reaching its failing step, and
  // that round is checked too before the loop stops.
  for (;; ++k) {
    // Each round starts from the same bytes, so damage or a rebuild from the round before cannot
    // carry over.
    dbtest::WriteBytes(names.data, data);
    dbtest::WriteBytes(names.index, index);
    dbtest::WriteBytes(names.marks, marks);
    test::FaultyFiles files;
    files.FailAt(k);
    {
      platform::MemoryBudget budget;
      db::Database db(budget);
      db.files = &files;
      db::StartDatabase(db);
      CardFile cards(db);
      db.dbErrorHook = [&] { cards.Close(); };
      // The failure can strike in Open as well as in Insert or Close. A ProgramExit is caught so
      // that the files can still be examined afterwards.
      try {
        if (cards.Open(names) == OpenResult::kOpened) {
          cards.Insert(Card("NEU", true));
          cards.Close();
        }
      } catch (const platform::ProgramExit&) {
      }
    }
    auto a = address::AnalyseCardFile(names);
    if (!a.Sound()) {
      dbtest::TestDb t;
      address::RebuildReport report;
      address::RebuildCardFile(names, a, t.db, report);
      EXPECT_FALSE(report.failed) << "step " << k;
      a = address::AnalyseCardFile(names);
      for (const auto& p : a.dataProblems) ADD_FAILURE() << "step " << k << ": " << p;
      for (const auto& p : a.indexProblems) ADD_FAILURE() << "step " << k << ": " << p;
    }
    std::set<std::string> now = IndexedCodes(a);
    // Whether NEU got in depends on the step that failed, so it is left out; the 24 older codes,
    // K100 to K123, must match exactly.
    now.erase("NEU");
    EXPECT_EQ(now, stored) << "step " << k << "\n" << files.Journal();
    if (files.Failures() == 0) break;
  }
  // Steps 1 to 3 at least must have failed; otherwise a run in which no fault ever struck would
  // pass after its first round.
  EXPECT_GE(k, 4);
}

}  // namespace
