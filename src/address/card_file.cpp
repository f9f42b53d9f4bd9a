/*
 * Keeps a card file made of three files: the card records, an index by access code and an index of
 * the marked cards. CardFile holds a lock on the data file while it is open and keeps the mark in
 * a record, its entry in the marks index and markCount_ in step. Lookups set the position from
 * which Next and Previous go on. For damaged files ProbeCardFile decides whether a rebuild is
 * needed, AnalyseCardFile reads everything and lists what it finds, and RebuildCardFile works from
 * that analysis, which therefore has to describe the files as they still are.
 */
#include "address/card_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <map>
#include <system_error>

#include "db/database.h"
#include "db/page_format.h"
#include "db/record_header.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/record_io.h"

namespace address {

namespace {

std::string N(int64_t v) {
  return std::to_string(v);
}
std::string Quoted(std::string_view code) {
  return "»"_cp + std::string(code) + "«"_cp;
}

}  // namespace

// The base name KUNDEN gives KUNDEN.DAT, KUNDEN.ZPA and KUNDEN.TAG.
CardFileNames CardFileNames::ForBase(std::string_view base) {
  const std::string b(base);
  return {b, b + ".DAT", b + ".ZPA", b + ".TAG"};
}

// Measured with the extensions on; Open and Create ask this before they touch a file.
bool CardFileNames::TooLong() const {
  return data.size() > db::kMaxFileName || index.size() > db::kMaxFileName ||
         marks.size() > db::kMaxFileName;
}

namespace {

// The length bytes of a card record (see card_record.h).
struct FieldInfo {
  // Position of the field's length byte; the text follows it.
  std::size_t offset;
  // The highest value the length byte may have.
  int max;
  const char* name;  // UTF-8
};
// A field takes its length byte and max characters, so each entry gives the offset of the next: 2
// + 1 + 37 = 40. The last one ends at 456 + 1 + 55 = 512, the size of a record.
constexpr FieldInfo kFields[] = {
    {0, 1, "Markierung"},     {2, 37, "Zugriffscode"},  {40, 37, "Name"},
    {78, 37, "Vorname"},      {116, 37, "Firma"},       {154, 37, "Zusatz"},
    {192, 37, "Straße"},      {230, 37, "Ort"},         {268, 37, "Telefon"},
    {306, 37, "Telefax"},     {344, 55, "Bemerkung 1"}, {400, 55, "Bemerkung 2"},
    {456, 55, "Bemerkung 3"},
};
constexpr std::size_t kCodeLength = 2;

}  // namespace

// Decides from the bytes alone whether a record can be a card. A length byte above its field does
// not rule a card out as long as data follows; ClassifyRecord clamps it later.
bool IsPossibleCard(const uint8_t* r) {
  const uint8_t codeLength = r[kCodeLength];
  if (codeLength == 0) return false;
  // A freed record: bytes 0..3 a chain link, zeros after it. Its "access
  // code" is a byte of the link; a card of a one-character code with no
  // other field has a non-zero character in byte 3.
  const bool restZero = std::all_of(r + 4, r + kCardBytes, [](uint8_t b) { return b == 0; });
  // A chain link of -1 is four bytes of 255, so its "code length" of 255 is above the key length
  // and the record counts as free. A card whose code is just "A" has 1 and 65 in bytes 2 and 3 and
  // passes.
  if (restZero && (codeLength > kCardKeyLength || r[0] > 1 || r[3] == 0)) return false;
  return true;
}

// Encodes the card first, so that a card in memory is judged by the same rule as a record on disk.
bool IsCard(const CardRecord& card) {
  return IsPossibleCard(card.Encode().data());
}

// --- CardFile -----------------------------------------------------------------

CardFileLock::CardFileLock() = default;
// Destroying file_ needs the complete RecordIo type, which is known here through record_io.h.
CardFileLock::~CardFileLock() = default;
CardFileLock::CardFileLock(CardFileLock&&) noexcept = default;
CardFileLock& CardFileLock::operator=(CardFileLock&&) noexcept = default;

// Opens a read-only handle of its own on the data file and locks that. An earlier lock is given up
// first, even when the new one then fails. file_ is set only after both steps succeed, so Held
// means locked. Returns 0 or the error code.
int CardFileLock::Acquire(const CardFileNames& names, bool exclusive, bool wait) {
  Release();
  auto file = std::make_unique<platform::RecordIo>();
  if (int code = file->OpenReadOnly(names.data); code != 0) return code;
  if (int code = file->Lock(exclusive, wait); code != 0) return code;
  file_ = std::move(file);
  return 0;
}

// The lock lives as long as the file object, so dropping the object ends it.
void CardFileLock::Release() {
  file_.reset();
}

bool CardFileLock::Held() const {
  return file_ != nullptr;
}

CardFile::CardFile(db::Database& db) : db_(db), table_(db), marks_(db) {}

namespace {
OpenResult TakeLock(CardFileLock& lock, const CardFileNames& names, bool exclusive,
                    db::Database& db) {
  // A lock held elsewhere is an answer of its own and leaves the database status alone; other
  // errors are passed on through dbStatus and dbOk.
  const int code = lock.Acquire(names, exclusive);
  if (code == 0) return OpenResult::kOpened;
  if (code == platform::RecordIo::kLocked) return OpenResult::kLocked;
  db.dbStatus = int16_t(code);
  db.dbOk = false;
  return OpenResult::kCannotOpen;
}
}  // namespace

// Locks first, then opens the table and the marks, and counts the marks last. A failure on the way
// undoes the steps before it, so the caller has nothing to close. Writing takes an exclusive lock,
// reading a shared one.
OpenResult CardFile::Open(const CardFileNames& names, db::Access access, bool createMissingMarks,
                          CardFileLock held) {
  if (names.TooLong()) return OpenResult::kNameTooLong;
  const bool writing = access == db::Access::kReadWrite;
  // A lock the caller already holds is taken over as it is, so that nobody can get in between;
  // whether it is exclusive is not looked at here.
  if (held.Held()) {
    lock_ = std::move(held);
  } else if (OpenResult r = TakeLock(lock_, names, writing, db_); r != OpenResult::kOpened) {
    return r;
  }
  db::OpenTable(table_, names.data, kCardBytes, names.index, kCardKeyLength, access);
  if (!db_.dbOk) {
    lock_.Release();
    return OpenResult::kCannotOpen;
  }
  db::OpenIndex(marks_, names.marks, kCardKeyLength, access);
  // A new marks file starts empty even when cards in the data file carry a "*"; AnalyseCardFile
  // lists such cards as notes.
  if (!db_.dbOk && createMissingMarks && writing)
    db::CreateIndex(marks_, names.marks, kCardKeyLength);
  if (!db_.dbOk) {
    // Closing the table can change the status, so the code of the failed marks file is kept and
    // put back for the caller.
    const int16_t code = db_.dbStatus;
    db::CloseTable(table_);
    lock_.Release();
    db_.dbStatus = code;
    db_.dbOk = false;
    return OpenResult::kCannotOpen;
  }
  // The count is not stored anywhere, so it is taken by walking the whole marks index once.
  markCount_ = 0;
  std::string code;
  int32_t record = 0;
  db::RewindIndex(marks_);
  while (db::NextEntry(marks_, record, code)) ++markCount_;
  // The walk ends with a failed NextEntry, which must not look like a failed opening.
  db_.dbOk = true;
  return OpenResult::kOpened;
}

OpenResult CardFile::Create(const CardFileNames& names) {
  if (names.TooLong()) return OpenResult::kNameTooLong;
  // An existing card file is locked before it is replaced; a new one right
  // after it exists.
  const bool existed = platform::FileExists(names.data);
  if (existed) {
    if (OpenResult r = TakeLock(lock_, names, true, db_); r != OpenResult::kOpened) return r;
  }
  db::CreateTable(table_, names.data, kCardBytes, names.index, kCardKeyLength);
  // Creating can fail halfway, with one of the two files already open; closing the table covers
  // both cases.
  if (!db_.dbOk || !table_.data.IsOpen()) {
    db::CloseTable(table_);
    lock_.Release();
    db_.dbOk = false;
    return OpenResult::kCannotOpen;
  }
  db::CreateIndex(marks_, names.marks, kCardKeyLength);
  markCount_ = 0;
  // Acquire opens the data file, so a new file can be locked only now that it exists.
  if (!existed) {
    if (OpenResult r = TakeLock(lock_, names, true, db_); r != OpenResult::kOpened) {
      Close();
      return r;
    }
  }
  return OpenResult::kOpened;
}

void CardFile::Close() {
  db::CloseTable(table_);
  db::CloseIndex(marks_);
  // Released last, so that nobody else gets the card file while its parts are still being closed.
  lock_.Release();
}

namespace {
CardRecord Decoded(const std::array<uint8_t, CardRecord::kSize>& raw) {
  return CardRecord::Decode(raw.data());
}
}  // namespace

// Looks for the whole access code and leaves the file positioned there for Next and Previous. On
// failure the caller's card stays untouched; the Selection of the printing module relies on this
// when it puts a card back.
bool CardFile::Find(std::string code, CardRecord& card) {
  std::array<uint8_t, CardRecord::kSize> raw;
  if (!db::FindRecord(table_, raw.data(), code, true)) return false;
  card = Decoded(raw);
  return true;
}

// Like Find, but false in the last argument asks for less than the whole code; the browser's quick
// search passes the characters typed so far.
bool CardFile::FindContaining(std::string text, CardRecord& card) {
  std::array<uint8_t, CardRecord::kSize> raw;
  if (!db::FindRecord(table_, raw.data(), text, false)) return false;
  card = Decoded(raw);
  return true;
}

// Steps on from the file's position in order of the access codes; at the end it returns false and
// leaves the card as it was.
bool CardFile::Next(CardRecord& card) {
  std::array<uint8_t, CardRecord::kSize> raw;
  std::string key;
  if (!db::NextRecord(table_, raw.data(), key)) return false;
  card = Decoded(raw);
  return true;
}

bool CardFile::Previous(CardRecord& card) {
  std::array<uint8_t, CardRecord::kSize> raw;
  std::string key;
  if (!db::PreviousRecord(table_, raw.data(), key)) return false;
  card = Decoded(raw);
  return true;
}

void CardFile::Rewind() {
  db::RewindTable(table_);
}

// The record goes in first, because the mark entry needs its number, which the insertion leaves in
// db_.lastDataRef. When the insertion fails, the marks are not touched.
bool CardFile::Insert(const CardRecord& card) {
  const auto bytes = card.Encode();
  std::string code = card.accessCode.Text();
  if (!db::InsertRecord(table_, bytes.data(), code)) return false;
  if (card.Marked()) InsertMark(db_.lastDataRef, card.accessCode.Text());
  // The card is stored at this point, so the outcome of the mark entry is not to be taken for that
  // of the insertion.
  db_.dbOk = true;
  return true;
}

// Finds the record by the card's own access code, so a changed code cannot be saved this way.
// Afterwards the marks index is brought into line: a marked card without an entry gets one, an
// unmarked card with an entry loses it, and in the other two cases nothing happens.
bool CardFile::Update(const CardRecord& card) {
  const auto bytes = card.Encode();
  const std::string code = card.accessCode.Text();
  if (!db::UpdateRecord(table_, bytes.data(), code)) return false;
  const int32_t record = db_.lastDataRef;
  const bool entry = HasMarkEntry(code);
  if (card.Marked() && !entry) InsertMark(record, code);
  if (!card.Marked() && entry) RemoveMark(code);
  // Work on the marks index can move lastDataRef, which LastRecord hands out, so it is set back to
  // the updated card's record.
  db_.lastDataRef = record;
  db_.dbOk = true;
  return true;
}

bool CardFile::Delete(std::string code) {
  CardRecord card;
  // A code without a card ends here, before its mark entry could be removed.
  if (!Find(code, card)) return false;
  // The mark goes before the record, so that no entry is left pointing to a freed record.
  if (HasMarkEntry(code)) RemoveMark(code);
  return db::DeleteRecord(table_, code);
}

// The count rises with each call, so this is meant for a code that has no entry yet.
void CardFile::InsertMark(int32_t record, std::string code) {
  db::InsertEntry(marks_, record, code);
  ++markCount_;
}

// The counterpart of InsertMark: the entry has to exist, since the count falls with each call.
void CardFile::RemoveMark(std::string code) {
  int32_t ref = 0;
  db::RemoveEntry(marks_, ref, code);
  --markCount_;
}

// Changes the stored record, not the caller's card, so unsaved edits in the card are not written
// along; only the mark is copied back. Update adds the index entry. Returns false when the code is
// marked already or has no card.
bool CardFile::Mark(CardRecord& card) {
  CardRecord stored;
  const std::string code = card.accessCode.Text();
  if (HasMarkEntry(code) || !Find(code, stored)) return false;
  stored.mark.Set("*");
  Update(stored);
  card.mark = stored.mark;
  return true;
}

// The mirror of Mark: needs an existing entry, and Update takes it out once the stored mark is a
// blank.
bool CardFile::Unmark(CardRecord& card) {
  CardRecord stored;
  const std::string code = card.accessCode.Text();
  if (!HasMarkEntry(code) || !Find(code, stored)) return false;
  stored.mark.Set(" ");
  Update(stored);
  card.mark = stored.mark;
  return true;
}

// Also moves the position of the marks index, which would disturb a walk with NextMark.
bool CardFile::HasMarkEntry(std::string code) {
  int32_t ref = 0;
  return db::LookupKey(marks_, ref, code);
}

// Removes just the index entry; a "*" in the card's record stays.
bool CardFile::RemoveMarkEntry(std::string code) {
  if (!HasMarkEntry(code)) return false;
  RemoveMark(code);
  return true;
}

// Finds the next marked code whether or not the given one is marked. With B and D marked, B is
// found and the step forward gives D; C is not found and the first code at or above it is D as
// well. After D the result is false and code keeps its value.
bool CardFile::NextMarkAfter(std::string& code) {
  int32_t ref = 0;
  std::string key = code;
  const bool found = db::LookupKey(marks_, ref, key) ? db::NextEntry(marks_, ref, key)
                                                     : db::SeekAtLeast(marks_, ref, key);
  if (found) code = key;
  return found;
}

// With B and D marked, a call with C goes to D and steps back to B, a call with E finds nothing
// above and steps back to D, and a call with B returns false and leaves code alone.
bool CardFile::PreviousMarkBefore(std::string& code) {
  int32_t ref = 0;
  std::string key = code;
  // Not marked: the position goes to the first marked code above it, or,
  // when there is none, is cleared, so that the step back gives the last.
  if (!db::LookupKey(marks_, ref, key)) {
    key = code;
    db::SeekAtLeast(marks_, ref, key);
  }
  if (!db::PreviousEntry(marks_, ref, key)) return false;
  code = key;
  return true;
}

// Gives the entry as it stands in the index; whether its card still exists is for the caller to
// check.
bool CardFile::NextMark(std::string& code, int32_t& record) {
  return db::NextEntry(marks_, record, code);
}

void CardFile::RewindMarks() {
  db::RewindIndex(marks_);
}

int32_t CardFile::LastRecord() const {
  return db_.lastDataRef;
}

int32_t CardFile::CardCount() const {
  return db::UsedRecordCount(table_.data);
}

// --- Probe ----------------------------------------------------------------------

namespace {

// An index file an opening accepts: header, free chain and root as
// OpenIndex checks them.
bool IndexOpens(const db::FileCheck& f) {
  if (!f.Sound() || f.recordLength != db::PageSize(kCardKeyLength)) return false;
  // Record 0 is the header, so a file of 5 records with 1 free has 5 - 1 - 1 = 3 pages in use.
  const int64_t used = int64_t(f.recordCount) - 1 - int64_t(f.freeCount);
  // An index without a root page is accepted only when no page is in use.
  if (f.rootPage == 0) return used == 0;
  return f.rootPage >= 1 && f.rootPage < f.recordCount;
}

}  // namespace

// A quicker check than the full analysis: of the card records it reads just those on the free
// chain and the last one. It stops early when the data file is missing or has the wrong shape, and
// the later fields then keep their initial values.
CardFileProbe ProbeCardFile(const CardFileNames& n) {
  CardFileProbe p;
  p.dataMissing = !platform::FileExists(n.data);
  if (p.dataMissing) return p;
  const db::FileCheck data = db::CheckRecordFileIntegrity(n.data, kCardBytes);
  p.dataReadable = data.opened && data.recordLength == kCardBytes && data.recordCount >= 1;
  if (!p.dataReadable) return p;
  p.needsRebuild = !data.Sound();
  if (!p.needsRebuild) {
    platform::RecordIo io;
    io.OpenReadOnly(n.data);
    std::array<uint8_t, CardRecord::kSize> raw;
    auto read = [&](int32_t r) {
      int code = 0;
      // Cleared before each read, so that nothing of the previous record is left over after a
      // short one.
      raw.fill(0);
      return io.ReadAt(uint64_t(r) * kCardBytes, raw.data(), raw.size(), code) == raw.size();
    };
    // A record on the free chain that looks like a card would be overwritten when the chain is
    // used, so it calls for a rebuild.
    for (int32_t r = 1; r < data.recordCount && !p.needsRebuild; ++r)
      if (data.onFreeChain[std::size_t(r)]) p.needsRebuild = !read(r) || IsPossibleCard(raw.data());
    // The last record has to be either on the chain or a card.
    const int32_t last = data.recordCount - 1;
    if (last >= 1 && !data.onFreeChain[std::size_t(last)])
      p.needsRebuild = p.needsRebuild || !read(last) || !IsPossibleCard(raw.data());
  }
  const db::FileCheck index = db::CheckRecordFileIntegrity(n.index, db::PageSize(kCardKeyLength));
  p.indexMissing = !platform::FileExists(n.index);
  p.needsRebuild = p.needsRebuild || !IndexOpens(index);
  p.marksMissing = !platform::FileExists(n.marks);
  // A missing marks file alone is no reason for a rebuild, since Open can create one.
  if (!p.marksMissing) {
    const db::FileCheck marks = db::CheckRecordFileIntegrity(n.marks, db::PageSize(kCardKeyLength));
    p.needsRebuild = p.needsRebuild || !IndexOpens(marks);
  }
  return p;
}

// --- Analysis -------------------------------------------------------------------

namespace {

std::string CardName(const CardFileAnalysis& a, std::size_t r) {
  return "Karte "_cp + Quoted(a.records[r].accessCode.Text()) + " (Satz " + N(int64_t(r)) + ")";
}

// Every entry of an index against the cards: the record it names is a card
// with that access code (and, for the marks, marked).
void CrossCheck(CardFileAnalysis& a, const db::IndexCheck& index, bool marks,
                std::vector<std::string>& problems) {
  const auto count = int32_t(a.records.size());
  // Counts, for each record, the index entries that name it.
  std::vector<int> hits(a.records.size(), 0);
  for (const auto& e : index.entries) {
    const std::string key = "Schlüssel "_cp + Quoted(e.key);
    // Checked before the number is used as a subscript into kind, records and hits.
    if (e.dataRef < 1 || e.dataRef >= count) {
      problems.push_back(key + " zeigt auf Satz "_cp + N(e.dataRef) +
                         " außerhalb der Datendatei"_cp);
      continue;
    }
    const auto r = std::size_t(e.dataRef);
    if (a.kind[r] == RecordKind::kFree) {
      problems.push_back(key + " zeigt auf den freien Satz "_cp + N(e.dataRef));
    } else if (a.kind[r] == RecordKind::kJunk) {
      problems.push_back(key + " zeigt auf Satz "_cp + N(e.dataRef) +
                         ", der keine Karte enthält"_cp);
    } else if (a.records[r].accessCode.Text() != e.key) {
      problems.push_back(key + " zeigt auf Satz "_cp + N(e.dataRef) + " mit dem Zugriffscode "_cp +
                         Quoted(a.records[r].accessCode.Text()));
    } else if (marks && !a.records[r].Marked()) {
      problems.push_back(key + ": die Karte in Satz "_cp + N(e.dataRef) +
                         " ist nicht mit * markiert"_cp);
    }
    // Compared with exactly 2, so a record named by three entries is reported once.
    if (++hits[r] == 2)
      problems.push_back("Satz "_cp + N(e.dataRef) + " steht mehrfach im Index"_cp);
  }
  if (!index.Sound()) return;  // entries of a damaged tree are incomplete
  for (std::size_t r = 1; r < a.records.size(); ++r) {
    // An entry with a wrong key has counted as a hit too, so its record is not reported a second
    // time as missing.
    if (a.kind[r] != RecordKind::kCard || hits[r] != 0) continue;
    if (marks && !a.records[r].Marked()) continue;
    // A mark without its entry is a state the program leaves when it
    // recreates a missing marks file: a note, mended by rebuild.
    if (marks)
      a.notes.push_back(CardName(a, r) +
                        " ist mit * markiert, fehlt aber in der Markierungsdatei"_cp);
    else
      problems.push_back(CardName(a, r) + " fehlt im Index"_cp);
  }
}

// Reads record r (padded with zeros where the file ends) and decides what it
// holds; a card's length bytes above their fields are clamped and listed.
void ClassifyRecord(CardFileAnalysis& a, const uint8_t* raw, int32_t r) {
  const auto i = std::size_t(r);
  a.records[i] = CardRecord::Decode(raw);
  // The incomplete record at the end of a file can lie beyond the chain's table, hence the range
  // check.
  const bool onChain = i < a.data.onFreeChain.size() && a.data.onFreeChain[i];
  // A sound chain has the last word, whatever the record's bytes look like. With a broken chain
  // the contents alone decide.
  if (a.data.chainSound && onChain) {
    a.kind[i] = RecordKind::kFree;
  } else if (IsPossibleCard(raw)) {
    a.kind[i] = RecordKind::kCard;
    for (const FieldInfo& f : kFields) {
      // A length of 60 in a field of 37 is noted here with both numbers and becomes 37 below.
      if (raw[f.offset] <= f.max) continue;
      a.flaws.push_back({r, platform::Utf8ToCp437(f.name), raw[f.offset], f.max});
    }
    // Clamped in memory: Encode gives the mended record.
    std::array<uint8_t, CardRecord::kSize> fixed;
    std::copy(raw, raw + kCardBytes, fixed.begin());
    for (const FieldInfo& f : kFields)
      fixed[f.offset] = uint8_t(std::min<int>(fixed[f.offset], f.max));
    a.records[i] = CardRecord::Decode(fixed.data());
  } else {
    // Without a sound chain a record that holds no card is free; with one,
    // it is space the chain has lost.
    a.kind[i] = a.data.chainSound ? RecordKind::kJunk : RecordKind::kFree;
  }
}

}  // namespace

// Changes nothing on disk. The data file comes first, because the index checks compare their
// entries with the records and kinds gathered from it; when it is unreadable, the indexes are
// checked just by themselves.
CardFileAnalysis AnalyseCardFile(const CardFileNames& n) {
  CardFileAnalysis a;
  a.data = db::CheckRecordFileIntegrity(n.data, kCardBytes);
  if (!a.data.opened) {
    a.dataMissing = true;
    return a;
  }
  a.dataProblems = a.data.problems;
  a.dataReadable = a.data.recordLength == kCardBytes && a.data.recordCount >= 1;
  if (a.dataReadable) {
    platform::RecordIo io;
    io.OpenReadOnly(n.data);
    a.partialBytes = int32_t(io.Size() % uint64_t(kCardBytes));
    // Three whole records and 100 bytes more give 4 records here, so the remainder is read as
    // record 3 with zeros behind it.
    const int32_t records = a.data.recordCount + (a.partialBytes > 0 ? 1 : 0);
    a.records.resize(std::size_t(records));
    // Subscripts are record numbers. Slot 0 stands for the header and is passed over by the loops,
    // which start at 1.
    a.kind.assign(a.records.size(), RecordKind::kFree);
    std::array<uint8_t, CardRecord::kSize> raw;
    for (int32_t r = 1; r < records; ++r) {
      int code = 0;
      raw.fill(0);
      io.ReadAt(uint64_t(r) * kCardBytes, raw.data(), raw.size(), code);
      ClassifyRecord(a, raw.data(), r);
      const auto i = std::size_t(r);
      if (a.kind[i] == RecordKind::kJunk)
        a.dataProblems.push_back("Satz "_cp + N(r) +
                                 " ist weder eine Karte noch frei (verlorener Platz)"_cp);
      if (a.kind[i] == RecordKind::kCard) {
        ++a.cards;
        a.marked += a.records[i].Marked();
      }
    }
    for (const FieldFlaw& f : a.flaws)
      a.dataProblems.push_back(CardName(a, std::size_t(f.record)) + ": Feld "_cp + f.field +
                               " hat die Länge "_cp + N(f.length) + " (höchstens "_cp + N(f.max) +
                               ")");
    if (a.partialBytes > 0 && a.kind.back() == RecordKind::kCard)
      a.dataProblems.push_back(CardName(a, a.records.size() - 1) + " ist unvollständig ("_cp +
                               N(a.partialBytes) + " von 512 Bytes)"_cp);
    // Remembers the first record of each access code. Later ones count as duplicates, the same
    // choice RebuildCardFile makes when it fills the index in order of record numbers.
    std::map<std::string, int32_t> codes;
    for (int32_t r = 1; r < records; ++r) {
      if (a.kind[std::size_t(r)] != RecordKind::kCard) continue;
      auto [it, fresh] = codes.emplace(a.records[std::size_t(r)].accessCode.Text(), r);
      if (fresh) continue;
      a.duplicates.push_back(r);
      a.dataProblems.push_back("Karte in Satz "_cp + N(r) + " hat denselben Zugriffscode "_cp +
                               Quoted(it->first) + " wie Satz "_cp + N(it->second));
    }
  }

  auto checkIndex = [&](const std::string& name, bool marks, db::IndexCheck& check, bool& missing,
                        std::vector<std::string>& problems) {
    check = db::CheckIndexIntegrity(name, kCardKeyLength);
    missing = !check.file.opened;
    if (missing) {
      problems.push_back("Datei fehlt oder kann nicht geöffnet werden"_cp);
      return;
    }
    problems = check.problems;
    if (a.dataReadable) CrossCheck(a, check, marks, problems);
  };
  checkIndex(n.index, false, a.index, a.indexMissing, a.indexProblems);
  checkIndex(n.marks, true, a.marks, a.marksMissing, a.marksProblems);
  return a;
}

// --- Rebuild --------------------------------------------------------------------

namespace {

std::string Shown(const std::string& native) {
  return platform::NameFromNative(native);
}

// The system's text for an error number, as the user's terminal shows it.
std::string ErrorText(int error) {
  return platform::NameFromNative(std::generic_category().message(error));
}

// Backups are never replaced: an older NAME.BAK is first renamed to the
// first free NAME.BAK.n; the repair removes these again when it succeeds.
class Backups {
 public:
  explicit Backups(RebuildReport& report) : report_(report) {}

  // NAME.BAK made free; false (with the reason in the report) when not.
  bool Prepare(const std::string& native) {
    const std::string bak = native + ".BAK";
    platform::Files& files = platform::SystemFiles();
    platform::FileInfo info;
    // Only the answer that the name does not exist counts as free; after any other error the name
    // is treated as taken.
    if (files.Stat(bak, info, false) == ENOENT) return true;
    // With NAME.BAK and NAME.BAK.1 present, the older backup becomes NAME.BAK.2. Numbers up to 999
    // are tried.
    for (int n = 1; n < 1000; ++n) {
      const std::string numbered = bak + "." + std::to_string(n);
      if (files.Stat(numbered, info, false) != ENOENT) continue;
      if (files.Rename(bak, numbered) != 0) break;
      older_.push_back(numbered);
      return true;
    }
    report_.steps.push_back("Die ältere Sicherung "_cp + Shown(bak) +
                            " kann nicht beiseite gelegt werden; nichts geändert."_cp);
    return false;
  }
  // After a repair that succeeded.
  void DropOlder() {
    for (const auto& name : older_) platform::SystemFiles().Remove(name);
    // Emptied so that the destructor does not name files that are gone.
    older_.clear();
  }
  // After a repair that failed: the older backups stay and are named.
  ~Backups() {
    for (const auto& name : older_)
      report_.steps.push_back("Ältere Sicherung bleibt erhalten: "_cp + Shown(name));
  }

 private:
  // The destructor still writes to the report, so the report has to outlive this object.
  RebuildReport& report_;
  std::vector<std::string> older_;
};

bool MoveToBackup(const std::string& name, Backups& backups, RebuildReport& report) {
  // Nothing to save counts as success, so a missing index does not stop a rebuild.
  if (!platform::FileExists(name)) return true;
  const std::string native = platform::NativePath(name);
  if (!backups.Prepare(native)) return false;
  // Renaming is enough here, because the index is written anew; RepairDataFile needs a copy, since
  // it changes the data file in place.
  if (int e = platform::SystemFiles().Rename(native, native + ".BAK"); e != 0) {
    report.steps.push_back("Sicherung von "_cp + name + " nicht möglich: "_cp + ErrorText(e));
    return false;
  }
  report.steps.push_back("Alte Datei gesichert als "_cp + Shown(native + ".BAK"));
  return true;
}

bool NeedsDataRepair(const CardFileAnalysis& a) {
  const bool junk = a.kind.size() > 1 &&
                    std::find(a.kind.begin() + 1, a.kind.end(), RecordKind::kJunk) != a.kind.end();
  // Looks at the problems of the file's structure, not at a.dataProblems: duplicate access codes
  // alone need no change in the data file, as the rebuild just leaves the later cards out of the
  // index.
  return !a.data.chainSound || junk || a.partialBytes > 0 || !a.flaws.empty() ||
         a.data.rootPage != 0 || a.data.problems.size() > 0;
}

// Links every record that holds no card into a new free chain (lowest
// number first), writes the mended cards (clamped length bytes, the padded
// partial record) and the header. Other cards are not touched; the old
// file is copied to BASE.DAT.BAK first.
bool RepairDataFile(const CardFileAnalysis& a, const CardFileNames& n, Backups& backups,
                    RebuildReport& report) {
  const std::string native = platform::NativePath(n.data);
  // The backup has to be complete before the data file is opened for writing; a failure up to
  // there leaves the old data in place.
  if (!backups.Prepare(native)) return false;
  if (int e = platform::CopyNewFile(platform::SystemFiles(), native, native + ".BAK"); e != 0) {
    report.steps.push_back("Sicherung von "_cp + n.data + " nicht möglich: "_cp + ErrorText(e));
    return false;
  }
  platform::RecordIo io;
  if (int code = io.Open(n.data); code != 0) {
    report.steps.push_back(n.data + " kann nicht geöffnet werden (Fehler "_cp + N(code) + ")");
    return false;
  }
  const auto last = int32_t(a.records.size()) - 1;
  std::vector<bool> mended(a.records.size(), false);
  for (const FieldFlaw& f : a.flaws) mended[std::size_t(f.record)] = true;
  // An incomplete card is written back at full length, with the zeros it was padded with when
  // read.
  if (a.partialBytes > 0 && a.kind.back() == RecordKind::kCard) mended.back() = true;
  std::vector<int32_t> freeRecords;
  for (std::size_t r = 1; r < a.records.size(); ++r)
    if (a.kind[r] != RecordKind::kCard) freeRecords.push_back(int32_t(r));

  std::array<uint8_t, CardRecord::kSize> rec{};
  int code = 0;
  // Writes the whole of rec as record r; anything less than a full record counts as an error and
  // goes into the report.
  auto write = [&](int32_t r) {
    if (io.WriteAt(uint64_t(r) * kCardBytes, rec.data(), rec.size(), code) == rec.size())
      return true;
    report.steps.push_back(n.data + ": Schreibfehler (Fehler "_cp + N(code) + ")");
    return false;
  };
  for (std::size_t r = 1; r < a.records.size(); ++r) {
    if (!mended[r]) continue;
    // Taken from the analysis, where the lengths are clamped already.
    rec = a.records[r].Encode();
    if (!write(int32_t(r))) return false;
    ++report.cardsRepaired;
    if (a.partialBytes > 0 && int32_t(r) == last)
      report.steps.push_back(CardName(a, r) + ": unvollständigen Satz mit Nullen aufgefüllt"_cp);
  }
  for (const FieldFlaw& f : a.flaws)
    report.steps.push_back(CardName(a, std::size_t(f.record)) + ": Feld "_cp + f.field +
                           " von "_cp + N(f.length) + " auf "_cp + N(f.max) +
                           " Zeichen gekürzt"_cp);
  // Free records 3, 5 and 9 are linked as 3 to 5, 5 to 9 and 9 to -1, the end of the chain; the
  // header then names 3 as the first and 3 as their number.
  for (std::size_t i = 0; i < freeRecords.size(); ++i) {
    const int32_t r = freeRecords[i];
    db::EncodeFreeRecord(rec.data(), rec.size(),
                         i + 1 < freeRecords.size() ? freeRecords[i + 1] : -1);
    if (!write(r)) return false;
    // Records that were free before are linked again without a message.
    if (a.kind[std::size_t(r)] == RecordKind::kJunk || (a.partialBytes > 0 && r == last))
      report.steps.push_back("Satz "_cp + N(r) + " enthielt keine Karte und ist jetzt frei"_cp);
  }
  const db::RecordHeader header{freeRecords.empty() ? -1 : freeRecords.front(),
                                int32_t(freeRecords.size()), 0, uint16_t(kCardBytes)};
  header.Encode(rec.data());
  // The header goes in after the records it refers to. The length is then set to whole records,
  // and an error on closing counts as a failed write as well.
  if (!write(0) || io.Truncate(uint64_t(a.records.size()) * kCardBytes) != 0 || io.Close() != 0) {
    report.steps.push_back(n.data + ": Schreibfehler"_cp);
    return false;
  }
  report.steps.push_back(n.data + ": Kette freier Sätze neu geknüpft ("_cp +
                         N(int64_t(freeRecords.size())) + " freie Sätze), Sicherung: "_cp +
                         Shown(native + ".BAK"));
  return true;
}

}  // namespace

// Repairs the data file when needed, moves both old indexes aside and builds new ones from the
// records held in the analysis. A failure before the new indexes are begun sets report.failed;
// numbered older backups then stay and are named in the report.
void RebuildCardFile(const CardFileNames& n, const CardFileAnalysis& a, db::Database& db,
                     RebuildReport& report) {
  Backups backups(report);
  if (NeedsDataRepair(a) && !RepairDataFile(a, n, backups, report)) {
    report.failed = true;
    return;
  }
  if (!MoveToBackup(n.index, backups, report) || !MoveToBackup(n.marks, backups, report)) {
    report.failed = true;
    return;
  }

  db::KeyIndex index(db), marks(db);
  // A file failure closes the new indexes, then whatever the caller's hook
  // closes; the caller's hook is back when this ends, however it ends.
  struct HookScope {
    db::Database& db;
    // Copied when scope is built, before the new hook replaces it. As scope is declared after
    // index and marks, the old hook is back before these two are destroyed.
    std::function<void()> previous = db.dbErrorHook;
    ~HookScope() { db.dbErrorHook = previous; }
  } scope{db};
  db.dbErrorHook = [&] {
    db::CloseIndex(index);
    db::CloseIndex(marks);
    if (scope.previous) scope.previous();
  };
  db::CreateIndex(index, n.index, kCardKeyLength);
  db::CreateIndex(marks, n.marks, kCardKeyLength);
  std::map<std::string, int32_t> taken;
  for (std::size_t r = 1; r < a.records.size(); ++r) {
    if (a.kind[r] != RecordKind::kCard) continue;
    std::string code = a.records[r].accessCode.Text();
    // InsertEntry refuses a code that is there already, so the lowest record number wins. If
    // records 4 and 9 have the same code, 4 is indexed; 9 is reported and counted as left out,
    // gets no mark entry either, and stays in the data file.
    if (!db::InsertEntry(index, int32_t(r), code)) {
      report.steps.push_back(CardName(a, r) +
                             " nicht aufgenommen: den Zugriffscode hat schon Satz "_cp +
                             N(taken[code]));
      ++report.cardsLeftOut;
      continue;
    }
    // Kept for the message about a later card with the same code.
    taken[code] = int32_t(r);
    ++report.indexed;
    if (a.records[r].Marked()) {
      db::InsertEntry(marks, int32_t(r), code);
      ++report.marked;
    }
  }
  db::CloseIndex(index);
  db::CloseIndex(marks);
  // Older backups go only after both new indexes are closed; the .BAK files made by this run stay.
  backups.DropOlder();
  report.steps.push_back("Index neu aufgebaut: "_cp + N(report.indexed) + " Karten, davon "_cp +
                         N(report.marked) + " markiert."_cp);
}

}  // namespace address
