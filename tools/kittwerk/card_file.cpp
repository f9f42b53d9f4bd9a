/*
 * Checks, rebuilds, exports and imports a card file made up of cards (.DAT), an index of access
 * codes (.ZPA) and an index of marked cards (.TAG). Analyse reads all three without writing and
 * sorts the records into cards, free records and junk. The commands decide from its Analysis
 * whether to go on, what to mend and which exit code to return. Rebuild mends the data file first,
 * then builds both indexes from its cards and analyses again. Whatever opens a table or index to
 * work on it goes through ToolDatabase, which turns a file failure into a ProgramExit that the
 * command catches.
 */
#include "card_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "address/card_record.h"
#include "csv.h"
#include "db/database.h"
#include "db/error_report.h"
#include "db/integrity.h"
#include "db/key_index.h"
#include "db/keyed_table.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/memory_budget.h"
#include "platform/program_exit.h"
#include "platform/record_io.h"

namespace kittwerk {

namespace {

using address::CardRecord;

constexpr int kCardBytes = int(CardRecord::kSize);
// Equals the longest access code that CardFromColumns accepts, so an imported code fits the key
// whole.
constexpr int kKeyLength = 37;
constexpr std::size_t kMaxShownProblems = 60;

// Takes CP437 alone. The problem texts kept in an Analysis are UTF-8 already and would be garbled
// by a second pass.
std::string U(std::string_view cp437) {
  return platform::Cp437ToUtf8(cp437);
}
std::string Quoted(std::string_view cp437) {
  return "»" + U(cp437) + "«";
}

// File names as the program forms them (CP437) and as they are shown.
struct Names {
  // The base stays UTF-8 for messages, while the three file names are CP437 and need U() before
  // they are printed. A base KARTEI gives KARTEI.DAT, KARTEI.ZPA and KARTEI.TAG.
  explicit Names(const std::string& utf8Base)
      : base(utf8Base),
        dat(platform::Utf8ToCp437(utf8Base) + ".DAT"),
        zpa(platform::Utf8ToCp437(utf8Base) + ".ZPA"),
        tag(platform::Utf8ToCp437(utf8Base) + ".TAG") {}
  std::string base;
  std::string dat, zpa, tag;
};

// kJunk is a record that is neither on the free chain nor readable as a card. It takes up space
// that nothing refers to until RepairDataFile links it into the chain.
enum class Kind { kFree, kCard, kJunk };

// A record holds a card when every length byte is within its field, the
// access code is not empty and holds no control codes. Freed records never
// pass: their first bytes are a chain link.
bool LooksLikeCard(const CardRecord& c) {
  // The lengths are tested before any text is read, because Text() below relies on the length byte
  // of the access code.
  bool ok = c.mark.Valid() && c.accessCode.Valid() && c.name.Valid() && c.firstName.Valid() &&
            c.company.Valid() && c.addition.Valid() && c.street.Valid() && c.town.Valid() &&
            c.phone.Valid() && c.fax.Valid();
  for (const auto& r : c.remarks) ok = ok && r.Valid();
  if (!ok || c.accessCode.length == 0) return false;
  // The cast matters for letters above 127: "ä" is 0x84 in CP437, which a signed char holds as
  // -124, and that would count as a control code.
  for (char ch : c.accessCode.Text())
    if (static_cast<unsigned char>(ch) < 32) return false;
  return true;
}

// What one pass over the three files found. The problem lists hold finished UTF-8 lines without
// the file name, which PrintProblems puts in front.
struct Analysis {
  bool dataMissing = false;
  bool dataReadable = false;  // a header with cards of 512 bytes
  bool indexMissing = false;
  bool marksMissing = false;
  db::FileCheck data;
  db::IndexCheck index;
  db::IndexCheck marks;
  std::vector<CardRecord> records;  // by record number; [0] unused
  // Runs parallel to `records`. Slot 0 is the header and stays kJunk, which is why loops over the
  // records start at 1.
  std::vector<Kind> kind;
  std::vector<std::string> dataProblems, indexProblems, marksProblems;
  int32_t cards = 0;
  int32_t marked = 0;

  // Leaves the marks out on purpose: Export reads through the data file and the index and takes
  // the mark from the card itself, so a broken .TAG file need not stop it.
  bool DataAndIndexSound() const {
    return !dataMissing && dataReadable && !indexMissing && dataProblems.empty() &&
           indexProblems.empty();
  }
  bool Sound() const { return DataAndIndexSound() && !marksMissing && marksProblems.empty(); }
  std::size_t ProblemCount() const {
    return dataProblems.size() + indexProblems.size() + marksProblems.size();
  }
};

std::vector<std::string> ToUtf8(const std::vector<std::string>& cp437) {
  std::vector<std::string> out;
  for (const auto& p : cp437) out.push_back(U(p));
  return out;
}

// Every entry of an index against the cards: the record it names is a card
// with that access code (and, for the marks, marked).
void CrossCheck(Analysis& a, const db::IndexCheck& index, bool marks,
                std::vector<std::string>& problems) {
  // Counts the header slot too, so valid references run from 1 to count - 1. With 10 records,
  // references 1 to 9 pass and 10 is outside the file.
  const int32_t count = int32_t(a.records.size());
  // Entries per record. An entry counts even if its key is wrong, so that its card is not reported
  // a second time as missing from the index.
  std::vector<int> hits(a.records.size(), 0);
  for (const auto& e : index.entries) {
    const std::string key = "Schlüssel " + Quoted(e.key);
    if (e.dataRef < 1 || e.dataRef >= count) {
      problems.push_back(key + " zeigt auf Satz " + std::to_string(e.dataRef) +
                         " außerhalb der Datendatei");
      continue;
    }
    const auto r = std::size_t(e.dataRef);
    // The kind is tested before the access code, since the text fields of a free or junk record
    // mean nothing.
    if (a.kind[r] == Kind::kFree) {
      problems.push_back(key + " zeigt auf den freien Satz " + std::to_string(e.dataRef));
    } else if (a.kind[r] == Kind::kJunk) {
      problems.push_back(key + " zeigt auf Satz " + std::to_string(e.dataRef) +
                         ", der keine Karte enthält");
    } else if (a.records[r].accessCode.Text() != e.key) {
      problems.push_back(key + " zeigt auf Satz " + std::to_string(e.dataRef) +
                         " mit dem Zugriffscode " + Quoted(a.records[r].accessCode.Text()));
    } else if (marks && !a.records[r].Marked()) {
      problems.push_back(key + ": die Karte in Satz " + std::to_string(e.dataRef) +
                         " ist nicht mit * markiert");
    }
    // Testing for exactly 2 reports a record once, however many entries name it: with three
    // entries for record 7 the message comes at the second, and the third adds none.
    if (++hits[r] == 2)
      problems.push_back("Satz " + std::to_string(e.dataRef) + " steht mehrfach im Index");
  }
  if (!index.Sound()) return;  // entries of a damaged tree are incomplete
  // The other direction: cards that no entry names. For the marks file an unmarked card is meant
  // to be absent, so it is passed over.
  for (std::size_t r = 1; r < a.records.size(); ++r) {
    if (a.kind[r] != Kind::kCard || hits[r] != 0) continue;
    if (marks && !a.records[r].Marked()) continue;
    const std::string card =
        "Karte " + Quoted(a.records[r].accessCode.Text()) + " (Satz " + std::to_string(r) + ")";
    problems.push_back(marks ? card + " ist mit * markiert, fehlt aber in der Markierungsdatei"
                             : card + " fehlt im Index");
  }
}

// Collects its findings and changes no file. Without a data file it stops at once. With an
// unreadable one it still checks the two indexes by themselves, but `records` stays empty.
Analysis Analyse(const Names& n) {
  Analysis a;
  a.data = db::CheckRecordFileIntegrity(n.dat, kCardBytes);
  if (!a.data.opened) {
    a.dataMissing = true;
    return a;
  }
  a.dataProblems = ToUtf8(a.data.problems);
  // The record count includes the header, so a count of 1 is a readable card file without cards.
  a.dataReadable = a.data.recordLength == kCardBytes && a.data.recordCount >= 1;
  if (a.dataReadable) {
    platform::RecordIo io;
    io.Open(n.dat);
    a.records.resize(std::size_t(a.data.recordCount));
    a.kind.assign(a.records.size(), Kind::kJunk);
    std::array<uint8_t, CardRecord::kSize> raw;
    for (int32_t r = 1; r < a.data.recordCount; ++r) {
      int code = 0;
      // The buffer is reused for each record. Clearing it keeps a short read from showing bytes of
      // the record before, and a record of zeros has an empty access code, so it is not taken for
      // a card.
      raw.fill(0);
      // Record r begins at r times the card size, because the header fills one whole record. With
      // 512 bytes, record 3 starts at 1536.
      io.ReadAt(uint64_t(r) * kCardBytes, raw.data(), raw.size(), code);
      const auto i = std::size_t(r);
      a.records[i] = CardRecord::Decode(raw.data());
      // A sound chain has the last word: a record on it is free even if its old bytes still look
      // like a card. If the chain is broken it is not consulted at all, and each record that reads
      // as a card is kept as one.
      if (a.data.chainSound && a.data.onFreeChain[i])
        a.kind[i] = Kind::kFree;
      else if (LooksLikeCard(a.records[i]))
        a.kind[i] = Kind::kCard;
      else if (!a.data.chainSound)
        a.kind[i] = Kind::kFree;  // taken for free: the chain that would say so is broken
      // Reached only with a sound chain, as a broken one has turned the doubtful records into free
      // ones above.
      if (a.kind[i] == Kind::kJunk)
        a.dataProblems.push_back("Satz " + std::to_string(r) +
                                 " ist weder eine Karte noch frei (verlorener Platz)");
      if (a.kind[i] == Kind::kCard) {
        ++a.cards;
        a.marked += a.records[i].Marked();
      }
    }
    // The lowest record number owns an access code. If records 4 and 9 share one, the message is
    // about 9 and names 4. Rebuild goes through the records in the same order and so keeps the
    // same card in the index.
    std::map<std::string, int32_t> codes;
    for (int32_t r = 1; r < a.data.recordCount; ++r) {
      if (a.kind[std::size_t(r)] != Kind::kCard) continue;
      auto [it, fresh] = codes.emplace(a.records[std::size_t(r)].accessCode.Text(), r);
      if (!fresh)
        a.dataProblems.push_back("Karte in Satz " + std::to_string(r) +
                                 " hat denselben Zugriffscode " + Quoted(it->first) + " wie Satz " +
                                 std::to_string(it->second));
    }
  }

  a.index = db::CheckIndexIntegrity(n.zpa, kKeyLength);
  a.indexMissing = !a.index.file.opened;
  if (a.indexMissing) {
    // A missing index also leaves a line in the problem list, so that ProblemCount and the printed
    // report include it.
    a.indexProblems.push_back("Datei fehlt oder kann nicht geöffnet werden");
  } else {
    a.indexProblems = ToUtf8(a.index.problems);
    // Without readable data there are no records to compare with, and each entry would be reported
    // as pointing outside the file.
    if (a.dataReadable) CrossCheck(a, a.index, false, a.indexProblems);
  }
  a.marks = db::CheckIndexIntegrity(n.tag, kKeyLength);
  a.marksMissing = !a.marks.file.opened;
  if (a.marksMissing) {
    a.marksProblems.push_back("Datei fehlt oder kann nicht geöffnet werden");
  } else {
    a.marksProblems = ToUtf8(a.marks.problems);
    if (a.dataReadable) CrossCheck(a, a.marks, true, a.marksProblems);
  }
  return a;
}

void PrintProblems(const Analysis& a, const Names& n, std::ostream& out) {
  // Goes on counting past the limit, across all three files, so that the rest can be given as a
  // number: 63 problems print 60 lines and "und 3 weitere".
  std::size_t shown = 0;
  auto print = [&](const std::string& file, const std::vector<std::string>& problems) {
    for (const auto& p : problems)
      if (shown++ < kMaxShownProblems) out << U(file) << ": " << p << "\n";
  };
  print(n.dat, a.dataProblems);
  print(n.zpa, a.indexProblems);
  print(n.tag, a.marksProblems);
  if (shown > kMaxShownProblems)
    out << "... und " << shown - kMaxShownProblems << " weitere Fehler\n";
}

int MissingData(const Names& n, std::ostream& out) {
  out << "Datei " << U(n.dat) << " nicht gefunden.\n";
  return kExitCannotRun;
}

int NotACardFile(const Analysis& a, const Names& n, std::ostream& out) {
  PrintProblems(a, n, out);
  out << U(n.dat) << " ist keine lesbare Kartei.\n";
  return kExitCannotRun;
}

// A database for the commands that write: a file failure prints the text
// of the program's report, closes what the hook closes, and ends kittwerk.
struct ToolDatabase {
  // `budget` is declared before `db`, whose constructor takes it, so it is built first and
  // destroyed last. The handler below captures `this`, which ties it to this one object.
  ToolDatabase() : budget(platform::MemoryBudget::kDefaultLimit), db(budget) {
    db::StartDatabase(db);
    db.reportError = [this](const std::string& file, int32_t) {
      // A failure while the hook is closing files comes back here. It leaves at once, without a
      // second report and without starting the hook again.
      if (db.inErrorHook) throw platform::ProgramExit(kExitCannotRun);
      const int code = db.dbStatus;
      std::vector<std::string> lines = db::DbErrorLines(code);
      // Not each status has lines of its own. The general heading stands in, so that the report
      // never consists of the file name alone.
      if (lines.empty()) lines.push_back(db::FailureHeading(code));
      std::cerr << U(file) << ":\n";
      for (const auto& l : lines) std::cerr << U(l) << "\n";
      if (db.dbErrorHook) {
        // Set before the hook runs, since closing a file can fail and report in turn.
        db.inErrorHook = true;
        db.dbErrorHook();
      }
      throw platform::ProgramExit(kExitCannotRun);
    };
  }
  platform::MemoryBudget budget;
  db::Database db;
};

// Moves the file aside, which clears the name for the new index. A file that is not there needs no
// backup and counts as success. An older .BAK of the same name is replaced.
bool Backup(const std::string& name, std::ostream& out) {
  if (!platform::FileExists(name)) return true;
  const std::string native = platform::NativePath(name);
  std::error_code ec;
  std::filesystem::rename(native, native + ".BAK", ec);
  if (ec) {
    out << "Sicherung von " << U(name) << " nicht möglich: " << ec.message() << "\n";
    return false;
  }
  out << "Alte Datei gesichert als " << native << ".BAK\n";
  return true;
}

// Links every record that holds no card into a new free chain (lowest
// number first) and writes the header. Cards are not touched; the old file
// is copied to BASE.DAT.BAK first.
bool RepairDataFile(const Analysis& a, const Names& n, std::ostream& out) {
  const std::string native = platform::NativePath(n.dat);
  std::error_code ec;
  // Copied rather than renamed, unlike the indexes, because the cards stay where they are and the
  // original is changed in place.
  std::filesystem::copy_file(native, native + ".BAK",
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    out << "Sicherung von " << U(n.dat) << " nicht möglich: " << ec.message() << "\n";
    return false;
  }
  platform::RecordIo io;
  if (int code = io.Open(n.dat); code != 0) {
    out << U(n.dat) << " kann nicht geöffnet werden (Fehler " << code << ")\n";
    return false;
  }
  // Free and junk records alike, in rising order. Junk space becomes usable again this way.
  std::vector<int32_t> freeRecords;
  for (std::size_t r = 1; r < a.records.size(); ++r)
    if (a.kind[r] != Kind::kCard) freeRecords.push_back(int32_t(r));
  std::array<uint8_t, CardRecord::kSize> rec{};
  // Builds an empty record whose first four bytes are the link, low byte first: 258 becomes 02 01
  // 00 00, and the end mark -1 becomes FF FF FF FF.
  auto put = [&](int32_t next) {
    rec.fill(0);
    for (int i = 0; i < 4; ++i) rec[std::size_t(i)] = uint8_t(uint32_t(next) >> (8 * i));
    return rec;
  };
  int code = 0;
  for (std::size_t i = 0; i < freeRecords.size(); ++i) {
    // For the free records 3, 7 and 9 the links are 3 to 7, 7 to 9 and 9 to -1, and the header
    // then points to 3.
    const int32_t next = i + 1 < freeRecords.size() ? freeRecords[i + 1] : -1;
    auto bytes = put(next);
    if (io.WriteAt(uint64_t(freeRecords[i]) * kCardBytes, bytes.data(), bytes.size(), code) !=
        bytes.size()) {
      out << U(n.dat) << ": Schreibfehler (" << code << ")\n";
      return false;
    }
  }
  // The header is written after the records it leads to. It starts from the same empty record, so
  // bytes not set here become zero.
  auto header = put(freeRecords.empty() ? -1 : freeRecords.front());
  const auto freeCount = uint32_t(freeRecords.size());
  // The number of free records follows the chain start in bytes 4 to 7, also low byte first.
  for (int i = 0; i < 4; ++i) header[std::size_t(4 + i)] = uint8_t(freeCount >> (8 * i));
  // The record length, low byte first: 512 is stored as 0 and 2. Analyse refuses a file whose
  // stored length differs.
  header[12] = uint8_t(kCardBytes & 0xFF);
  header[13] = uint8_t(kCardBytes >> 8);
  // The file is cut to whole records, so a partial record at the end goes: 10 records leave
  // exactly 5120 bytes. A failure to close counts as a write error too.
  if (io.WriteAt(0, header.data(), header.size(), code) != header.size() ||
      io.Truncate(uint64_t(a.records.size()) * kCardBytes) != 0 || io.Close() != 0) {
    out << U(n.dat) << ": Schreibfehler\n";
    return false;
  }
  out << U(n.dat) << ": Kette freier Sätze neu geknüpft (" << freeRecords.size()
      << " freie Sätze), Sicherung: " << native << ".BAK\n";
  return true;
}

// The outcome printed at the end of check and rebuild.
int Verdict(const Analysis& a, const Names& n, std::ostream& out) {
  PrintProblems(a, n, out);
  if (a.Sound()) {
    out << "Kartei " << n.base << " ist in Ordnung: " << a.cards << " Karten, " << a.marked
        << " markiert.\n";
    return kExitSound;
  }
  out << "Kartei " << n.base << " ist beschädigt (" << a.ProblemCount() << " Fehler).\n";
  return kExitDamaged;
}

// Blanks inside or in front stay. A text of nothing but blanks becomes empty, so an access code
// typed as blanks is refused on import.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// --- CSV columns ----------------------------------------------------------

enum Column {
  // The order binds the column names, the list in CardColumns and the table of maxima. The address
  // columns from kName on and the three remarks must also stay together, because CardFromColumns
  // reaches them by adding to kName and kRemark1.
  kMarked,
  kCode,
  kName,
  kFirstName,
  kCompany,
  kAddition,
  kStreet,
  kTown,
  kPhone,
  kFax,
  kRemark1,
  kRemark2,
  kRemark3,
  kColumns
};
// Written as the header on export and compared byte for byte on import, so a different spelling or
// case is an unknown column.
const char* const kColumnNames[kColumns] = {
    "Markiert", "Zugriffscode", "Name",    "Vorname",    "Firma",      "Zusatz",    "Straße",
    "Ort",      "Telefon",      "Telefax", "Bemerkung1", "Bemerkung2", "Bemerkung3"};

// The fields must stand in the order of Column, since the header line is written from kColumnNames
// in that order.
std::vector<std::string> CardColumns(const CardRecord& c) {
  std::vector<std::string> f = {c.Marked() ? "*" : "", c.accessCode.Text(), c.name.Text(),
                                c.firstName.Text(),    c.company.Text(),    c.addition.Text(),
                                c.street.Text(),       c.town.Text(),       c.phone.Text(),
                                c.fax.Text(),          c.remarks[0].Text(), c.remarks[1].Text(),
                                c.remarks[2].Text()};
  for (auto& s : f) s = U(TrimRight(s));
  return f;
}

// At least four hexadecimal digits: "ü" gives U+00FC. The longest result, eight digits with the
// prefix and the closing zero, takes 11 of the 16 bytes.
std::string CodePoint(char32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "U+%04X", unsigned(c));
  return b;
}

// One CSV record as a card; false with the reason.
bool CardFromColumns(const std::vector<std::string>& utf8, CardRecord& card, std::string& why) {
  // All columns are converted and tested before the card is touched, so a refused line leaves
  // `card` as it was.
  std::array<std::string, kColumns> cp;
  for (int col = 0; col < kColumns; ++col) {
    std::u32string chars;
    std::size_t bad = 0;
    DecodeUtf8(utf8[std::size_t(col)], chars, bad);  // the file was checked as a whole
    std::string text;
    for (char32_t ch : chars) {
      auto b = platform::UnicodeToCp437(ch);
      // Control characters are refused here, a line break inside a quoted field among them.
      if (!b || ch < 0x20) {
        std::string shown;
        platform::AppendUtf8(shown, ch);
        // A control character is named by its number alone, as printing it would upset the
        // message: a tab appears as (U+0009).
        why = "Spalte " + std::string(kColumnNames[col]) + ": das Zeichen " +
              (ch < 0x20 ? std::string() : "»" + shown + "« ") + "(" + CodePoint(ch) +
              ") gibt es im Zeichensatz der Kartei (CP437) nicht";
        return false;
      }
      text += char(*b);
    }
    cp[std::size_t(col)] = TrimRight(text);
  }
  if (cp[kMarked] != "" && cp[kMarked] != "*") {
    why = "Spalte Markiert enthält weder * noch nichts";
    return false;
  }
  // In characters of the card file, measured after conversion and without trailing blanks.
  // "Straße" counts as 6, although it takes 7 bytes in UTF-8.
  const int maxima[kColumns] = {1, 37, 37, 37, 37, 37, 37, 37, 37, 37, 55, 55, 55};
  for (int col = 0; col < kColumns; ++col) {
    if (int(cp[std::size_t(col)].size()) > maxima[col]) {
      why = "Spalte " + std::string(kColumnNames[col]) + " ist länger als " +
            std::to_string(maxima[col]) + " Zeichen";
      return false;
    }
  }
  if (cp[kCode].empty()) {
    why = "der Zugriffscode ist leer";
    return false;
  }
  // Removes whatever the caller's record held before, so that an empty mark column leaves the card
  // unmarked.
  address::ClearCard(card);
  if (cp[kMarked] == "*") card.mark.Set("*");
  card.accessCode.Set(cp[kCode]);
  for (int line = 1; line <= CardRecord::kAddressLines; ++line)
    card.AddressLine(line).SetFullWidth(cp[std::size_t(kName + line - 1)]);
  card.phone.SetFullWidth(cp[kPhone]);
  card.fax.SetFullWidth(cp[kFax]);
  for (int i = 0; i < CardRecord::kRemarkLines; ++i)
    card.remarks[std::size_t(i)].SetFullWidth(cp[std::size_t(kRemark1 + i)]);
  return true;
}

}  // namespace

// A missing or unreadable data file ends with kExitCannotRun. Damage that could be examined ends
// with kExitDamaged through Verdict.
int Check(const std::string& base, std::ostream& out) {
  const Names n(base);
  const Analysis a = Analyse(n);
  if (a.dataMissing) return MissingData(n, out);
  if (!a.dataReadable) return NotACardFile(a, n, out);
  return Verdict(a, n, out);
}

int Rebuild(const std::string& base, std::ostream& out) {
  const Names n(base);
  const Analysis a = Analyse(n);
  if (a.dataMissing) return MissingData(n, out);
  if (!a.dataReadable) return NotACardFile(a, n, out);

  bool lost = false;
  // A junk record alone is reason enough to link the free chain anew, even if the chain itself is
  // sound.
  for (std::size_t r = 1; r < a.kind.size(); ++r) lost = lost || a.kind[r] == Kind::kJunk;
  const bool wholeRecords =
      a.data.recordCount < 1 || std::filesystem::file_size(platform::NativePath(n.dat)) ==
                                    uint64_t(a.data.recordCount) * kCardBytes;
  // A sound data file is left untouched, and the rebuild then concerns the indexes alone.
  // RepairDataFile keeps record numbers, so the analysis made before it still fits the cards.
  if (!a.data.chainSound || lost || !wholeRecords || a.data.rootPage != 0) {
    if (!RepairDataFile(a, n, out)) return kExitCannotRun;
  }
  if (!Backup(n.zpa, out) || !Backup(n.tag, out)) return kExitCannotRun;

  int32_t indexed = 0, marked = 0;
  try {
    ToolDatabase t;
    db::KeyIndex index(t.db), marks(t.db);
    // Set once both indexes exist, as it refers to them. They are declared after `t` and so go
    // away before the database does.
    t.db.dbErrorHook = [&] {
      db::CloseIndex(index);
      db::CloseIndex(marks);
    };
    db::CreateIndex(index, n.zpa, kKeyLength);
    db::CreateIndex(marks, n.tag, kKeyLength);
    // Remembers which record holds a code, just for the message about a card that is refused.
    std::map<std::string, int32_t> taken;
    for (std::size_t r = 1; r < a.records.size(); ++r) {
      if (a.kind[r] != Kind::kCard) continue;
      std::string code = a.records[r].accessCode.Text();
      if (!db::InsertEntry(index, int32_t(r), code)) {
        out << "Karte " << Quoted(code) << " (Satz " << r
            << ") nicht aufgenommen: den Zugriffscode hat schon Satz " << taken[code] << "\n";
        continue;
      }
      taken[code] = int32_t(r);
      ++indexed;
      // Reached only by cards that got into the main index, so a marked duplicate does not enter
      // the marks file either.
      if (a.records[r].Marked()) {
        db::InsertEntry(marks, int32_t(r), code);
        ++marked;
      }
    }
    // Closed inside the try block, so that a failure while closing also ends in the exit code
    // below.
    db::CloseIndex(index);
    db::CloseIndex(marks);
  } catch (const platform::ProgramExit& e) {
    return e.Code();
  }
  out << "Index neu aufgebaut: " << indexed << " Karten, davon " << marked << " markiert.\n";
  // Judges the files as they are now. Two cards with the same access code both stay in the data
  // file, so the result is then still kExitDamaged.
  return Verdict(Analyse(n), n, out);
}

int Export(const std::string& base, std::ostream& csv, std::ostream& messages) {
  const Names n(base);
  const Analysis a = Analyse(n);
  if (a.dataMissing) return MissingData(n, messages);
  if (!a.dataReadable) return NotACardFile(a, n, messages);
  if (!a.DataAndIndexSound()) {
    // A copy without the problems of the marks file, which do not hinder the export and would
    // mislead the user here.
    Analysis shown = a;
    shown.marksProblems.clear();
    PrintProblems(shown, n, messages);
    messages << "Kartei " << n.base << " ist beschädigt; bitte zuerst \"kittwerk rebuild " << n.base
             << "\" ausführen.\n";
    return kExitDamaged;
  }
  try {
    ToolDatabase t;
    db::KeyedTable table(t.db);
    t.db.dbErrorHook = [&] { db::CloseTable(table); };
    db::OpenTable(table, n.dat, kCardBytes, n.zpa, kKeyLength);
    if (!t.db.dbOk) {
      messages << "Kartei " << n.base << " kann nicht geöffnet werden.\n";
      return kExitCannotRun;
    }
    // The header is written after the table has opened, so a failed opening leaves the output
    // empty.
    std::vector<std::string> header(std::begin(kColumnNames), std::end(kColumnNames));
    csv << CsvLine(header);
    std::array<uint8_t, CardRecord::kSize> raw;
    std::string key;
    int32_t count = 0;
    while (db::NextRecord(table, raw.data(), key)) {
      csv << CsvLine(CardColumns(CardRecord::Decode(raw.data())));
      ++count;
    }
    db::CloseTable(table);
    messages << count << " Karten ausgegeben.\n";
  } catch (const platform::ProgramExit& e) {
    return e.Code();
  }
  // Output still in the buffer can fail when it is written, so the stream is tested after the
  // flush.
  csv.flush();
  return csv ? kExitSound : kExitCannotRun;
}

int Import(const std::string& base, const std::string& csvFile, std::ostream& out) {
  const Names n(base);
  std::ifstream in(csvFile, std::ios::binary);
  if (!in) {
    out << "Datei " << csvFile << " nicht gefunden.\n";
    return kExitCannotRun;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removes a UTF-8 byte order mark. Left in, it would become part of the first column name, which
  // would then be unknown.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::u32string decoded;
  std::size_t bad = 0;
  if (!DecodeUtf8(text, decoded, bad)) {
    const auto line = 1 + std::count(text.begin(), text.begin() + long(bad), '\n');
    out << csvFile << ", Zeile " << line << ": kein gültiger UTF-8-Text.\n";
    return kExitCannotRun;
  }
  std::vector<CsvRecord> records;
  std::string error;
  if (!ParseCsv(text, records, error)) {
    out << csvFile << ", " << error << ".\n";
    return kExitCannotRun;
  }
  if (records.empty()) {
    out << csvFile << ": die Kopfzeile fehlt.\n";
    return kExitCannotRun;
  }
  // The header: known names in any order, each at most once.
  std::array<int, kColumns> where;
  where.fill(-1);
  // Fills `where` with the position of each column in the file, -1 for one that is absent. A
  // header with Name first and Zugriffscode second gives where[kName] = 0 and where[kCode] = 1.
  for (std::size_t i = 0; i < records[0].fields.size(); ++i) {
    const std::string& name = records[0].fields[i];
    auto it = std::find(std::begin(kColumnNames), std::end(kColumnNames), name);
    if (it == std::end(kColumnNames)) {
      out << csvFile << ": unbekannte Spalte »" << name << "« in der Kopfzeile.\n";
      return kExitCannotRun;
    }
    const auto col = std::size_t(it - std::begin(kColumnNames));
    if (where[col] >= 0) {
      out << csvFile << ": die Spalte »" << name << "« steht zweimal in der Kopfzeile.\n";
      return kExitCannotRun;
    }
    where[col] = int(i);
  }
  // The one column that is required, because a card cannot be stored without a key.
  if (where[kCode] < 0) {
    out << csvFile << ": die Spalte Zugriffscode fehlt.\n";
    return kExitCannotRun;
  }

  const bool create = !platform::FileExists(n.dat);
  if (!create) {
    // An existing card file must be sound in all three parts, marks included, because the import
    // adds to each of them.
    const Analysis a = Analyse(n);
    if (!a.dataReadable) return NotACardFile(a, n, out);
    if (!a.Sound()) {
      PrintProblems(a, n, out);
      out << "Kartei " << n.base << " ist beschädigt; bitte zuerst \"kittwerk rebuild " << n.base
          << "\" ausführen. Nichts übernommen.\n";
      return kExitDamaged;
    }
  }

  int32_t taken = 0, skipped = 0;
  try {
    ToolDatabase t;
    db::KeyedTable table(t.db);
    db::KeyIndex marks(t.db);
    t.db.dbErrorHook = [&] {
      db::CloseTable(table);
      db::CloseIndex(marks);
    };
    if (create) {
      out << "Kartei " << n.base << " wird neu angelegt.\n";
      db::CreateTable(table, n.dat, kCardBytes, n.zpa, kKeyLength);
      if (!t.db.dbOk || !table.data.IsOpen()) {
        out << U(n.dat) << " kann nicht angelegt werden.\n";
        return kExitCannotRun;
      }
      db::CreateIndex(marks, n.tag, kKeyLength);
    } else {
      db::OpenTable(table, n.dat, kCardBytes, n.zpa, kKeyLength);
      // The marks are opened only if the table was, so the one test of dbOk below covers both.
      if (t.db.dbOk) db::OpenIndex(marks, n.tag, kKeyLength);
      if (!t.db.dbOk) {
        out << "Kartei " << n.base << " kann nicht geöffnet werden.\n";
        return kExitCannotRun;
      }
    }
    for (std::size_t i = 1; i < records.size(); ++i) {
      const CsvRecord& rec = records[i];
      if (rec.fields.size() == 1 && rec.fields[0].empty()) continue;  // an empty line
      auto skip = [&](const std::string& why) {
        out << "Zeile " << rec.line << ": übersprungen, " << why << ".\n";
        ++skipped;
      };
      // A line with too few or too many fields is refused whole, as its values could belong to
      // other columns.
      if (rec.fields.size() != records[0].fields.size()) {
        skip(std::to_string(rec.fields.size()) + " statt " +
             std::to_string(records[0].fields.size()) + " Felder");
        continue;
      }
      // A column that the header lacks stays an empty text, which CardFromColumns accepts for all
      // but the access code.
      std::vector<std::string> columns(kColumns);
      for (int col = 0; col < kColumns; ++col)
        if (where[std::size_t(col)] >= 0)
          columns[std::size_t(col)] = rec.fields[std::size_t(where[std::size_t(col)])];
      CardRecord card;
      std::string why;
      if (!CardFromColumns(columns, card, why)) {
        skip(why);
        continue;
      }
      auto bytes = card.Encode();
      std::string key = card.accessCode.Text();
      if (!db::InsertRecord(table, bytes.data(), key)) {
        skip("die Karte " + Quoted(key) + " gibt es schon");
        continue;
      }
      // lastDataRef names the record that the insert above has just filled, so it must be read
      // before the next card is inserted.
      if (card.Marked()) db::InsertEntry(marks, t.db.lastDataRef, key);
      ++taken;
    }
    db::CloseTable(table);
    db::CloseIndex(marks);
  } catch (const platform::ProgramExit& e) {
    return e.Code();
  }
  out << taken << " Karten übernommen, " << skipped << " übersprungen.\n";
  // Skipped lines give kExitDamaged although the other cards were stored, so that a script notices
  // the incomplete import.
  return skipped == 0 ? kExitSound : kExitDamaged;
}

}  // namespace kittwerk
