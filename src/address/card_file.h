#pragma once
// The address card file on disk: the cards BASE.DAT (records of 512 bytes,
// see card_record.h), the index of their access codes BASE.ZPA and the
// marks BASE.TAG (an index of the same format holding the access codes of
// the marked cards only). The address module, the form letters and kittwerk
// all work on it through this header.
//
// - CardFile: the three files opened as a unit; find, insert, update and
//   delete a card with its mark, walk the cards in access-code order, walk
//   the marks.
// - AnalyseCardFile: everything the integrity checkers and the cards say
//   about the three files, as data (the problems as German CP437 texts).
// - RebuildCardFile: the repair (new indexes, and a new free chain when the
//   data file's is broken), reporting what it did.
//
// File failures end the program through the database's error report
// (db/database.h); the caller installs the hook that closes a CardFile.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "address/card_record.h"
#include "db/integrity.h"
#include "db/key_index.h"
#include "db/keyed_table.h"

namespace address {

constexpr int kCardKeyLength = 37;
constexpr int kCardBytes = int(CardRecord::kSize);
constexpr std::string_view kDefaultCardFile = "VU-ZEV";

// The three file names of a card file, formed as the program forms them
// (CP437).
struct CardFileNames {
  std::string base;
  std::string data;   // BASE.DAT
  std::string index;  // BASE.ZPA
  std::string marks;  // BASE.TAG

  static CardFileNames ForBase(std::string_view base);
};

// A record holds a card when every length byte fits its field, the access
// code is not empty and holds no control codes. Freed records never pass:
// their first bytes are a chain link.
bool IsCard(const CardRecord& card);

class CardFile {
 public:
  explicit CardFile(db::Database& db);
  CardFile(const CardFile&) = delete;
  CardFile& operator=(const CardFile&) = delete;

  // Opens the three files. False (nothing open, dbStatus the system code)
  // when the cards or their index cannot be opened; a missing marks file is
  // created empty when `createMissingMarks`, else it fails too.
  bool Open(const CardFileNames& names, bool createMissingMarks = true);
  // Creates the three files new and empty (existing ones are replaced).
  bool Create(const CardFileNames& names);
  // Writes what is in memory and closes the files (nothing when closed).
  void Close();
  bool IsOpen() const { return table_.data.IsOpen(); }

  // Exactly the access code `code`; `card` is unchanged when there is none.
  bool Find(std::string code, CardRecord& card);
  // The first card whose code is >= `text`, taken only when that code
  // contains the text (the keyed table's not-exact search).
  bool FindContaining(std::string text, CardRecord& card);
  // The cards in ascending access-code order; Next after the last card (and
  // after Rewind) begins again at the first, Previous at the last.
  bool Next(CardRecord& card);
  bool Previous(CardRecord& card);
  void Rewind();

  // Stores a new card; a marked card ("*") also gets its entry in the marks
  // file. False (nothing changed) when its access code exists.
  bool Insert(const CardRecord& card);
  // Rewrites the card stored under its access code; the marks file follows
  // the card's mark. False when the code is absent.
  bool Update(const CardRecord& card);
  // Deletes the card with its mark entry. False when the code is absent.
  bool Delete(std::string code);

  // Marks or unmarks the card stored under card's code, in the card and in
  // the marks file; `card` receives the new mark. False when nothing
  // changed (already so, or no such card).
  bool Mark(CardRecord& card);
  bool Unmark(CardRecord& card);
  // The entry of `code` in the marks file.
  bool HasMarkEntry(std::string code);
  // The marks in ascending code order: the next code and its record number.
  bool NextMark(std::string& code, int32_t& record);
  void RewindMarks();

  // Live records of the data file.
  int32_t CardCount() const;
  // The record number of the card found or stored last.
  int32_t LastRecord() const;

 private:
  db::Database& db_;
  db::KeyedTable table_;
  db::KeyIndex marks_;
};

// What a record of the data file holds.
enum class RecordKind { kFree, kCard, kJunk };

struct CardFileAnalysis {
  bool dataMissing = false;
  bool dataReadable = false;  // a header for records of 512 bytes
  bool indexMissing = false;
  bool marksMissing = false;
  db::FileCheck data;
  db::IndexCheck index;
  db::IndexCheck marks;
  std::vector<CardRecord> records;  // by record number; [0] unused
  std::vector<RecordKind> kind;
  // German, CP437, per file.
  std::vector<std::string> dataProblems, indexProblems, marksProblems;
  int32_t cards = 0;
  int32_t marked = 0;

  bool DataAndIndexSound() const {
    return !dataMissing && dataReadable && !indexMissing && dataProblems.empty() &&
           indexProblems.empty();
  }
  bool Sound() const { return DataAndIndexSound() && !marksMissing && marksProblems.empty(); }
  std::size_t ProblemCount() const {
    return dataProblems.size() + indexProblems.size() + marksProblems.size();
  }
};

// Reads the three files without changing them.
CardFileAnalysis AnalyseCardFile(const CardFileNames& names);

struct RebuildReport {
  // What was done, line by line (German, CP437).
  std::vector<std::string> steps;
  int32_t indexed = 0;
  int32_t marked = 0;
  // Not everything could be done: the files were left as the steps say.
  bool failed = false;
};

// Renames the old indexes to BASE.ZPA.BAK and BASE.TAG.BAK and builds both
// anew from the cards; when the data file's free chain is broken or records
// that hold no card lie outside it, BASE.DAT is first copied to
// BASE.DAT.BAK and given a new header and free chain (the cards are never
// moved or rewritten). `analysis` is AnalyseCardFile of the files as they
// are. `report` is filled as the work goes on, so that it tells what was
// done also when a file failure ends the program through `db`.
void RebuildCardFile(const CardFileNames& names, const CardFileAnalysis& analysis, db::Database& db,
                     RebuildReport& report);

}  // namespace address
