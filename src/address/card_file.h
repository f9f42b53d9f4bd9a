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
//
// Concurrent use: every opener of a card file holds an advisory lock on its
// data file, shared for readers and exclusive for writers (CardFileLock).
// An opener that meets a conflicting lock is told so (kLocked) and decides
// whether to wait or give up; a lock dies with its process.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "address/card_record.h"
#include "db/integrity.h"
#include "db/key_index.h"
#include "db/keyed_table.h"
#include "platform/record_io.h"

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
  // A name the record files would cut (db::kMaxFileName): the three files
  // would no longer be told apart, so such a card file is refused.
  bool TooLong() const;
};

// A record may hold a card when its access code is readable: a length byte
// of 1..37, any bytes (the program itself writes "§", byte 21). A length
// byte above 37 still counts, clamped, unless the record has the shape of
// a freed one (a chain link in bytes 0..3, zeros after it). Other length
// bytes above their field are clamped where the card is read.
bool IsPossibleCard(const uint8_t* record);
bool IsCard(const CardRecord& card);

enum class OpenResult {
  kOpened,
  kCannotOpen,   // a file missing or not accessible: db.dbStatus says why
  kLocked,       // another program holds a conflicting lock
  kNameTooLong,  // see CardFileNames::TooLong; nothing was touched
};

// The advisory lock on a card file's data file, held while the object
// lives (its own descriptor of the data file).
class CardFileLock {
 public:
  CardFileLock();
  ~CardFileLock();
  CardFileLock(CardFileLock&&) noexcept;
  CardFileLock& operator=(CardFileLock&&) noexcept;

  // 0, platform::RecordIo::kLocked, or the DOS error number of the open.
  int Acquire(const CardFileNames& names, bool exclusive, bool wait = false);
  void Release();
  bool Held() const;

 private:
  std::unique_ptr<platform::RecordIo> file_;
};

class CardFile {
 public:
  explicit CardFile(db::Database& db);
  CardFile(const CardFile&) = delete;
  CardFile& operator=(const CardFile&) = delete;

  // Opens the three files and takes the lock (shared when read-only) or
  // adopts `held`. Nothing stays open unless kOpened. A missing marks file
  // is created empty when `createMissingMarks` (never when read-only).
  OpenResult Open(const CardFileNames& names, db::Access access = db::Access::kReadWrite,
                  bool createMissingMarks = true, CardFileLock held = {});
  // Creates the three files new and empty (existing ones are replaced) and
  // takes the exclusive lock.
  OpenResult Create(const CardFileNames& names);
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

  // A card is marked when its code is in the marks file. Mark gives the
  // card stored under card's code the mark "*" and its entry, Unmark the
  // mark " " and no entry; `card` receives the new mark. False when nothing
  // changed (already so, or no such card).
  bool Mark(CardRecord& card);
  bool Unmark(CardRecord& card);
  // The entry of `code` in the marks file.
  bool HasMarkEntry(std::string code);
  // Removes the entry of `code` from the marks file, whatever its card says
  // (an entry whose card is missing).
  bool RemoveMarkEntry(std::string code);
  // The marks in ascending code order: the next code and its record number.
  bool NextMark(std::string& code, int32_t& record);
  void RewindMarks();
  // The marked code after `code`, or before it; `code` need not be marked.
  // `code` receives the code found; the marks position stands on it.
  bool NextMarkAfter(std::string& code);
  bool PreviousMarkBefore(std::string& code);
  // Entries of the marks file: counted when the files are opened, kept up
  // to date by every change made through this object.
  int32_t MarkCount() const { return markCount_; }

  // Live records of the data file.
  int32_t CardCount() const;
  // The record number of the card found or stored last.
  int32_t LastRecord() const;

 private:
  void InsertMark(int32_t record, std::string code);
  void RemoveMark(std::string code);

  db::Database& db_;
  db::KeyedTable table_;
  db::KeyIndex marks_;
  CardFileLock lock_;
  int32_t markCount_ = 0;
};

// What opening a card file would meet, found from the headers, the free
// chains and the last data record only (no walk through the cards or the
// trees), so that it can be asked at every opening:
// - `dataReadable`: a header for records of 512 bytes;
// - `needsRebuild`: the data file or an existing index is damaged where an
//   opening would end the program (a header, a free chain, a root), a free
//   record holds a card, the last record is neither a card nor free (left
//   reserved by a program that was stopped), or the index is missing.
//   RebuildCardFile mends all of these. A missing marks file is not damage.
struct CardFileProbe {
  bool dataMissing = false;
  bool dataReadable = false;
  bool indexMissing = false;
  bool marksMissing = false;
  bool needsRebuild = false;
};
CardFileProbe ProbeCardFile(const CardFileNames& names);

// What a record of the data file holds.
enum class RecordKind { kFree, kCard, kJunk };

// A field of a card whose length byte lies above its field.
struct FieldFlaw {
  int32_t record = 0;
  std::string field;  // its German name
  int length = 0;     // as stored
  int max = 0;
};

struct CardFileAnalysis {
  bool dataMissing = false;
  bool dataReadable = false;  // a header for records of 512 bytes
  bool indexMissing = false;
  bool marksMissing = false;
  db::FileCheck data;
  db::IndexCheck index;
  db::IndexCheck marks;
  // By record number, [0] unused; a partial last record (the file cut in
  // the middle of it) is read padded with zeros and counted here too.
  std::vector<CardRecord> records;
  std::vector<RecordKind> kind;
  int32_t partialBytes = 0;  // bytes of that partial record, 0: none
  std::vector<FieldFlaw> flaws;
  // Records holding a card whose access code an earlier record has.
  std::vector<int32_t> duplicates;
  // German, CP437, per file.
  std::vector<std::string> dataProblems, indexProblems, marksProblems;
  // What is not damage: states the program itself can leave (a card marked
  // "*" without its entry in the marks file).
  std::vector<std::string> notes;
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

// Reads the three files without changing them (opened read-only; the
// caller holds the lock).
CardFileAnalysis AnalyseCardFile(const CardFileNames& names);

struct RebuildReport {
  // What was done, line by line (German, CP437).
  std::vector<std::string> steps;
  int32_t indexed = 0;
  int32_t marked = 0;
  // Cards that had to be mended (a field clamped, a partial record padded)
  // or could not be indexed (a duplicate access code).
  int32_t cardsRepaired = 0;
  int32_t cardsLeftOut = 0;
  // Not everything could be done: the files were left as the steps say.
  bool failed = false;
};

// The repair; the caller holds the exclusive lock. The old indexes become
// BASE.ZPA.BAK and BASE.TAG.BAK and both are built anew from the cards.
// When the data file needs it (a broken free chain, records that hold no
// card outside it, a partial last record, a length byte above its field),
// BASE.DAT is first copied to BASE.DAT.BAK and given a new header and free
// chain; cards keep their place, only a clamped length byte or the padding
// of a partial card is written. A record goes on the free chain only when it
// is certainly not a card (IsPossibleCard). An existing backup is never
// replaced: it is first renamed to NAME.BAK.1 (.2, ...), which is removed
// again when the repair succeeds. `analysis` is AnalyseCardFile of the
// files as they are. `report` is filled as the work goes on, so that it
// tells what was done also when a file failure ends the program through
// `db`.
void RebuildCardFile(const CardFileNames& names, const CardFileAnalysis& analysis, db::Database& db,
                     RebuildReport& report);

}  // namespace address
