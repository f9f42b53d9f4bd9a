#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/record_io.h"
#include "support/faulty_files.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using platform::File;
using platform::Files;
using platform::OpenOptions;
using Step = test::FaultyFiles::Step;

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return unsigned(st.st_mode & 07777);
}

TEST(Files, ANewFileIsNeverMadeOverAFileOrThroughALink) {
  test::TempDirectory dir;
  Files& files = platform::SystemFiles();
  dir.Write("OPFER", "bleibt");
  fs::create_symlink("OPFER", "LINK");
  fs::create_symlink("NIRGENDS", "LEER");
  File f;
  EXPECT_EQ(files.Open("OPFER", OpenOptions::NewFile(), f), EEXIST);
  EXPECT_EQ(files.Open("LINK", OpenOptions::NewFile(), f), EEXIST);
  EXPECT_EQ(files.Open("LEER", OpenOptions::NewFile(), f), EEXIST);  // a dangling link too
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(dir.Exists("NIRGENDS"));
  EXPECT_EQ(dir.Read("OPFER"), "bleibt");

  ASSERT_EQ(files.Open("NEU", OpenOptions::NewFile(0600), f), 0);
  EXPECT_EQ(f.Write("Text"), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.Close(), EBADF);  // closed once
  EXPECT_EQ(dir.Read("NEU"), "Text");
  EXPECT_EQ(ModeOf("NEU") & 0077, 0u);
}

TEST(Files, ReadingTakesRegularFilesOnlyAndNeverWaits) {
  test::TempDirectory dir;
  Files& files = platform::SystemFiles();
  fs::create_directory("ORDNER");
  ASSERT_EQ(::mkfifo("ROHR", 0600), 0);  // nobody writes: an open for reading would wait
  File f;
  EXPECT_EQ(files.Open("ORDNER", OpenOptions::ForReading(), f), EISDIR);
  EXPECT_EQ(files.Open("ROHR", OpenOptions::ForReading(), f), ENODEV);
  EXPECT_EQ(files.Open("/dev/zero", OpenOptions::ForReading(), f), ENODEV);
  EXPECT_EQ(files.Open("FEHLT", OpenOptions::ForReading(), f), ENOENT);
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile(files, "ROHR", bytes), ENODEV);
  dir.Write("GROSS", std::string(5000, 'x'));
  EXPECT_EQ(platform::ReadWholeFile(files, "GROSS", bytes, 4096), EFBIG);
  EXPECT_EQ(platform::ReadWholeFile(files, "GROSS", bytes), 0);
  EXPECT_EQ(bytes.size(), 5000u);
}

TEST(Files, TheReaderGivesEveryByteOfAFileOrOfMemory) {
  test::TempDirectory dir;
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += char(i * 7);
  dir.Write("DATEN", bytes);
  File f;
  ASSERT_EQ(platform::SystemFiles().Open("DATEN", OpenOptions::ForReading(), f), 0);
  platform::FileReader fromFile(std::move(f));
  platform::FileReader fromMemory(bytes);
  for (platform::FileReader* r : {&fromFile, &fromMemory}) {
    std::string got;
    EXPECT_EQ(r->Peek(), uint8_t(bytes[0]));
    for (int c; (c = r->Next()) >= 0;) got += char(c);
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(r->Position(), bytes.size());
    EXPECT_EQ(r->Peek(), -1);
    EXPECT_EQ(r->Error(), 0);
    EXPECT_EQ(r->Close(), 0);
  }
}

TEST(Files, AReadErrorEndsTheReaderAndIsReported) {
  test::TempDirectory dir;
  dir.Write("DATEN", std::string(20000, 'a'));
  test::FaultyFiles files;
  files.FailAt(2, {Step::Read});
  File f;
  ASSERT_EQ(files.Open("DATEN", OpenOptions::ForReading(), f), 0);
  platform::FileReader r(std::move(f));
  std::size_t n = 0;
  while (r.Next() >= 0) ++n;
  EXPECT_EQ(n, 8192u);
  EXPECT_EQ(r.Error(), EIO);
}

// A setting replaced while step k fails, for every k: the old or the new
// content is there whole, the temporary is gone, and a file that was private
// stays private.
TEST(Files, ReplacingAFileLeavesTheOldOrTheNewContentAtEveryFailure) {
  test::TempDirectory dir;
  int k = 1;
  for (;; ++k) {
    dir.Write("RA-ZODO.CFG", "alt\r\n");
    ::chmod("RA-ZODO.CFG", 0600);
    test::FaultyFiles files;
    files.FailAt(k);
    int e = platform::ReplaceFile(files, "RA-ZODO.CFG", "neu\r\n");
    const std::string now = dir.Read("RA-ZODO.CFG");
    EXPECT_EQ(now, e ? "alt\r\n" : "neu\r\n") << "step " << k << "\n" << files.Journal();
    EXPECT_FALSE(dir.Exists("RA-ZODO.CFG.$$S")) << "step " << k;
    EXPECT_EQ(ModeOf("RA-ZODO.CFG"), 0600u) << "step " << k;
    if (files.Failures() == 0) break;
  }
  EXPECT_GE(k, 6);  // open, write, attributes, sync, close, rename, ...
}

TEST(Files, ReplacingFollowsTheUsersOwnLinkButNotOnePlantedBySomeoneElse) {
  test::TempDirectory dir;
  Files& files = platform::SystemFiles();
  fs::create_directory("punkt");
  dir.Write("punkt/RA-ZODO.PCK", "alt");
  fs::create_symlink("punkt/RA-ZODO.PCK", "RA-ZODO.PCK");
  ASSERT_EQ(platform::ReplaceFile(files, "RA-ZODO.PCK", "neu"), 0);
  EXPECT_TRUE(fs::is_symlink("RA-ZODO.PCK"));
  EXPECT_EQ(dir.Read("punkt/RA-ZODO.PCK"), "neu");

  if (::geteuid() != 0) GTEST_SKIP() << "a link of another owner needs root to be made";
  dir.Write("OPFER", "bleibt");
  fs::create_symlink("OPFER", "RA-ZODO.CFG");
  ASSERT_EQ(::lchown("RA-ZODO.CFG", 65534, 65534), 0);
  ASSERT_EQ(platform::ReplaceFile(files, "RA-ZODO.CFG", "neu"), 0);
  EXPECT_FALSE(fs::is_symlink("RA-ZODO.CFG"));
  EXPECT_EQ(dir.Read("RA-ZODO.CFG"), "neu");
  EXPECT_EQ(dir.Read("OPFER"), "bleibt");
}

TEST(Files, LostUnsyncedDataEmptiesOnlyFilesWrittenSinceTheirLastSync) {
  test::TempDirectory dir;
  test::FaultyFiles files;
  File a, b;
  ASSERT_EQ(files.Open("A", OpenOptions::NewFile(), a), 0);
  ASSERT_EQ(files.Open("B", OpenOptions::NewFile(), b), 0);
  a.Write("gesichert");
  b.Write("verloren");
  EXPECT_EQ(a.Sync(), 0);
  a.Close();
  b.Close();
  EXPECT_EQ(files.Rename("B", "C"), 0);
  files.LoseUnsyncedData();
  EXPECT_EQ(dir.Read("A"), "gesichert");
  EXPECT_EQ(dir.Read("C"), "");
}

// A record write that runs out of room is taken back as far as it made the
// file longer: the file keeps whole records only.
TEST(RecordIo, AWriteThatFillsTheDiskLeavesNoPartialRecord) {
  test::TempDirectory dir;
  test::FaultyFiles files;
  platform::RecordIo io(files);
  ASSERT_EQ(io.Create("KARTEN.DAT"), 0);
  int code = 0;
  const std::string record(100, 'r');
  EXPECT_EQ(io.WriteAt(0, record.data(), 100, code), 100u);
  files.FailAt(1, {Step::Write});
  EXPECT_EQ(io.WriteAt(100, record.data(), 100, code), 50u);
  EXPECT_EQ(code, 101);
  EXPECT_EQ(io.Size(), 100u);
  EXPECT_EQ(fs::file_size("KARTEN.DAT"), 100u);
  files.FailAt(1, {Step::Close});
  EXPECT_EQ(io.Close(), 162);  // the system's report of a failed close reaches the caller
  EXPECT_FALSE(io.IsOpen());
}

// Reads come from the file's mapping where there is one and from positioned
// reads where the file system maps nothing: both give every write at once,
// also after the file grew far past the length first mapped, and nothing
// past the end of the file. Writes inside the file stored through the
// mapping are in the file at once too; where the file system maps nothing
// they stay write calls, each one seen by the file system.
TEST(RecordIo, ReadsShowEveryWriteWithOrWithoutAMapping) {
  test::TempDirectory dir;
  test::FaultyFiles unmapped;
  for (const bool stores : {false, true}) {
    for (platform::Files* files :
         {&platform::SystemFiles(), static_cast<platform::Files*>(&unmapped)}) {
      SCOPED_TRACE(std::string(stores ? "stores, " : "") +
                   (files == &unmapped ? "unmapped" : "mapped"));
      platform::RecordIo io(*files);
      io.StoreThroughMapping(stores);
      ASSERT_EQ(io.Create("R.DAT"), 0);
      constexpr std::size_t kLength = 1109;
      std::string record(kLength, ' '), back(kLength, ' ');
      int code = 0;
      // Every 7th of 5 000 records: 5.5 MB, beyond the 2 MB mapped first;
      // each read back at once, and record 0 still there.
      auto writeEach = [&](char letter, uint64_t stamp) {
        for (uint64_t r = 0; r < 5000; r += 7) {
          record.assign(kLength, char(letter + r % 26));
          record.replace(0, 8, std::to_string(stamp + r));
          ASSERT_EQ(io.WriteAt(r * kLength, record.data(), kLength, code), kLength);
          ASSERT_EQ(io.ReadAt(r * kLength, back.data(), kLength, code), kLength);
          ASSERT_EQ(back, record) << r;
          ASSERT_EQ(io.ReadAt(0, back.data(), 8, code), 8u);
          ASSERT_EQ(back.substr(0, 8), std::to_string(stamp));
        }
      };
      writeEach('a', 10000000);
      // Then every one overwritten in place (stored through the mapping
      // where there is one), and read from the file by another handle too.
      const int stepsBefore = unmapped.Steps();
      writeEach('A', 20000000);
      if (files == &unmapped) {
        EXPECT_EQ(unmapped.Steps() - stepsBefore, (5000 + 6) / 7);  // one write each
      }
      {
        const std::string onDisk = dir.Read("R.DAT");
        ASSERT_EQ(onDisk.size(), io.Size());
        EXPECT_EQ(onDisk.substr(4998 * kLength, kLength), record);
        EXPECT_EQ(onDisk.substr(7 * kLength, 8), "20000007");
        EXPECT_EQ(onDisk[8 * kLength], '\0');  // between the records written: untouched
      }
      EXPECT_EQ(io.ReadAt(io.Size() - 8, back.data(), 16, code), 8u);
      EXPECT_EQ(code, 0);
      EXPECT_EQ(io.ReadAt(io.Size(), back.data(), 16, code), 0u);
      ASSERT_EQ(io.Truncate(kLength), 0);
      EXPECT_EQ(io.ReadAt(kLength, back.data(), kLength, code), 0u);
      EXPECT_EQ(io.ReadAt(0, back.data(), kLength, code), kLength);
      EXPECT_EQ(io.Close(), 0);
    }
  }
}

// Another program, ignoring the lock, cuts the file short while it is mapped:
// a read past the new end reports that nothing came, as without a mapping,
// instead of ending the program.
TEST(RecordIo, AFileCutShortBehindItsBackGivesAShortRead) {
  test::TempDirectory dir;
  platform::RecordIo io;
  ASSERT_EQ(io.Create("R.DAT"), 0);
  std::string record(512, 'x'), back(512, ' ');
  int code = 0;
  for (uint64_t r = 0; r < 20; ++r) ASSERT_EQ(io.WriteAt(r * 512, record.data(), 512, code), 512u);
  ASSERT_EQ(io.ReadAt(0, back.data(), 512, code), 512u);
  fs::resize_file("R.DAT", 512);
  EXPECT_EQ(io.ReadAt(10 * 512, back.data(), 512, code), 0u);
  EXPECT_EQ(io.ReadAt(0, back.data(), 512, code), 512u);
  EXPECT_EQ(back, record);
  EXPECT_EQ(io.Close(), 0);
}

// The same for a store through the mapping: the write fails as on a full
// disk (101) instead of ending the program, and the handle goes on with
// write calls, which work on what is left of the file.
TEST(RecordIo, AStoreIntoAFileCutShortBehindItsBackFailsAsAWrite) {
  test::TempDirectory dir;
  platform::RecordIo io;
  io.StoreThroughMapping(true);
  ASSERT_EQ(io.Create("R.DAT"), 0);
  std::string record(512, 'x'), back(512, ' ');
  int code = 0;
  for (uint64_t r = 0; r < 20; ++r) ASSERT_EQ(io.WriteAt(r * 512, record.data(), 512, code), 512u);
  record.assign(512, 'y');
  ASSERT_EQ(io.WriteAt(512, record.data(), 512, code), 512u);  // through the mapping
  fs::resize_file("R.DAT", 1024);
  EXPECT_EQ(io.WriteAt(10 * 512, record.data(), 512, code), 0u);
  EXPECT_EQ(code, 101);
  EXPECT_EQ(fs::file_size("R.DAT"), 1024u);
  record.assign(512, 'z');
  EXPECT_EQ(io.WriteAt(0, record.data(), 512, code), 512u);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dir.Read("R.DAT"), std::string(512, 'z') + std::string(512, 'y'));
  EXPECT_EQ(io.ReadAt(512, back.data(), 512, code), 512u);
  EXPECT_EQ(back, std::string(512, 'y'));
  EXPECT_EQ(io.Close(), 0);
}

}  // namespace
