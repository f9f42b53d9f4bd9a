/*
 * Drives fixed-length record files through create, add, free, reserve, close and reopen, and
 * compares the bytes on disk with images built by hand. Record 0 is the header, so data records
 * count from 1 and record r starts at byte r times the record length. Freed records form a chain
 * that starts in the header and runs through the first four bytes of each freed record. Broken
 * rules surface as a thrown DbFailure whose code CodeOf returns, while a file that cannot be
 * opened or created only clears dbOk.
 */
#include "db/record_file.h"

#include <gtest/gtest.h>

#include "db/integrity.h"
#include "db_test_support.h"
#include "support/faulty_files.h"

namespace {

using dbtest::DbFailure;
using dbtest::FileBytes;

class RecordFileTest : public dbtest::ScratchDir {
 protected:
  dbtest::TestDb t;
  db::Database& db = t.db;

  std::vector<uint8_t> Record(int length, uint8_t fill) {
    return std::vector<uint8_t>(std::size_t(length), fill);
  }

  // Yields 0 when f returns normally, so the case tables use 0 for "no failure". Exceptions other
  // than DbFailure pass through and fail the test.
  int CodeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const DbFailure& e) {
      return e.code;
    }
    return 0;
  }
};

// Expected image of record 0: three 32-bit values at offsets 0, 4 and 8, the record length with
// its low byte first at 12 and 13, and zeros to the end. Length 512 gives the bytes 0 and 2. The
// length must be at least 14, or the last two writes miss the vector.
std::vector<uint8_t> Header(int32_t firstFree, int32_t freeCount, int32_t root, int length) {
  std::vector<uint8_t> h(std::size_t(length), 0);
  dbtest::PutI32(h, 0, firstFree);
  dbtest::PutI32(h, 4, freeCount);
  dbtest::PutI32(h, 8, root);
  h[12] = uint8_t(length);
  h[13] = uint8_t(length >> 8);
  return h;
}

TEST_F(RecordFileTest, NewFileIsExactlyItsHeader) {
  db::RecordFile f(db);
  db::CreateRecordFile(f, "CARDS.DAT", 512);
  EXPECT_TRUE(db.dbOk);
  // The header counts as a record, so a file without data has a count of 1.
  EXPECT_EQ(f.recordCount, 1);
  EXPECT_EQ(FileBytes("CARDS.DAT"), Header(-1, 0, 0, 512));
  db::CloseRecordFile(f);
  EXPECT_EQ(FileBytes("CARDS.DAT"), Header(-1, 0, 0, 512));
}

TEST_F(RecordFileTest, FreedRecordsAreReusedLastFreedFirst) {
  db::RecordFile f(db);
  db::CreateRecordFile(f, "R.DAT", 20);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(db::AddRecord(f, Record(20, uint8_t(i)).data()), i);
  EXPECT_EQ(db::UsedRecordCount(f), 10);
  // The chain works as a stack: freeing 5 and then 9 leaves 9 at the head pointing to 5, so
  // allocation hands out 9, then 5, and ends with firstFree at -1.
  db::FreeRecord(f, 5);
  db::FreeRecord(f, 9);
  EXPECT_EQ(db::UsedRecordCount(f), 8);
  EXPECT_EQ(db::AllocateRecord(f), 9);
  EXPECT_EQ(db::AllocateRecord(f), 5);
  EXPECT_EQ(db::UsedRecordCount(f), 10);
  EXPECT_EQ(f.firstFree, -1);
  // Empty chain: the next number is the record count, and nothing is written
  // until the caller writes it.
  EXPECT_EQ(db::AllocateRecord(f), 11);
  // Header plus ten records make 220 bytes; record 11 begins exactly there, so writing it extends
  // the file to 240.
  EXPECT_EQ(FileBytes("R.DAT").size(), 11u * 20);
  db::WriteRecord(f, 11, Record(20, 0xAB).data());
  EXPECT_EQ(FileBytes("R.DAT").size(), 12u * 20);
  db::CloseRecordFile(f);
  EXPECT_TRUE(db::CheckRecordFileIntegrity("R.DAT", 20).Sound());
}

TEST_F(RecordFileTest, HeaderReachesTheDiskOnlyAtClose) {
  db::RecordFile f(db);
  db::CreateRecordFile(f, "R.DAT", 16);
  for (int i = 1; i <= 3; ++i) db::AddRecord(f, Record(16, 0x11).data());
  db::FreeRecord(f, 2);
  auto bytes = FileBytes("R.DAT");
  // The header on disk still shows an empty chain although record 2 is already free in memory.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), Header(-1, 0, 0, 16));
  // The freed record: the old chain head, then zeros.
  std::vector<uint8_t> freed(16, 0);
  dbtest::PutI32(freed, 0, -1);
  // Record 2 starts at byte 2 * 16 = 32.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 48), freed);
  db::CloseRecordFile(f);
  bytes = FileBytes("R.DAT");
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), Header(2, 1, 0, 16));

  db::RecordFile g(db);
  db::OpenRecordFile(g, "R.DAT", 16);
  EXPECT_TRUE(db.dbOk);
  EXPECT_EQ(g.recordCount, 4);
  EXPECT_EQ(g.firstFree, 2);
  EXPECT_EQ(g.freeCount, 1);
  // Four records less the header and the one free record leave two in use.
  EXPECT_EQ(db::UsedRecordCount(g), 2);
  std::vector<uint8_t> back(16);
  db::ReadRecord(g, 3, back.data());
  EXPECT_EQ(back, Record(16, 0x11));
  db::CloseRecordFile(g);
}

TEST_F(RecordFileTest, MissingFileOpensWithoutReport) {
  db::RecordFile f(db);
  db::OpenRecordFile(f, "NONE.DAT", 512);
  EXPECT_FALSE(db.dbOk);
  EXPECT_EQ(db.dbStatus, 2);  // file not found
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(RecordFileTest, CreateInAMissingDirectoryFailsWithoutReport) {
  db::RecordFile f(db);
  // Cleared first, so that the 0 expected below cannot be confused with a status left by earlier
  // work.
  db.dbStatus = 0;
  db::CreateRecordFile(f, "NODIR/X.DAT", 512);
  EXPECT_FALSE(db.dbOk);
  EXPECT_EQ(db.dbStatus, 0);
}

TEST_F(RecordFileTest, FailureCodes) {
  {
    // The inner scope closes the file before the cases open it again under the same name.
    db::RecordFile f(db);
    db::CreateRecordFile(f, "L100.DAT", 100);
    db::CloseRecordFile(f);
  }
  struct Case {
    const char* what;
    std::function<void(db::RecordFile&)> run;
    int code;
  } cases[] = {
      {"create L 513", [](db::RecordFile& f) { db::CreateRecordFile(f, "A.DAT", 513); }, 1000},
      {"create L 13", [](db::RecordFile& f) { db::CreateRecordFile(f, "A.DAT", 13); }, 1001},
      {"open L 513", [](db::RecordFile& f) { db::OpenRecordFile(f, "L100.DAT", 513); }, 1000},
      {"open L 13", [](db::RecordFile& f) { db::OpenRecordFile(f, "L100.DAT", 13); }, 1001},
      {"open with another L", [](db::RecordFile& f) { db::OpenRecordFile(f, "L100.DAT", 512); },
       1003},
      {"read record count",
       [](db::RecordFile& f) {
         db::OpenRecordFile(f, "L100.DAT", 100);
         std::vector<uint8_t> b(100);
         // Valid numbers end at recordCount - 1. The file holds only its header, so this asks for
         // record 1 and fails.
         db::ReadRecord(f, f.recordCount, b.data());
       },
       100},
      {"read negative",
       [](db::RecordFile& f) {
         db::OpenRecordFile(f, "L100.DAT", 100);
         std::vector<uint8_t> b(100);
         db::ReadRecord(f, -1, b.data());
       },
       100},
      {"free the header",
       [](db::RecordFile& f) {
         db::OpenRecordFile(f, "L100.DAT", 100);
         db::FreeRecord(f, 0);
       },
       100},
  };
  for (auto& c : cases) {
    // A fresh handle for each case keeps the state left by one failure out of the next.
    db::RecordFile f(db);
    EXPECT_EQ(CodeOf([&] { c.run(f); }), c.code) << c.what;
  }
}

TEST_F(RecordFileTest, LongNamesAreCutTo66Characters) {
  const std::string name70(70, 'N');
  db::RecordFile f(db);
  db::CreateRecordFile(f, name70, 64);
  ASSERT_TRUE(db.dbOk);
  EXPECT_EQ(f.name, std::string(66, 'N'));
  db::CloseRecordFile(f);
  EXPECT_TRUE(std::filesystem::exists(std::string(66, 'N')));
  EXPECT_FALSE(std::filesystem::exists(name70));
}

TEST_F(RecordFileTest, NamesAreFoundCaseInsensitively) {
  {
    db::RecordFile f(db);
    db::CreateRecordFile(f, "vu-zev.dat", 512);
    db::CloseRecordFile(f);
  }
  db::RecordFile f(db);
  // Only the case of the name differs, so on a case-sensitive file system the open has to search
  // for the existing spelling.
  db::OpenRecordFile(f, "VU-ZEV.DAT", 512);
  EXPECT_TRUE(db.dbOk);
  db::CloseRecordFile(f);
}

// Broken free chains end in the report when the file is opened, before a
// live record could be handed out again.
TEST_F(RecordFileTest, BrokenFreeChainsStopAtOpen) {
  struct Case {
    const char* what;
    int32_t firstFree, freeCount;
    // Entries overwrite the first four bytes of a record. In "loop with matching count" two steps,
    // 2 to 3 and 3 to 2, agree with the count of 2, so counting alone does not reveal the loop;
    // the chain must also end in -1.
    std::vector<std::pair<int, int32_t>> links;  // record -> next
  } cases[] = {
      {"loop", 2, 3, {{2, 3}, {3, 2}}},
      {"loop with matching count", 2, 2, {{2, 3}, {3, 2}}},
      {"points past the end", 2, 2, {{2, 99}}},
      {"points at the header", 0, 1, {}},
      {"negative", -7, 1, {}},
      {"chain shorter than count", 2, 2, {{2, -1}}},
      {"count negative", -1, -1, {}},
      {"count without chain", -1, 1, {}},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> bytes = Header(c.firstFree, c.freeCount, 0, 16);
    // Header plus four records, so 1 to 4 are the only numbers a chain may hold.
    bytes.resize(16 * 5, 0x41);
    for (auto [r, next] : c.links) dbtest::PutI32(bytes, std::size_t(r) * 16, next);
    dbtest::WriteBytes("B.DAT", bytes);
    EXPECT_FALSE(db::CheckRecordFileIntegrity("B.DAT", 16).Sound()) << c.what;
    db::RecordFile f(db);
    EXPECT_EQ(CodeOf([&] { db::OpenRecordFile(f, "B.DAT", 16); }), 100) << c.what;
  }
}

TEST_F(RecordFileTest, ShortFileIsReadFailure) {
  dbtest::WriteBytes("S.DAT", {1, 2, 3});
  db::RecordFile f(db);
  // Three bytes cannot hold the 16-byte header; unlike a missing file, this throws.
  EXPECT_EQ(CodeOf([&] { db::OpenRecordFile(f, "S.DAT", 16); }), 100);
}

// Reserving 3 records (and up to 5 more in the same write): what is on disk
// after the reservation, and after one record is used and the file closed.
// A write the disk takes only in part is taken back, so the 3 records are
// then written one by one; a disk that stays full ends with 101 and leaves
// the file as it was.
TEST_F(RecordFileTest, ReservedRecordsAreOnDiskAndCutAtClose) {
  constexpr int kL = 32;
  struct Case {
    const char* what;
    int ahead;
    int failWrite;  // the write that fails (0: none)
    bool lasting;
    int code;
    std::size_t reserved;  // records after the header
  } cases[] = {
      {"exactly", 0, 0, false, 0, 3},
      {"with those ahead", 5, 0, false, 0, 8},
      {"ahead taken only in part", 5, 1, false, 0, 3},
      {"disk full", 5, 1, true, 101, 0},
  };
  for (const Case& c : cases) {
    test::FaultyFiles files;
    db.files = &files;
    db::RecordFile f(db);
    db::CreateRecordFile(f, "R.DAT", kL);
    // Armed after the create, so that the fault meets the reservation and not the writing of the
    // header.
    if (c.failWrite) files.FailAt(c.failWrite, {test::FaultyFiles::Step::Write}, c.lasting);
    EXPECT_EQ(CodeOf([&] { db::ReserveRecords(f, 3, c.ahead); }), c.code) << c.what;
    EXPECT_EQ(FileBytes("R.DAT").size(), (1 + c.reserved) * kL) << c.what;
    // Faults end here, so the clean-up or the close below can reach the disk.
    files.FailNothing();
    if (c.code != 0) {
      db::AbandonRecordFile(f);
      continue;
    }
    // Reserved records take up disk space but do not count until they are used.
    EXPECT_EQ(f.recordCount, 1) << c.what;
    db::AddRecord(f, Record(kL, 7).data());
    db::CloseRecordFile(f);
    // Header and one used record remain, 64 bytes; the close cuts the rest of the reservation.
    EXPECT_EQ(FileBytes("R.DAT").size(), 2u * kL) << c.what;
    EXPECT_TRUE(db::CheckRecordFileIntegrity("R.DAT", kL).Sound()) << c.what;
  }
  // The database outlives the FaultyFiles object of the loop, so the pointer must not stay set.
  db.files = nullptr;
}

}  // namespace
