// Damaged files and full disks. A damaged structure must end in the error
// report (code 100), never in a crash or an endless loop; a full disk ends
// in code 101 and loses no record that was stored before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "db/error_texts.h"
#include "db/integrity.h"
#include "db/keyed_table.h"
#include "db_test_support.h"
#include "platform/program_exit.h"

namespace {

using dbtest::DbFailure;
using dbtest::FileBytes;
using dbtest::GetI32;
using dbtest::PutI32;

constexpr int kL = 32;
// Length of an index page; page p starts at byte p * kS, with page 0 as the header. A page is a
// count byte, a link of 4 bytes and 24 items of 46 bytes: 1 + 4 + 24 * 46 = 1109. An item is 8
// bytes, then the key's length byte and up to 37 characters.
constexpr std::size_t kS = 1109;

// 7 and 300 have no common factor, so i from 0 to 299 gives 300 different keys in scattered order:
// 0 gives card100000, 1 gives card100007 and 43 gives card100001. Adding 100000 keeps them all the
// same length.
std::string KeyN(int i) {
  return "card" + std::to_string(100000 + i * 7 % 300);
}

class DamagedFilesTest : public dbtest::ScratchDir {
 protected:
  dbtest::TestDb t;
  db::Database& db = t.db;

  void SetUp() override {
    ScratchDir::SetUp();
    db::KeyedTable table(db);
    db::CreateTable(table, "D.DAT", kL, "D.ZPA", 37);
    for (int i = 0; i < 300; ++i) {
      std::string k = KeyN(i);
      // Filled with the low byte of i, so i = 256 gives a record of zeros; this matters where free
      // records are counted by their zeros.
      std::vector<uint8_t> r(kL, uint8_t(i));
      ASSERT_TRUE(db::InsertRecord(table, r.data(), k));
    }
    // Some free pages and records.
    for (int i = 0; i < 300; i += 3) ASSERT_TRUE(db::DeleteRecord(table, KeyN(i)));
    db::CloseTable(table);
    ASSERT_TRUE(db::CheckIndexIntegrity("D.ZPA", 37).Sound());
    index_ = FileBytes("D.ZPA");
    data_ = FileBytes("D.DAT");
    // The header keeps the root's page number at byte 8, and a page's first child link follows its
    // count byte. With 200 keys left and at most 24 to a page the root must have children, so
    // leaf_ is a real page.
    root_ = GetI32(index_, 8);
    leaf_ = GetI32(index_, std::size_t(root_) * kS + 1);
  }

  // Everything a user can do with the table, until the database stops.
  int RunEverything() {
    try {
      db::KeyedTable table(db);
      db::OpenTable(table, "D.DAT", kL, "D.ZPA", 37);
      std::vector<uint8_t> r(kL);
      std::string k;
      while (db::NextRecord(table, r.data(), k)) {
      }
      while (db::PreviousRecord(table, r.data(), k)) {
      }
      for (int i = 0; i < 300; ++i) {
        k = KeyN(i);
        db::FindRecord(table, r.data(), k, true);
      }
      for (int i = 300; i < 400; ++i) {
        k = "new" + std::to_string(i);
        db::InsertRecord(table, r.data(), k);
      }
      for (int i = 0; i < 300; ++i) db::DeleteRecord(table, KeyN(i));
      db::CloseTable(table);
    } catch (const DbFailure& e) {
      return e.code;
    }
    return 0;
  }

  std::vector<uint8_t> index_, data_;
  int32_t root_ = 0, leaf_ = 0;
};

TEST_F(DamagedFilesTest, DamageEndsInTheReport) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>& index, std::vector<uint8_t>& data)> damage;
  } cases[] = {
      {"child link past the end",
       [&](auto& x, auto&) { PutI32(x, std::size_t(root_) * kS + 1, 9999); }},
      {"negative child link", [&](auto& x, auto&) { PutI32(x, std::size_t(root_) * kS + 1, -3); }},
      {"item count above 24", [&](auto& x, auto&) { x[std::size_t(leaf_) * kS] = 30; }},
      {"page below the minimum fill", [&](auto& x, auto&) { x[std::size_t(leaf_) * kS] = 3; }},
      {"root 0 with pages", [&](auto& x, auto&) { PutI32(x, 8, 0); }},
      {"root past the end", [&](auto& x, auto&) { PutI32(x, 8, 5000); }},
      {"index free chain loop",
       [&](auto& x, auto&) {
         // The header's first link names the first free page; pointing that page at itself makes a
         // chain without an end.
         const int32_t first = GetI32(x, 0);
         PutI32(x, std::size_t(first) * kS, first);
       }},
      {"index free chain outside", [&](auto& x, auto&) { PutI32(x, 0, 70000); }},
      {"index free chain into a live page", [&](auto& x, auto&) { PutI32(x, 0, leaf_); }},
      {"key longer than K", [&](auto& x, auto&) { x[std::size_t(leaf_) * kS + 5 + 8] = 200; }},
      {"a page that links back to the root",
       [&](auto& x, auto&) { PutI32(x, std::size_t(leaf_) * kS + 1, root_); }},
      {"the root linking to itself",
       [&](auto& x, auto&) { PutI32(x, std::size_t(root_) * kS + 1, root_); }},
      {"a link to a free page",
       [&](auto& x, auto&) { PutI32(x, std::size_t(root_) * kS + 1, GetI32(x, 0)); }},
      {"data free chain loop",
       [&](auto&, auto& d) {
         const int32_t first = GetI32(d, 0);
         PutI32(d, std::size_t(first) * kL, first);
       }},
      {"data free count too high", [&](auto&, auto& d) { PutI32(d, 4, GetI32(d, 4) + 1); }},
      {"data file cut short", [&](auto&, auto& d) { d.resize(d.size() / 2); }},
      {"index with another page size", [&](auto& x, auto&) { x[12] = 0x56; }},
  };
  for (auto& c : cases) {
    auto index = index_, data = data_;
    c.damage(index, data);
    dbtest::WriteBytes("D.ZPA", index);
    dbtest::WriteBytes("D.DAT", data);
    // The checker has to look first, since RunEverything writes to the files. Each case damages
    // one file, so it is enough that one of the two is unsound.
    const bool indexSound = db::CheckIndexIntegrity("D.ZPA", 37).Sound();
    const bool dataSound = db::CheckRecordFileIntegrity("D.DAT", kL).Sound();
    EXPECT_FALSE(indexSound && dataSound) << c.what << ": the checker misses it";
    const int code = RunEverything();
    EXPECT_TRUE(code == 100 || code == 1004) << c.what << ": code " << code;
  }
}

// Another program, ignoring the lock, cuts the index short while the table
// is open, with changed pages still in the cache: writing them back into the
// part that is gone fails as on a full disk (101), never a crash, and the
// freed cards stay freed in the data file.
TEST_F(DamagedFilesTest, AnIndexCutShortBehindTheProgramFailsAsAWrite) {
  {
    db::KeyedTable table(db);
    db::OpenTable(table, "D.DAT", kL, "D.ZPA", 37);
    for (int i = 1; i < 300; i += 3) ASSERT_TRUE(db::DeleteRecord(table, KeyN(i)));
    // Only the header page remains. Changed pages still in the cache are written back by
    // CloseTable at the latest, so that is where the failure is expected.
    std::filesystem::resize_file("D.ZPA", kS);
    try {
      db::CloseTable(table);
      ADD_FAILURE() << "closed without a report";
    } catch (const DbFailure& e) {
      EXPECT_EQ(e.code, 101);
      EXPECT_EQ(e.file, "D.ZPA");
    }
  }
  EXPECT_FALSE(db::CheckIndexIntegrity("D.ZPA", 37).Sound());
  // Free records hold zeros after their link; of the cards only that of
  // KeyN(256) does, and it is among those deleted.
  const auto data = FileBytes("D.DAT");
  ASSERT_EQ(data.size(), data_.size());
  int freeRecords = 0;
  // Starts behind the header record and skips the 4 bytes of each link. The 100 cards deleted here
  // (i = 1, 4, ... 298) must add to the free records that SetUp left.
  for (std::size_t at = kL; at < data.size(); at += kL)
    freeRecords += std::all_of(data.begin() + long(at) + 4, data.begin() + long(at) + kL,
                               [](uint8_t b) { return b == 0; });
  EXPECT_EQ(freeRecords, GetI32(data_, 4) + 100);
}

// --- Full disk ------------------------------------------------------------------

struct DiskFullCase {
  const char* what;
  int recordLength;
  rlim_t limit;
};

class DiskFullTest : public dbtest::ScratchDir,
                     public ::testing::WithParamInterface<DiskFullCase> {};

// In a child with a file-size limit: insert until the disk is "full". The
// report's hook closes the table, as the address card file does. The child
// tells how many records it stored and the code it ended with.
TEST_P(DiskFullTest, WriteFailureLosesNoStoredRecord) {
  const DiskFullCase c = GetParam();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The file-size limit holds for a whole process, so a child takes it and the test program itself
  // stays unlimited.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    // By default SIGXFSZ ends a process that writes past the limit; when it is ignored, the write
    // fails with an error that the database can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{c.limit, c.limit};
    setrlimit(RLIMIT_FSIZE, &lim);
    int32_t stored = 0;
    int code = 0;
    {
      platform::MemoryBudget budget;
      db::Database db(budget);
      db::StartDatabase(db);
      db::KeyedTable table(db);
      db.dbErrorHook = [&] {
        // Kept before the close, which may itself change dbStatus.
        code = db.dbStatus;
        db::CloseTable(table);
      };
      try {
        db::CreateTable(table, "F.DAT", c.recordLength, "F.ZPA", 37);
        for (int32_t i = 0; i < 1000000; ++i) {
          // 1000003 is prime, so the keys differ and come out of order: i = 1 gives k7919, and i =
          // 127 gives 1005713 - 1000003, that is k5710.
          std::string k = "k" + std::to_string(i * 7919 % 1000003);
          std::vector<uint8_t> r(std::size_t(c.recordLength), uint8_t(i));
          dbtest::PutI32(r, 0, i);
          if (!db::InsertRecord(table, r.data(), k)) break;
          // Set only after InsertRecord has returned, so the record that met the full disk is not
          // counted.
          stored = i + 1;
          if (i % 97 == 0) db::DeleteRecord(table, "k" + std::to_string((i / 2) * 7919 % 1000003));
        }
      } catch (const platform::ProgramExit& e) {
        if (e.Text() != db::FailureHeading(code)) code = -1;
      }
    }
    write(fds[1], &stored, sizeof stored);
    write(fds[1], &code, sizeof code);
    _exit(0);
  }
  // With its own writing end closed, the parent gets end of file instead of waiting forever if the
  // child dies before it writes.
  close(fds[1]);
  int32_t stored = 0;
  int code = 0;
  ASSERT_EQ(read(fds[0], &stored, sizeof stored), ssize_t(sizeof stored));
  ASSERT_EQ(read(fds[0], &code, sizeof code), ssize_t(sizeof code));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(code, 101) << c.what;
  ASSERT_GT(stored, 100) << c.what;

  // Everything stored is there, and both files are sound.
  auto dataCheck = db::CheckRecordFileIntegrity("F.DAT", c.recordLength);
  auto indexCheck = db::CheckIndexIntegrity("F.ZPA", 37);
  for (auto& p : dataCheck.problems) ADD_FAILURE() << "F.DAT: " << p;
  for (auto& p : indexCheck.problems) ADD_FAILURE() << "F.ZPA: " << p;
  dbtest::TestDb t;
  db::KeyedTable table(t.db);
  db::OpenTable(table, "F.DAT", c.recordLength, "F.ZPA", 37);
  ASSERT_TRUE(t.db.dbOk);
  int32_t expected = 0;
  for (int32_t i = 0; i < stored; ++i) {
    std::string k = "k" + std::to_string(i * 7919 % 1000003);
    std::vector<uint8_t> r(std::size_t(c.recordLength));
    // Repeats the child's deletions: at each j divisible by 97 it removed record j / 2, so i = 48
    // is gone once j = 97 was stored, and i = 0 went at once.
    const bool deleted = [&] {
      for (int32_t j = 0; j < stored; j += 97)
        if ((j / 2) * 7919 % 1000003 == i * 7919 % 1000003 && j >= i) return true;
      return false;
    }();
    if (deleted) continue;
    ++expected;
    ASSERT_TRUE(db::FindRecord(table, r.data(), k, true)) << k;
    EXPECT_EQ(dbtest::GetI32(r, 0), i);
  }
  // The data file, the index and this count must agree; a record present in only one of the files
  // would show here.
  EXPECT_EQ(db::UsedRecordCount(table.data), expected);
  EXPECT_EQ(int32_t(indexCheck.entries.size()), expected);
  db::CloseTable(table);
}

// 300000 bytes hold 585 whole records of 512. With records of 16 bytes, 120000 would hold 7500,
// but the index has room for only 108 pages of at most 24 keys, so fewer than 2600 keys, and fills
// first.
INSTANTIATE_TEST_SUITE_P(Files, DiskFullTest,
                         ::testing::Values(DiskFullCase{"data file full first", 512, 300000},
                                           DiskFullCase{"index full first", 16, 120000}),
                         [](const auto& testInfo) {
                           return std::string(testInfo.param.recordLength == 512 ? "DataFirst"
                                                                                 : "IndexFirst");
                         });

}  // namespace
