/*
 * Tests the keyed table, which joins a data file of fixed-length records with a key index that
 * refers to them by record number. Test records carry their own key, so what a find or a walk
 * returns can be checked against the key reported with it. The tests cover both files staying in
 * step through inserts, deletes and updates, the position that finds, updates and steps share, and
 * the failures when the two files do not fit together. File contents are compared after the table
 * is closed.
 */
#include "db/keyed_table.h"

#include <gtest/gtest.h>

#include "db/integrity.h"
#include "db_test_support.h"

namespace {

using dbtest::DbFailure;
using dbtest::FileBytes;

constexpr int kL = 64;

// A record whose first bytes are its key (the table does not care where).
std::vector<uint8_t> Rec(const std::string& key, uint8_t fill = 0x2E) {
  // The last byte holds the key length, so that KeyOf can read the key back. A key therefore has
  // to be shorter than 64 characters. The fill byte tells two versions of a record with the same
  // key apart.
  std::vector<uint8_t> r(kL, fill);
  std::copy(key.begin(), key.end(), r.begin());
  r[kL - 1] = uint8_t(key.size());
  return r;
}
std::string KeyOf(const std::vector<uint8_t>& r) {
  return std::string(r.begin(), r.begin() + r[kL - 1]);
}

class KeyedTableTest : public dbtest::ScratchDir {
 protected:
  dbtest::TestDb t;
  db::Database& db = t.db;

  void Create(db::KeyedTable& table) { db::CreateTable(table, "T.DAT", kL, "T.ZPA", 37); }
  bool Insert(db::KeyedTable& table, std::string key, uint8_t fill = 0x2E) {
    auto r = Rec(key, fill);
    return db::InsertRecord(table, r.data(), key);
  }
  std::vector<std::string> Keys(db::KeyedTable& table, bool forward) {
    // The rewind makes a walk start at an end of the index wherever earlier calls left the
    // position: at the smallest key going forward, at the greatest going back.
    db::RewindTable(table);
    std::vector<std::string> keys;
    std::vector<uint8_t> r(kL);
    std::string k;
    while (forward ? db::NextRecord(table, r.data(), k) : db::PreviousRecord(table, r.data(), k)) {
      EXPECT_EQ(KeyOf(r), k);
      keys.push_back(k);
    }
    return keys;
  }
  int CodeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const DbFailure& e) {
      return e.code;
    }
    return 0;
  }
};

TEST_F(KeyedTableTest, DuplicateInsertLeavesBothFilesUnchanged) {
  db::KeyedTable table(db);
  Create(table);
  for (const char* k : {"Meier", "Schulz", "Abel"}) ASSERT_TRUE(Insert(table, k));
  db::CloseTable(table);
  auto data = FileBytes("T.DAT"), index = FileBytes("T.ZPA");
  db::OpenTable(table, "T.DAT", kL, "T.ZPA", 37);
  ASSERT_TRUE(db.dbOk);
  // The different fill byte would show in T.DAT if the record were written before the key is found
  // to exist.
  EXPECT_FALSE(Insert(table, "Schulz", 0x55));
  db::CloseTable(table);
  EXPECT_EQ(FileBytes("T.DAT"), data);
  EXPECT_EQ(FileBytes("T.ZPA"), index);
}

TEST_F(KeyedTableTest, DeletedRecordNumberIsReused) {
  db::KeyedTable table(db);
  Create(table);
  for (const char* k : {"a", "b", "c", "d"}) ASSERT_TRUE(Insert(table, k));
  ASSERT_TRUE(db::DeleteRecord(table, "b"));
  // Records are numbered from 1 in the order of insertion, so b is record 2. The delete reports
  // that number, and the next insert takes it again instead of lengthening the file.
  EXPECT_EQ(db.lastDataRef, 2);
  EXPECT_FALSE(db::DeleteRecord(table, "b"));
  ASSERT_TRUE(Insert(table, "e"));
  EXPECT_EQ(db.lastDataRef, 2);
  EXPECT_EQ(db::UsedRecordCount(table.data), 4);
  db::CloseTable(table);
  EXPECT_TRUE(db::CheckRecordFileIntegrity("T.DAT", kL).Sound());
  EXPECT_TRUE(db::CheckIndexIntegrity("T.ZPA", 37).Sound());
}

TEST_F(KeyedTableTest, FindNotExactTakesTheFirstKeyAtLeastIfItContainsTheText) {
  db::KeyedTable table(db);
  Create(table);
  for (const char* k : {"Abel", "Meier", "M\x81ller", "Zander", "xMeix"})
    ASSERT_TRUE(Insert(table, k));
  struct Case {
    std::string text;
    bool exact;
    const char* found;  // nullptr: fails
  } cases[] = {
      {"Mei", false, "Meier"},  {"Mo", false, nullptr},  // first key >= Mo is Müller
      {"", false, nullptr},     {"Meier", true, "Meier"},
      {"Mei", true, nullptr},   {"ei", false, "xMeix"},  // contains the text, not at its start
      {"Zan", false, "Zander"}, {"zzz", false, nullptr},
  };
  for (const auto& c : cases) {
    // The 0xEE pattern shows whether a refused find has written to the caller's buffer.
    std::vector<uint8_t> dest(kL, 0xEE);
    // A fresh copy, because FindRecord puts the key it found into this variable.
    std::string k = c.text;
    const bool ok = db::FindRecord(table, dest.data(), k, c.exact);
    EXPECT_EQ(ok, c.found != nullptr) << c.text;
    if (c.found) {
      EXPECT_EQ(KeyOf(dest), c.found) << c.text;
      EXPECT_EQ(k, c.found);
    } else {
      EXPECT_EQ(dest, std::vector<uint8_t>(kL, 0xEE)) << c.text;
    }
  }
  db::CloseTable(table);
}

TEST_F(KeyedTableTest, FindNotExactMatchesInsideTheKey) {
  db::KeyedTable table(db);
  Create(table);
  for (const char* k : {"ABC", "BCD", "XYZ"}) ASSERT_TRUE(Insert(table, k));
  std::vector<uint8_t> dest(kL);
  std::string k = "B";
  // The first key >= "B" is "BCD"; it contains "B".
  ASSERT_TRUE(db::FindRecord(table, dest.data(), k, false));
  EXPECT_EQ(k, "BCD");
  // The variable held BCD after the find above and has to be set again. A caller who needs the
  // search text after a refused find must keep a copy.
  k = "C";  // first key >= "C" is "XYZ": refused, and the key variable shows it
  EXPECT_FALSE(db::FindRecord(table, dest.data(), k, false));
  EXPECT_EQ(k, "XYZ");
  db::CloseTable(table);
}

TEST_F(KeyedTableTest, WalksAndPositions) {
  db::KeyedTable table(db);
  Create(table);
  std::vector<std::string> keys;
  // 37 and 200 have no common factor, so key1000 to key1199 come up once each in scattered order.
  // Their equal length makes plain string order the same as number order.
  for (int i = 0; i < 200; ++i) keys.push_back("key" + std::to_string(1000 + (i * 37) % 200));
  for (auto& k : keys) ASSERT_TRUE(Insert(table, k));
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(Keys(table, true), keys);
  auto backward = Keys(table, false);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, keys);

  // After a rewind the previous record is the greatest.
  std::vector<uint8_t> r(kL);
  std::string k;
  db::RewindTable(table);
  ASSERT_TRUE(db::PreviousRecord(table, r.data(), k));
  EXPECT_EQ(k, keys.back());

  // Update repositions on the rewritten key and gives its record number.
  ASSERT_TRUE(db::UpdateRecord(table, Rec("key1100", 0x77).data(), "key1100"));
  const int32_t ref = db.lastDataRef;
  ASSERT_TRUE(db::NextRecord(table, r.data(), k));
  EXPECT_EQ(k, "key1101");
  k = "key1100";
  ASSERT_TRUE(db::FindRecord(table, r.data(), k, true));
  EXPECT_EQ(r, Rec("key1100", 0x77));
  EXPECT_EQ(db.lastDataRef, ref);
  // An update of a key that is not there fails and does not insert it.
  EXPECT_FALSE(db::UpdateRecord(table, Rec("nokey").data(), "nokey"));

  // AddOrUpdate: inserts a new key, rewrites an existing one.
  ASSERT_TRUE(db::AddOrUpdateRecord(table, Rec("new", 1).data(), "new"));
  // The second call must rewrite the record. If it added an entry, the walk after reopening would
  // list the key twice and differ from keys, where it stands once.
  ASSERT_TRUE(db::AddOrUpdateRecord(table, Rec("new", 2).data(), "new"));
  k = "new";
  ASSERT_TRUE(db::FindRecord(table, r.data(), k, true));
  EXPECT_EQ(r, Rec("new", 2));
  keys.push_back("new");
  std::sort(keys.begin(), keys.end());
  db::CloseTable(table);

  // Reopening gives the same order.
  db::OpenTable(table, "T.DAT", kL, "T.ZPA", 37);
  ASSERT_TRUE(db.dbOk);
  EXPECT_EQ(Keys(table, true), keys);
  db::CloseTable(table);
}

TEST_F(KeyedTableTest, OpenFailsWithoutReportWhenAFileIsMissing) {
  {
    db::KeyedTable table(db);
    Create(table);
    db::CloseTable(table);
  }
  // First the index is missing beside an existing data file, then the data file beside an existing
  // index. In both cases the file that could be opened must not stay open.
  std::filesystem::rename("T.ZPA", "T.OLD");
  db::KeyedTable table(db);
  db::OpenTable(table, "T.DAT", kL, "T.ZPA", 37);
  EXPECT_FALSE(db.dbOk);
  EXPECT_FALSE(table.data.IsOpen());  // closed again
  db::OpenTable(table, "NONE.DAT", kL, "T.OLD", 37);
  EXPECT_FALSE(db.dbOk);
  EXPECT_FALSE(table.index.file.IsOpen());
}

TEST_F(KeyedTableTest, RecordsWithoutARootStopAtOpen) {
  db::KeyedTable table(db);
  Create(table);
  ASSERT_TRUE(Insert(table, "a"));
  db::CloseTable(table);
  // An empty index beside a data file with a record: a stale index header.
  db::KeyIndex fresh(db);
  // Creating the index over the old T.ZPA leaves root 0, while T.DAT still counts one record.
  // Opening the pair has to stop with a report, not just with dbOk false.
  db::CreateIndex(fresh, "T.ZPA", 37);
  db::CloseIndex(fresh);
  EXPECT_EQ(CodeOf([&] { db::OpenTable(table, "T.DAT", kL, "T.ZPA", 37); }), 100);
}

TEST_F(KeyedTableTest, DataReferenceOutsideTheDataFileStops) {
  db::KeyedTable table(db);
  Create(table);
  ASSERT_TRUE(Insert(table, "a"));
  int32_t ref = 0;
  std::string k = "b";
  // Goes past the table straight to its index, so that an entry for b exists without a record
  // behind it. The data file holds just record 1.
  ASSERT_TRUE(db::InsertEntry(table.index, 40, k));  // no record 40
  std::vector<uint8_t> r(kL);
  k = "b";
  EXPECT_EQ(CodeOf([&] { db::FindRecord(table, r.data(), k, true); }), 100);
  // Set again since a call may change the key variable.
  k = "b";
  EXPECT_EQ(CodeOf([&] { db::DeleteRecord(table, "b"); }), 100);
  (void)ref;
}

}  // namespace
