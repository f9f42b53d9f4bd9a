#pragma once
// Invariant checkers for the database files. They read a file directly,
// record by record, and list what is wrong in German (CP437) instead of
// stopping the program, so that damaged files can be examined: the tests
// check every file they write with them, and "kittwerk check" reports with
// them.
//
// Record file (see record_file.h):
//   - the header is readable and its record length is the expected one;
//   - the file length is a whole number of records;
//   - freeCount lies in 0..recordCount-1;
//   - the free chain stays inside 1..recordCount-1, visits no record twice,
//     ends with -1 and holds exactly freeCount records.
// Key index (see key_index.h), besides the above:
//   - the root is 0 exactly when no page is in use, else a record inside the
//     file;
//   - every page is reached once, from one parent link, and is not free;
//   - item counts: root 1..24, other pages 12..24;
//   - key lengths 0..K; keys ascend strictly within a page and lie strictly
//     between the separators that lead to the page;
//   - a page is a leaf (all links 0) or an inner page (no link 0); all
//     leaves lie at the same depth, at most 5;
//   - no page in use is unreachable.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct FileCheck {
  bool opened = false;
  int openCode = 0;  // DOS error number when not opened
  int32_t recordLength = 0;
  int32_t recordCount = 0;
  int32_t firstFree = 0;
  int32_t freeCount = 0;
  int32_t rootPage = 0;
  bool chainSound = false;
  std::vector<bool> onFreeChain;  // per record, as far as the chain could be followed
  std::vector<std::string> problems;

  bool Sound() const { return opened && problems.empty(); }
};

struct IndexEntry {
  std::string key;
  int32_t dataRef = 0;
};

struct IndexCheck {
  FileCheck file;
  std::vector<IndexEntry> entries;  // in key order, as far as readable
  int depth = 0;
  int32_t pages = 0;
  std::vector<std::string> problems;  // the file's problems included

  bool Sound() const { return file.opened && problems.empty(); }
};

FileCheck CheckRecordFileIntegrity(std::string_view name, int recordLength);
IndexCheck CheckIndexIntegrity(std::string_view name, int keyLength);

}  // namespace db
