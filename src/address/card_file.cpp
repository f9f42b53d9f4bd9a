#include "address/card_file.h"

#include <array>
#include <filesystem>
#include <functional>
#include <map>

#include "db/database.h"
#include "db/record_header.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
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

CardFileNames CardFileNames::ForBase(std::string_view base) {
  const std::string b(base);
  return {b, b + ".DAT", b + ".ZPA", b + ".TAG"};
}

bool IsCard(const CardRecord& c) {
  bool ok = c.mark.Valid() && c.accessCode.Valid() && c.name.Valid() && c.firstName.Valid() &&
            c.company.Valid() && c.addition.Valid() && c.street.Valid() && c.town.Valid() &&
            c.phone.Valid() && c.fax.Valid();
  for (const auto& r : c.remarks) ok = ok && r.Valid();
  if (!ok || c.accessCode.length == 0) return false;
  for (char ch : c.accessCode.Text())
    if (static_cast<unsigned char>(ch) < 32) return false;
  return true;
}

// --- CardFile -----------------------------------------------------------------

CardFile::CardFile(db::Database& db) : db_(db), table_(db), marks_(db) {}

bool CardFile::Open(const CardFileNames& names, bool createMissingMarks) {
  db::OpenTable(table_, names.data, kCardBytes, names.index, kCardKeyLength);
  if (!db_.dbOk) return false;
  db::OpenIndex(marks_, names.marks, kCardKeyLength);
  if (!db_.dbOk && createMissingMarks) db::CreateIndex(marks_, names.marks, kCardKeyLength);
  if (!db_.dbOk) {
    const int16_t code = db_.dbStatus;
    db::CloseTable(table_);
    db_.dbStatus = code;
    db_.dbOk = false;
    return false;
  }
  return true;
}

bool CardFile::Create(const CardFileNames& names) {
  db::CreateTable(table_, names.data, kCardBytes, names.index, kCardKeyLength);
  if (!db_.dbOk || !table_.data.IsOpen()) {
    db::CloseTable(table_);
    db_.dbOk = false;
    return false;
  }
  db::CreateIndex(marks_, names.marks, kCardKeyLength);
  return db_.dbOk;
}

void CardFile::Close() {
  db::CloseTable(table_);
  db::CloseIndex(marks_);
}

namespace {
CardRecord Decoded(const std::array<uint8_t, CardRecord::kSize>& raw) {
  return CardRecord::Decode(raw.data());
}
}  // namespace

bool CardFile::Find(std::string code, CardRecord& card) {
  std::array<uint8_t, CardRecord::kSize> raw;
  if (!db::FindRecord(table_, raw.data(), code, true)) return false;
  card = Decoded(raw);
  return true;
}

bool CardFile::FindContaining(std::string text, CardRecord& card) {
  std::array<uint8_t, CardRecord::kSize> raw;
  if (!db::FindRecord(table_, raw.data(), text, false)) return false;
  card = Decoded(raw);
  return true;
}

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

bool CardFile::Insert(const CardRecord& card) {
  const auto bytes = card.Encode();
  std::string code = card.accessCode.Text();
  if (!db::InsertRecord(table_, bytes.data(), code)) return false;
  if (card.Marked()) {
    std::string key = card.accessCode.Text();
    db::InsertEntry(marks_, db_.lastDataRef, key);
  }
  db_.dbOk = true;
  return true;
}

bool CardFile::Update(const CardRecord& card) {
  const auto bytes = card.Encode();
  const std::string code = card.accessCode.Text();
  if (!db::UpdateRecord(table_, bytes.data(), code)) return false;
  const int32_t record = db_.lastDataRef;
  const bool entry = HasMarkEntry(code);
  std::string key = code;
  int32_t ref = 0;
  if (card.Marked() && !entry) db::InsertEntry(marks_, record, key);
  if (!card.Marked() && entry) db::RemoveEntry(marks_, ref, key);
  db_.lastDataRef = record;
  db_.dbOk = true;
  return true;
}

bool CardFile::Delete(std::string code) {
  CardRecord card;
  if (!Find(code, card)) return false;
  if (HasMarkEntry(code)) {
    std::string key = code;
    int32_t ref = 0;
    db::RemoveEntry(marks_, ref, key);
  }
  return db::DeleteRecord(table_, code);
}

bool CardFile::Mark(CardRecord& card) {
  CardRecord stored;
  if (!Find(card.accessCode.Text(), stored) || stored.Marked()) return false;
  stored.mark.Set("*");
  Update(stored);
  card.mark = stored.mark;
  return true;
}

bool CardFile::Unmark(CardRecord& card) {
  CardRecord stored;
  if (!Find(card.accessCode.Text(), stored) || !stored.Marked()) return false;
  stored.mark.Set(" ");
  Update(stored);
  card.mark = stored.mark;
  return true;
}

bool CardFile::HasMarkEntry(std::string code) {
  int32_t ref = 0;
  return db::LookupKey(marks_, ref, code);
}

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

// --- Analysis -------------------------------------------------------------------

namespace {

// Every entry of an index against the cards: the record it names is a card
// with that access code (and, for the marks, marked).
void CrossCheck(CardFileAnalysis& a, const db::IndexCheck& index, bool marks,
                std::vector<std::string>& problems) {
  const auto count = int32_t(a.records.size());
  std::vector<int> hits(a.records.size(), 0);
  for (const auto& e : index.entries) {
    const std::string key = "Schlüssel "_cp + Quoted(e.key);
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
    if (++hits[r] == 2)
      problems.push_back("Satz "_cp + N(e.dataRef) + " steht mehrfach im Index"_cp);
  }
  if (!index.Sound()) return;  // entries of a damaged tree are incomplete
  for (std::size_t r = 1; r < a.records.size(); ++r) {
    if (a.kind[r] != RecordKind::kCard || hits[r] != 0) continue;
    if (marks && !a.records[r].Marked()) continue;
    const std::string card =
        "Karte "_cp + Quoted(a.records[r].accessCode.Text()) + " (Satz " + N(int64_t(r)) + ")";
    problems.push_back(marks ? card + " ist mit * markiert, fehlt aber in der Markierungsdatei"_cp
                             : card + " fehlt im Index"_cp);
  }
}

}  // namespace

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
    io.Open(n.data);
    a.records.resize(std::size_t(a.data.recordCount));
    a.kind.assign(a.records.size(), RecordKind::kJunk);
    std::array<uint8_t, CardRecord::kSize> raw;
    for (int32_t r = 1; r < a.data.recordCount; ++r) {
      int code = 0;
      raw.fill(0);
      io.ReadAt(uint64_t(r) * kCardBytes, raw.data(), raw.size(), code);
      const auto i = std::size_t(r);
      a.records[i] = CardRecord::Decode(raw.data());
      if (a.data.chainSound && a.data.onFreeChain[i])
        a.kind[i] = RecordKind::kFree;
      else if (IsCard(a.records[i]))
        a.kind[i] = RecordKind::kCard;
      else if (!a.data.chainSound)
        a.kind[i] = RecordKind::kFree;  // taken for free: the chain that would say so is broken
      if (a.kind[i] == RecordKind::kJunk)
        a.dataProblems.push_back("Satz "_cp + N(r) +
                                 " ist weder eine Karte noch frei (verlorener Platz)"_cp);
      if (a.kind[i] == RecordKind::kCard) {
        ++a.cards;
        a.marked += a.records[i].Marked();
      }
    }
    std::map<std::string, int32_t> codes;
    for (int32_t r = 1; r < a.data.recordCount; ++r) {
      if (a.kind[std::size_t(r)] != RecordKind::kCard) continue;
      auto [it, fresh] = codes.emplace(a.records[std::size_t(r)].accessCode.Text(), r);
      if (!fresh)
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

bool Backup(const std::string& name, RebuildReport& report) {
  if (!platform::FileExists(name)) return true;
  const std::string native = platform::NativePath(name);
  std::error_code ec;
  std::filesystem::rename(native, native + ".BAK", ec);
  if (ec) {
    report.steps.push_back("Sicherung von "_cp + name + " nicht möglich: "_cp +
                           platform::NameFromNative(ec.message()));
    return false;
  }
  report.steps.push_back("Alte Datei gesichert als "_cp + Shown(native + ".BAK"));
  return true;
}

// Links every record that holds no card into a new free chain (lowest
// number first) and writes the header. Cards are not touched; the old file
// is copied to BASE.DAT.BAK first.
bool RepairDataFile(const CardFileAnalysis& a, const CardFileNames& n, RebuildReport& report) {
  const std::string native = platform::NativePath(n.data);
  std::error_code ec;
  std::filesystem::copy_file(native, native + ".BAK",
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    report.steps.push_back("Sicherung von "_cp + n.data + " nicht möglich: "_cp +
                           platform::NameFromNative(ec.message()));
    return false;
  }
  platform::RecordIo io;
  if (int code = io.Open(n.data); code != 0) {
    report.steps.push_back(n.data + " kann nicht geöffnet werden (Fehler "_cp + N(code) + ")");
    return false;
  }
  std::vector<int32_t> freeRecords;
  for (std::size_t r = 1; r < a.records.size(); ++r)
    if (a.kind[r] != RecordKind::kCard) freeRecords.push_back(int32_t(r));
  std::array<uint8_t, CardRecord::kSize> rec{};
  int code = 0;
  for (std::size_t i = 0; i < freeRecords.size(); ++i) {
    const int32_t next = i + 1 < freeRecords.size() ? freeRecords[i + 1] : -1;
    db::EncodeFreeRecord(rec.data(), rec.size(), next);
    if (io.WriteAt(uint64_t(freeRecords[i]) * kCardBytes, rec.data(), rec.size(), code) !=
        rec.size()) {
      report.steps.push_back(n.data + ": Schreibfehler ("_cp + N(code) + ")");
      return false;
    }
  }
  const db::RecordHeader header{freeRecords.empty() ? -1 : freeRecords.front(),
                                int32_t(freeRecords.size()), 0, uint16_t(kCardBytes)};
  header.Encode(rec.data());
  if (io.WriteAt(0, rec.data(), rec.size(), code) != rec.size() ||
      io.Truncate(uint64_t(a.records.size()) * kCardBytes) != 0 || io.Close() != 0) {
    report.steps.push_back(n.data + ": Schreibfehler"_cp);
    return false;
  }
  report.steps.push_back(n.data + ": Kette freier Sätze neu geknüpft ("_cp +
                         N(int64_t(freeRecords.size())) + " freie Sätze), Sicherung: "_cp +
                         Shown(native + ".BAK"));
  return true;
}

}  // namespace

void RebuildCardFile(const CardFileNames& n, const CardFileAnalysis& a, db::Database& db,
                     RebuildReport& report) {
  bool lost = false;
  for (std::size_t r = 1; r < a.kind.size(); ++r) lost = lost || a.kind[r] == RecordKind::kJunk;
  std::error_code ec;
  const bool wholeRecords =
      a.data.recordCount < 1 || std::filesystem::file_size(platform::NativePath(n.data), ec) ==
                                    uint64_t(a.data.recordCount) * kCardBytes;
  if (!a.data.chainSound || lost || !wholeRecords || a.data.rootPage != 0) {
    if (!RepairDataFile(a, n, report)) {
      report.failed = true;
      return;
    }
  }
  if (!Backup(n.index, report) || !Backup(n.marks, report)) {
    report.failed = true;
    return;
  }

  db::KeyIndex index(db), marks(db);
  // A file failure closes the new indexes, then whatever the caller's hook
  // closes; the caller's hook is back when this ends, however it ends.
  struct HookScope {
    db::Database& db;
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
    if (!db::InsertEntry(index, int32_t(r), code)) {
      report.steps.push_back("Karte "_cp + Quoted(code) + " (Satz " + N(int64_t(r)) +
                             ") nicht aufgenommen: den Zugriffscode hat schon Satz "_cp +
                             N(taken[code]));
      continue;
    }
    taken[code] = int32_t(r);
    ++report.indexed;
    if (a.records[r].Marked()) {
      db::InsertEntry(marks, int32_t(r), code);
      ++report.marked;
    }
  }
  db::CloseIndex(index);
  db::CloseIndex(marks);
  report.steps.push_back("Index neu aufgebaut: "_cp + N(report.indexed) + " Karten, davon "_cp +
                         N(report.marked) + " markiert."_cp);
}

}  // namespace address
