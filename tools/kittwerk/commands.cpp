/*
 * Carries out the commands of kittwerk: RunCommand picks one from the arguments and returns its
 * exit code. Each command forms the file names, takes the lock, shared for reading and exclusive
 * for writing, and then has the card file analysed before it goes on, except where Import creates
 * a new one. Import first turns its CSV or vCard file into a list of ImportedCard entries, so a
 * file that is unreadable as a whole is refused before the card file is touched. File failures in
 * the database end in a ProgramExit, which the commands catch and turn into an exit code.
 */
#include "commands.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>

#include "address/card_file.h"
#include "card_text.h"
#include "csv.h"
#include "db/database.h"
#include "db/error_texts.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/memory_budget.h"
#include "platform/program_exit.h"
#include "platform/utf8.h"
#include "vcard.h"

namespace kittwerk {

namespace {

using address::CardFile;
using address::CardFileAnalysis;
using address::CardFileNames;
using address::CardRecord;

constexpr std::size_t kMaxShownProblems = 60;

// The problem texts and notes of an analysis arrive in CP437 and are converted here when printed.
// File names go through Named instead.
std::string U(std::string_view cp437) {
  return platform::Cp437ToUtf8(cp437);
}
std::string Quoted(std::string_view cp437) {
  return "»" + U(cp437) + "«";
}

// A file name as the disk has it: for the user's terminal.
std::string Named(std::string_view name) {
  return platform::NameToNative(name);
}

// The card file as the user named it (the bytes given) and its names as the
// program forms them: a character CP437 lacks ("Łódź") is kept, so that the
// files are the ones named, never "?.DAT".
struct Names {
  explicit Names(const std::string& nativeBase)
      : base(nativeBase), files(CardFileNames::ForBase(platform::NameFromNative(nativeBase))) {}
  std::string base;
  CardFileNames files;
};

void PrintProblems(const CardFileAnalysis& a, const Names& n, std::ostream& out) {
  // Counts beyond the limit, over all three files together, so that the last line can tell how
  // many were left out: 61 problems print 60 lines and "und 1 weitere".
  std::size_t shown = 0;
  auto print = [&](const std::string& file, const std::vector<std::string>& problems) {
    for (const auto& p : problems)
      if (shown++ < kMaxShownProblems) out << Named(file) << ": " << U(p) << "\n";
  };
  print(n.files.data, a.dataProblems);
  print(n.files.index, a.indexProblems);
  print(n.files.marks, a.marksProblems);
  if (shown > kMaxShownProblems)
    out << "... und " << shown - kMaxShownProblems << " weitere Fehler\n";
}

int MissingData(const Names& n, std::ostream& out) {
  out << "Datei " << Named(n.files.data) << " nicht gefunden.\n";
  return kExitCannotRun;
}

int NotACardFile(const CardFileAnalysis& a, const Names& n, std::ostream& out) {
  PrintProblems(a, n, out);
  out << Named(n.files.data) << " ist keine lesbare Kartei.\n";
  return kExitCannotRun;
}

// A database for the commands that write: a file failure prints the text of
// the program's report on standard error; the database then runs the hook
// that closes the card file and ends kittwerk (exit 2).
struct ToolDatabase {
  // `budget` stands before `db` because the database is built with it. `err` is kept by reference
  // in the handler and must outlive this object.
  explicit ToolDatabase(std::ostream& err)
      : budget(platform::MemoryBudget::kDefaultLimit), db(budget) {
    db::StartDatabase(db);
    // The code that the ProgramExit of a file failure carries, and so what the commands return
    // after catching it.
    db.failureExitCode = kExitCannotRun;
    db.reportError = [this, &err](const std::string& file, int32_t) {
      std::vector<std::string> lines = db::DbErrorLines(db.dbStatus);
      // A status without lines of its own still gets a heading and advice.
      if (lines.empty()) lines = {db::FailureHeading(db.dbStatus), db::DbErrorAdvice(db.dbStatus)};
      err << U(file) << ":\n";
      for (const auto& l : lines) err << U(l) << "\n";
    };
  }
  platform::MemoryBudget budget;
  db::Database db;
};

// Refuses a name the files would not keep apart, and takes the card file's
// lock (shared for reading, exclusive for writing). -1 to go on, else the
// exit code (a missing data file is left to the command).
int TakeLock(const Names& n, bool exclusive, address::CardFileLock& lock, std::ostream& out) {
  if (n.files.TooLong()) {
    out << "Der Name " << n.base << " ist zu lang: mit Verzeichnis und Endung sind höchstens "
        << db::kMaxFileName << " Zeichen möglich. Nichts geändert.\n";
    return kExitCannotRun;
  }
  // Only a lock held by someone else stops the command. Other results let it go on, and the
  // analysis or the opening then reports what is wrong with the file.
  const int code = lock.Acquire(n.files, exclusive);
  if (code == platform::RecordIo::kLocked) {
    out << "Kartei " << n.base
        << " wird gerade von einem anderen Programm benutzt. Bitte später noch einmal "
           "versuchen; nichts geändert.\n";
    return kExitCannotRun;
  }
  return -1;
}

// The outcome printed at the end of check and rebuild.
int Verdict(const CardFileAnalysis& a, const Names& n, std::ostream& out) {
  PrintProblems(a, n, out);
  // Notes are printed whatever the outcome and do not enter the number of faults.
  for (const auto& note : a.notes) out << "Hinweis: " << U(note) << "\n";
  if (a.Sound()) {
    out << "Kartei " << n.base << " ist in Ordnung: " << a.cards << " Karten, " << a.marked
        << " markiert.\n";
    return kExitSound;
  }
  out << "Kartei " << n.base << " ist beschädigt (" << a.ProblemCount() << " Fehler).\n";
  return kExitDamaged;
}

// --- CSV columns ----------------------------------------------------------

enum Column {
  // The order ties together kColumnNames, CardColumns and the maxima in CardFromColumns. The
  // address columns from kName on and the three remarks must stay in sequence, because they are
  // reached by adding to kName and kRemark1.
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
// The header of an export and the names an import accepts, compared byte for byte.
const char* const kColumnNames[kColumns] = {
    "Markiert", "Zugriffscode", "Name",    "Vorname",    "Firma",      "Zusatz",    "Straße",
    "Ort",      "Telefon",      "Telefax", "Bemerkung1", "Bemerkung2", "Bemerkung3"};

// Lists the fields in the order of Column, to match the header line made from kColumnNames.
std::vector<std::string> CardColumns(const CardRecord& c) {
  std::vector<std::string> f = {c.Marked() ? "*" : "", c.accessCode.Text(), c.name.Text(),
                                c.firstName.Text(),    c.company.Text(),    c.addition.Text(),
                                c.street.Text(),       c.town.Text(),       c.phone.Text(),
                                c.fax.Text(),          c.remarks[0].Text(), c.remarks[1].Text(),
                                c.remarks[2].Text()};
  for (auto& s : f) s = Utf8FromCardText(s);
  return f;
}

// One CSV record as a card; false with the reason.
bool CardFromColumns(const std::vector<std::string>& utf8, CardRecord& card, std::string& why) {
  // Everything is converted and tested in `cp` first, so a refused line leaves `card` unchanged.
  std::array<std::string, kColumns> cp;
  for (int col = 0; col < kColumns; ++col)
    if (!CardTextFromUtf8(utf8[std::size_t(col)], "Spalte " + std::string(kColumnNames[col]),
                          cp[std::size_t(col)], why))
      return false;
  if (cp[kMarked] != "" && cp[kMarked] != "*") {
    why = "Spalte Markiert enthält weder * noch nichts";
    return false;
  }
  // Counted in CP437, one byte per character and without trailing blanks: "Müller" is 6 long here,
  // not 7 as in UTF-8. The test must precede the setters below, which get the texts as fitting
  // their fields.
  const int maxima[kColumns] = {1, 37, 37, 37, 37, 37, 37, 37, 37, 37, 55, 55, 55};
  for (int col = 0; col < kColumns; ++col) {
    if (int(cp[std::size_t(col)].size()) > maxima[col]) {
      why = "Spalte " + std::string(kColumnNames[col]) + " ist länger als " +
            std::to_string(maxima[col]) + " Zeichen";
      return false;
    }
  }
  // A code of blanks alone has been trimmed to nothing by now and is refused as well.
  if (cp[kCode].empty()) {
    why = "der Zugriffscode ist leer";
    return false;
  }
  // Starts from an empty card, so that no mark or text of an earlier card stays behind.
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

int Check(const std::string& base, std::ostream& out) {
  const Names n(base);
  address::CardFileLock lock;
  // Several readers may hold the shared lock at once. TakeLock returns -1 to go on, so each value
  // from 0 up is an exit code.
  if (int exit = TakeLock(n, false, lock, out); exit >= 0) return exit;
  const CardFileAnalysis a = address::AnalyseCardFile(n.files);
  if (a.dataMissing) return MissingData(n, out);
  if (!a.dataReadable) return NotACardFile(a, n, out);
  return Verdict(a, n, out);
}

int Rebuild(const std::string& base, std::ostream& out, std::ostream& err) {
  const Names n(base);
  address::CardFileLock lock;
  // The lock lives until the function returns, so the analysis, the rebuilding and the final check
  // all see the files without another program writing in between.
  if (int exit = TakeLock(n, true, lock, out); exit >= 0) return exit;
  const CardFileAnalysis a = address::AnalyseCardFile(n.files);
  if (a.dataMissing) return MissingData(n, out);
  if (!a.dataReadable) return NotACardFile(a, n, out);
  address::RebuildReport report;
  int exit = kExitSound;
  try {
    ToolDatabase t(err);
    address::RebuildCardFile(n.files, a, t.db, report);
  } catch (const platform::ProgramExit& e) {
    exit = e.Code();
  }
  // Printed after a failure too, so that the user learns which steps, such as backups, were
  // already done.
  for (const auto& step : report.steps) out << U(step) << "\n";
  // The order counts: an abort by the database comes before a failure noted in the report, and the
  // files are analysed anew only if neither occurred.
  if (exit != kExitSound) return exit;
  if (report.failed) return kExitCannotRun;
  const int verdict = Verdict(address::AnalyseCardFile(n.files), n, out);
  // Cards that had to be mended or stayed out: not everything is as it was.
  if (report.cardsRepaired > 0 || report.cardsLeftOut > 0) {
    out << report.cardsRepaired << " Karten repariert, " << report.cardsLeftOut
        << " Karten nicht im Index. Bitte die genannten Karten prüfen.\n";
    // Overrides a good verdict: the files may be sound again while single cards have changed or
    // are absent from the index.
    return kExitDamaged;
  }
  return verdict;
}

int Export(const std::string& base, std::ostream& csv, std::ostream& messages,
           ExportFormat format) {
  // The format decides how a card is written and whether there is a header line, which vCards do
  // not have.
  const bool vcard = format == ExportFormat::kVCard;
  const Names n(base);
  address::CardFileLock lock;
  if (int exit = TakeLock(n, false, lock, messages); exit >= 0) return exit;
  const CardFileAnalysis a = address::AnalyseCardFile(n.files);
  if (a.dataMissing) return MissingData(n, messages);
  if (!a.dataReadable) return NotACardFile(a, n, messages);
  std::vector<std::string> header(std::begin(kColumnNames), std::end(kColumnNames));
  int32_t count = 0;
  // Shared by both ways of exporting, so that the count in the closing message is right for
  // either.
  auto put = [&](const CardRecord& card) {
    csv << (vcard ? VCardOf(card) : CsvLine(CardColumns(card)));
    ++count;
    return bool(csv);
  };
  // The common end of both ways. Buffered output can fail as late as the flush, and a failed
  // stream replaces the given exit code with kExitCannotRun, even when the card file was damaged
  // as well.
  auto written = [&](int exit) {
    csv.flush();
    if (!csv) {
      messages << "Die Ausgabe konnte nicht geschrieben werden (Datenträger voll oder nicht "
                  "beschreibbar). Der Export ist unvollständig.\n";
      return kExitCannotRun;
    }
    messages << count << " Karten ausgegeben.\n";
    return exit;
  };
  if (!a.DataAndIndexSound()) {
    // The cards straight from the data file, so that a damaged card file
    // can still be exported, corrected and imported anew.
    CardFileAnalysis shown = a;
    // The marks file plays no part in an export, so its faults would only distract from those that
    // led here.
    shown.marksProblems.clear();
    PrintProblems(shown, n, messages);
    messages << "Warnung: Kartei " << n.base
             << " ist beschädigt. Die Karten werden in der Reihenfolge der Datei "
             << Named(n.files.data) << " ausgegeben, auch doppelte Zugriffscodes.\n";
    if (!vcard) csv << CsvLine(header);
    // Goes by the kind of each record and not by the index, so cards the index has lost come out
    // too. Record 0 is the header. The loop ends early once the output fails.
    for (std::size_t r = 1; r < a.records.size() && csv; ++r)
      if (a.kind[r] == address::RecordKind::kCard) put(a.records[r]);
    // The export is complete as far as the cards could be read, yet the exit code still tells of
    // the damage.
    return written(kExitDamaged);
  }
  try {
    ToolDatabase t(messages);
    CardFile cards(t.db);
    // Refers to `cards`, which is declared after `t` and before the hook can be called.
    t.db.dbErrorHook = [&] { cards.Close(); };
    // Hands the lock taken above to the card file, so there is no moment between the analysis and
    // the opening when another program could get in.
    if (cards.Open(n.files, db::Access::kReadOnly, false, std::move(lock)) !=
        address::OpenResult::kOpened) {
      messages << "Kartei " << n.base << " kann nicht geöffnet werden.\n";
      return kExitCannotRun;
    }
    // Written after the opening has succeeded, so that a failure leaves no lone header in the
    // output.
    if (!vcard) csv << CsvLine(header);
    CardRecord card;
    while (csv && cards.Next(card)) put(card);
    cards.Close();
  } catch (const platform::ProgramExit& e) {
    return e.Code();
  }
  return written(kExitSound);
}

namespace {

// The cards of a CSV file (the header names the columns); -1, or the exit
// code after a message for a file that cannot be read as a whole.
int ReadCsvCards(const std::string& text, const std::string& file, std::vector<ImportedCard>& cards,
                 std::ostream& out) {
  // The text is decoded just to find out whether it is valid. The parser below works on the UTF-8
  // bytes.
  std::u32string decoded;
  std::size_t bad = 0;
  if (!platform::DecodeUtf8(text, decoded, bad)) {
    // Counts the line breaks before the faulty byte, with the first line as 1.
    const auto line = 1 + std::count(text.begin(), text.begin() + long(bad), '\n');
    out << file << ", Zeile " << line << ": kein gültiger UTF-8-Text.\n";
    return kExitCannotRun;
  }
  std::vector<CsvRecord> records;
  std::string error;
  if (!ParseCsv(text, records, error)) {
    out << file << ", " << error << ".\n";
    return kExitCannotRun;
  }
  if (records.empty()) {
    out << file << ": die Kopfzeile fehlt.\n";
    return kExitCannotRun;
  }
  // The header: known names in any order, each at most once.
  std::array<int, kColumns> where;
  where.fill(-1);
  // `where` turns around the header: for each known column it holds the position in the file, or
  // -1. If Ort comes first and Zugriffscode second, where[kTown] is 0 and where[kCode] is 1.
  for (std::size_t i = 0; i < records[0].fields.size(); ++i) {
    const std::string& name = records[0].fields[i];
    auto it = std::find(std::begin(kColumnNames), std::end(kColumnNames), name);
    if (it == std::end(kColumnNames)) {
      out << file << ": unbekannte Spalte »" << name << "« in der Kopfzeile.\n";
      return kExitCannotRun;
    }
    const auto col = std::size_t(it - std::begin(kColumnNames));
    if (where[col] >= 0) {
      out << file << ": die Spalte »" << name << "« steht zweimal in der Kopfzeile.\n";
      return kExitCannotRun;
    }
    where[col] = int(i);
  }
  // The access code is the key of a card and the one column that may not be left out.
  if (where[kCode] < 0) {
    out << file << ": die Spalte Zugriffscode fehlt.\n";
    return kExitCannotRun;
  }
  for (std::size_t i = 1; i < records.size(); ++i) {
    const CsvRecord& rec = records[i];
    if (rec.fields.size() == 1 && rec.fields[0].empty()) continue;  // an empty line
    // Faulty lines get an entry as well, with the reason in `why`, so that Import reports them in
    // the order of the file.
    ImportedCard& card = cards.emplace_back();
    card.line = rec.line;
    card.where = "Zeile " + std::to_string(rec.line);
    // Without the right number of fields it is not known which value belongs to which column, so
    // the line is not read any further.
    if (rec.fields.size() != records[0].fields.size()) {
      card.why = std::to_string(rec.fields.size()) + " statt " +
                 std::to_string(records[0].fields.size()) + " Felder";
      continue;
    }
    // Columns absent from the file stay empty, which leaves the matching fields of the card empty.
    std::vector<std::string> columns(kColumns);
    for (int col = 0; col < kColumns; ++col)
      if (where[std::size_t(col)] >= 0)
        columns[std::size_t(col)] = rec.fields[std::size_t(where[std::size_t(col)])];
    card.ok = CardFromColumns(columns, card.card, card.why);
  }
  return -1;
}

// Compares what the user would see as the card: address, phone, fax and remarks. The access code
// is left out because InsertDerived may have given it a number, and the mark is not compared
// either.
bool SameContents(const CardRecord& a, const CardRecord& b) {
  auto texts = [](const CardRecord& c) {
    std::vector<std::string> t;
    for (int line = 1; line <= CardRecord::kAddressLines; ++line)
      t.push_back(c.AddressLine(line).Text());
    t.push_back(c.phone.Text());
    t.push_back(c.fax.Text());
    for (const auto& r : c.remarks) t.push_back(r.Text());
    // Trimmed, so that blanks filling up a field make no difference.
    for (auto& s : t) s = Utf8FromCardText(s);
    return t;
  };
  return texts(a) == texts(b);
}

// Stores a card whose access code was made from its name. When the code is
// taken by another card, the next free " (2)", " (3)" ... is used; a card
// with the same contents is there already. The code stored, or nothing.
std::optional<std::string> InsertDerived(CardFile& cards, CardRecord card) {
  // Tries the plain code first. If "Meier" is taken by a different card, "Meier (2)" is tried,
  // then "Meier (3)". Comparing at each step makes a repeated import harmless: a card stored as
  // "Meier (2)" last time is found again under that code and not stored once more.
  const std::string base = card.accessCode.Text();
  for (int n = 1; n < 1000; ++n) {
    if (n > 1) {
      const std::string suffix = " (" + std::to_string(n) + ")";
      // Always cut from the plain code, so the numbers do not pile up. " (2)" takes 4 characters
      // and " (10)" takes 5, and a long name gives way by that much to stay within the key length.
      card.accessCode.Set(base.substr(0, address::kCardKeyLength - suffix.size()) + suffix);
    }
    if (cards.Insert(card)) return card.accessCode.Text();
    CardRecord existing;
    // An equal card ends the search, while a different one leads on to the next number.
    if (cards.Find(card.accessCode.Text(), existing) && SameContents(existing, card))
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

int Import(const std::string& base, const std::string& file, std::ostream& out, std::ostream& err) {
  const Names n(base);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    out << "Datei " << file << " nicht gefunden.\n";
    return kExitCannotRun;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Takes off a UTF-8 byte order mark, which would otherwise stick to the first column name.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<ImportedCard> entries;
  std::map<std::string, int> notTaken;
  // Both formats fill the same list, so the storing below need not know where a card came from.
  // The vCard reader also returns stray lines and the properties that have no field in the card
  // file.
  if (LooksLikeVCard(text)) {
    VCardFile vcards = ReadVCards(text);
    for (const std::string& line : vcards.strayLines)
      out << file << ", " << line << ": steht außerhalb von BEGIN:VCARD … END:VCARD, übergangen.\n";
    entries = std::move(vcards.cards);
    notTaken = std::move(vcards.notTaken);
  } else if (int exit = ReadCsvCards(text, file, entries, out); exit >= 0) {
    return exit;
  }
  text.clear();

  address::CardFileLock lock;
  // Taken once the input has been read, so a long or faulty file does not keep others away from
  // the card file.
  if (int exit = TakeLock(n, true, lock, out); exit >= 0) return exit;
  const bool create = !platform::FileExists(n.files.data);
  if (!create) {
    const CardFileAnalysis a = address::AnalyseCardFile(n.files);
    if (!a.dataReadable) return NotACardFile(a, n, out);
    // A damaged card file is refused before the first insert, since new entries in a faulty index
    // would add to the damage.
    if (!a.Sound()) {
      PrintProblems(a, n, out);
      out << "Kartei " << n.base << " ist beschädigt; bitte zuerst \"kittwerk rebuild " << n.base
          << "\" ausführen. Nichts übernommen.\n";
      return kExitDamaged;
    }
  }

  int32_t taken = 0, skipped = 0;
  int line = 0;  // where the card being taken begins
  try {
    ToolDatabase t(err);
    CardFile cards(t.db);
    t.db.dbErrorHook = [&] { cards.Close(); };
    if (create) out << "Kartei " << n.base << " wird neu angelegt.\n";
    const address::OpenResult opened =
        create ? cards.Create(n.files)
               : cards.Open(n.files, db::Access::kReadWrite, false, std::move(lock));
    if (opened != address::OpenResult::kOpened) {
      out << "Kartei " << n.base
          << (create ? " kann nicht angelegt werden.\n" : " kann nicht geöffnet werden.\n");
      return kExitCannotRun;
    }
    for (const ImportedCard& entry : entries) {
      line = entry.line;
      // Names the place in the input and counts the entry, so that the closing line and the exit
      // code agree with the messages.
      auto skip = [&](const std::string& why) {
        out << entry.where << ": übersprungen, " << why << ".\n";
        ++skipped;
      };
      if (!entry.ok) {
        skip(entry.why);
        continue;
      }
      // A code made from the name may be changed to avoid a clash. A code that the file states
      // itself is kept, and a clash then skips the card.
      if (entry.codeDerived) {
        const std::optional<std::string> code = InsertDerived(cards, entry.card);
        if (!code) {
          skip("eine Karte mit demselben Inhalt gibt es schon");
          continue;
        }
        // Tells the user when a number was added or the code was shortened, because the card is
        // found under the new code.
        if (*code != entry.card.accessCode.Text())
          out << entry.where << ": Zugriffscode " << Quoted(entry.card.accessCode.Text())
              << " ist schon vergeben, die Karte heißt " << Quoted(*code) << ".\n";
      } else if (!cards.Insert(entry.card)) {
        skip("die Karte " + Quoted(entry.card.accessCode.Text()) + " gibt es schon");
        continue;
      }
      ++taken;
    }
    // Closed inside the try block, so that a failure while closing is reported as an aborted
    // import and not as a finished one.
    cards.Close();
  } catch (const platform::ProgramExit& e) {
    // The report has gone to `err`; what was stored before stays stored.
    out << taken << " Karten übernommen, " << skipped << " übersprungen. Abgebrochen bei Zeile "
        << line << ": diese und die folgenden Zeilen wurden nicht übernommen.\n";
    return e.Code();
  }
  // Each kind of detail is named once with the number of cards concerned, instead of once per
  // card.
  for (const auto& [name, count] : notTaken)
    out << "Hinweis: " << name << " hat in der Kartei kein Feld und wurde nicht übernommen ("
        << count << (count == 1 ? " Karte" : " Karten") << ").\n";
  out << taken << " Karten übernommen, " << skipped << " übersprungen.\n";
  // Skipped entries give kExitDamaged though the rest was stored, which lets a script tell a
  // partial import from a full one.
  return skipped == 0 ? kExitSound : kExitDamaged;
}

namespace {

const char* const kUsage =
    "Aufruf: kittwerk check [BASIS]\n"
    "        kittwerk rebuild [BASIS]\n"
    "        kittwerk export [BASIS] > DATEI.csv\n"
    "        kittwerk export --vcard [BASIS] > DATEI.vcf\n"
    "        kittwerk import BASIS DATEI\n"
    "BASIS ist der Name der Kartei ohne Endung im aktuellen Verzeichnis\n"
    "(VU-ZEV, wenn nicht angegeben). import liest CSV wie von export und\n"
    "vCards (2.1, 3.0, 4.0).\n";

}  // namespace

// Export gets `out` for the cards and `err` for its messages, so a redirected output holds nothing
// but data. The other commands write their results to `out`.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help" || args[0] == "hilfe")) {
    out << kUsage;
    return kExitSound;
  }
  // Must come before the general case, which would take "--vcard" for the name of a card file.
  if (args.size() >= 2 && args[0] == "export" && args[1] == "--vcard") {
    std::vector<std::string> rest(args.begin() + 2, args.end());
    if (rest.size() <= 1)
      return Export(rest.empty() ? std::string(address::kDefaultCardFile) : rest[0], out, err,
                    ExportFormat::kVCard);
    err << kUsage;
    return kExitCannotRun;
  }
  const std::string command = args.empty() ? "" : args[0];
  // The default name applies when the argument is absent. An empty argument is not the same and is
  // refused below.
  const std::string base = args.size() >= 2 ? args[1] : std::string(address::kDefaultCardFile);
  if (base.empty()) {
    err << kUsage;
    return kExitCannotRun;
  }
  if ((command == "check" || command == "rebuild" || command == "export") && args.size() <= 2) {
    if (command == "check") return Check(base, out);
    if (command == "rebuild") return Rebuild(base, out, err);
    return Export(base, out, err);
  }
  // Needs exactly three arguments, so the default name cannot apply when something is to be
  // written from a file.
  if (command == "import" && args.size() == 3) return Import(base, args[2], out, err);
  err << kUsage;
  return kExitCannotRun;
}

}  // namespace kittwerk
