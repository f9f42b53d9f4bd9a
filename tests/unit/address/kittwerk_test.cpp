// The repair program's commands in a scratch directory: their exit codes,
// their output and the files they leave. Most cases run the commands
// in-process; a few run the built binary as the user does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "address/card_file.h"
#include "address/card_record.h"
#include "commands.h"
#include "db/integrity.h"
#include "db/keyed_table.h"
#include "platform/cp437.h"
#include "unit/db/db_test_support.h"

namespace {

using address::CardRecord;
using dbtest::FileBytes;

// KITTWERK_PATH is a macro that the build has to define. RunBinary and the full-device test put
// the value in single quotes for the shell, so a path with blanks in it stays one word.
std::string KittwerkBinary() {
  return KITTWERK_PATH;
}

// Both ways of running a command give this, so the tests can check them alike. An exit of -1 means
// the built binary did not end by itself, for instance because a signal stopped it; no expectation
// here uses -1, so such an end fails the test.
struct Result {
  int exit;
  std::string out, err;
};

// The bytes go into the string undecoded, so UTF-8 output can be compared directly with the UTF-8
// literals in the tests.
std::string ReadText(const std::string& name) {
  auto b = FileBytes(name);
  return std::string(b.begin(), b.end());
}

// Splits at white space and knows no quotes: "check A B" gives three words, an empty string gives
// none. An argument that itself contains a blank cannot be passed this way.
std::vector<std::string> Words(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The tests name their files without a directory, so they depend on the scratch directory being
// the current one. MakeCardFile lays down a known card file there, Run or RunBinary lets a command
// loose on it, and the tests then compare output and file bytes.
class KittwerkTest : public dbtest::ScratchDir {
 protected:
  // In-process; `args` are plain words.
  Result Run(const std::string& args) {
    // Both streams are captured apart because the commands use them differently: export puts the
    // cards on `out` and its count and warnings on `err`, while check, rebuild and import report
    // on `out`.
    std::ostringstream out, err;
    const int exit = kittwerk::RunCommand(Words(args), out, err);
    return {exit, out.str(), err.str()};
  }
  // The built binary.
  Result RunBinary(const std::string& args) {
    // The arguments reach the shell unquoted, so they have to be words the shell leaves alone. The
    // two output files lie in the scratch directory while the command runs.
    const std::string command = "'" + KittwerkBinary() + "' " + args + " > out.txt 2> err.txt";
    // std::system returns a wait status and not the exit code, hence the WIFEXITED and WEXITSTATUS
    // below.
    const int status = std::system(command.c_str());
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText("out.txt"),
             ReadText("err.txt")};
    // Removed again so that a test sees just the files the command itself left.
    std::filesystem::remove("out.txt");
    std::filesystem::remove("err.txt");
    return r;
  }

  // Builds a card the way the form stores one: mark and access code keep the length they were
  // given, the other fields set here are filled to full width with blanks. The texts have to be
  // CP437 bytes already; plain ASCII is the same in both.
  static CardRecord Card(const std::string& code, const std::string& name, bool marked) {
    CardRecord c;
    // Clearing comes first so that the fields not set below have defined contents, which makes the
    // encoded 512 bytes the same on every run.
    address::ClearCard(c);
    if (marked) c.mark.Set("*");
    c.accessCode.Set(code);
    c.name.SetFullWidth(name);
    c.town.SetFullWidth("12345 Ort");
    c.remarks[0].SetFullWidth("Bemerkung");
    return c;
  }

  // A card file as the program leaves it: every fifth card marked, some
  // cards deleted (so the free chain is not empty).
  void MakeCardFile(int n, const std::string& base = "VU-ZEV") {
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void. A failure in here ends the helper and not the calling test.
    dbtest::TestDb t;
    db::KeyedTable table(t.db);
    db::KeyIndex marks(t.db);
    // The tests count on these sizes: data records of 512 bytes, and keys of up to 37 characters
    // in both the card index and the mark index.
    db::CreateTable(table, base + ".DAT", 512, base + ".ZPA", 37);
    db::CreateIndex(marks, base + ".TAG", 37);
    for (int i = 0; i < n; ++i) {
      // The step of 37 scatters the codes so the index does not grow in sorted order. With n =
      // 120, i = 2 gives 74 and so K1074, i = 4 gives 148 % 120 = 28 and so K1028. Codes differ as
      // long as n is not a multiple of 37. Record 0 is the header, so card i lands in record i +
      // 1.
      std::string code = "K" + std::to_string(1000 + (i * 37) % n);
      auto bytes = Card(code, "Name " + code, i % 5 == 0).Encode();
      ASSERT_TRUE(db::InsertRecord(table, bytes.data(), code));
      // The mark entry needs the record number of the card just inserted, and lastDataRef holds it
      // only until the next insert, so the two calls belong together.
      if (i % 5 == 0) {
        ASSERT_TRUE(db::InsertEntry(marks, t.db.lastDataRef, code));
      }
    }
    // Deletes i = 1, 10, 19 and so on. For n = 300 that is 34 cards, which leaves 266; of the 60
    // marked ones the seven with i = 10, 55, 100, 145, 190, 235 and 280 go, which leaves 53. The
    // counts expected in the tests come from this rule: 106 cards for n = 120, 89 for 100, 53 for
    // 60, 35 for 40.
    for (int i = 1; i < n; i += 9) {
      std::string code = "K" + std::to_string(1000 + (i * 37) % n);
      int32_t ref;
      if (i % 5 == 0) {
        ASSERT_TRUE(db::RemoveEntry(marks, ref, code));  // unmarked before deleting
      }
      ASSERT_TRUE(db::DeleteRecord(table, code));
    }
    // Closing both files completes them on disk; the tests read their bytes right afterwards.
    db::CloseTable(table);
    db::CloseIndex(marks);
  }

  // Copies bytes size * r up to size * (r + 1). Record 0 is the file's header, cards begin at 1.
  // The file has to hold at least r + 1 whole records, since nothing is checked here.
  std::vector<uint8_t> Record(const std::vector<uint8_t>& file, int32_t r, std::size_t size = 512) {
    return std::vector<uint8_t>(file.begin() + long(size * std::size_t(r)),
                                file.begin() + long(size * std::size_t(r + 1)));
  }
};

// These cases go through the built binary because the argument handling and the process exit code
// are what counts. Wrong usage and missing files both give 2, and asking for help gives 0.
TEST_F(KittwerkTest, UsageAndMissingFiles) {
  struct Case {
    std::string args;
    int exit;
    std::string where;  // text expected on stdout or stderr
  } cases[] = {
      {"", 2, "Aufruf: kittwerk check [BASIS]"},
      {"repair", 2, "Aufruf:"},
      {"check A B", 2, "Aufruf:"},
      {"import VU-ZEV", 2, "Aufruf:"},
      {"check", 2, "Datei VU-ZEV.DAT nicht gefunden."},
      {"rebuild KARTEI", 2, "Datei KARTEI.DAT nicht gefunden."},
      {"export", 2, "Datei VU-ZEV.DAT nicht gefunden."},
      {"import VU-ZEV fehlt.csv", 2, "Datei fehlt.csv nicht gefunden."},
      {"check Łódź", 2, "Datei Łódź.DAT nicht gefunden."},
      {"--help", 0, "kittwerk import BASIS DATEI\n"},
  };
  // The text is looked for in both streams joined together, so a case does not say which of them
  // carries the message.
  for (const auto& c : cases) {
    Result r = RunBinary(c.args);
    EXPECT_EQ(r.exit, c.exit) << c.args;
    EXPECT_NE((r.out + r.err).find(c.where), std::string::npos) << c.args << "\n" << r.out << r.err;
  }
}

// Rebuilding a sound card file must renew the indexes only. The data file stays byte for byte the
// same and gets no .BAK, while both index files are replaced and their old contents kept as .BAK.
TEST_F(KittwerkTest, SoundFileChecksAndRebuildKeepsTheDataFile) {
  MakeCardFile(300);
  Result r = Run("check");
  EXPECT_EQ(r.exit, 0) << r.out;
  EXPECT_EQ(r.out, "Kartei VU-ZEV ist in Ordnung: 266 Karten, 53 markiert.\n");

  const auto data = FileBytes("VU-ZEV.DAT");
  const auto index = FileBytes("VU-ZEV.ZPA");
  // Exported before the rebuild, as the yardstick for the new index: the same cards have to come
  // out in the same order.
  const std::string exported = Run("export").out;
  r = Run("rebuild");
  EXPECT_EQ(r.exit, 0) << r.out;
  EXPECT_NE(r.out.find("Index neu aufgebaut: 266 Karten, davon 53 markiert."), std::string::npos)
      << r.out;
  EXPECT_EQ(FileBytes("VU-ZEV.DAT"), data);  // not rewritten
  EXPECT_FALSE(std::filesystem::exists("VU-ZEV.DAT.BAK"));
  EXPECT_EQ(FileBytes("VU-ZEV.ZPA.BAK"), index);
  EXPECT_TRUE(std::filesystem::exists("VU-ZEV.TAG.BAK"));
  EXPECT_EQ(Run("export").out, exported);
}

// Each case damages one thing in a sound file of 120 cards. Check has to exit 1 and name that
// damage, and rebuild has to bring the files back to a state that check accepts.
TEST_F(KittwerkTest, CheckNamesWhatIsWrong) {
  MakeCardFile(120);
  const auto data = FileBytes("VU-ZEV.DAT"), index = FileBytes("VU-ZEV.ZPA"),
             tag = FileBytes("VU-ZEV.TAG");
  // The database object lives only for the call, so the damaged files are closed and nothing of
  // them stays cached when the command reads them.
  auto withDb = [](const std::function<void(db::Database&)>& f) {
    dbtest::TestDb t;
    f(t.db);
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string message;
  } cases[] = {
      {"index missing", [] { std::filesystem::remove("VU-ZEV.ZPA"); },
       "VU-ZEV.ZPA: Datei fehlt oder kann nicht geöffnet werden"},
      {"marks missing", [] { std::filesystem::remove("VU-ZEV.TAG"); },
       "VU-ZEV.TAG: Datei fehlt oder kann nicht geöffnet werden"},
      {"card without key",
       [&] {
         // Takes the key out of the index and leaves the card in the data file. K1002 is i = 26,
         // which is neither deleted nor marked.
         withDb([](db::Database& db) {
           db::KeyIndex x(db);
           db::OpenIndex(x, "VU-ZEV.ZPA", 37);
           int32_t ref;
           std::string k = "K1002";
           db::RemoveEntry(x, ref, k);
           db::CloseIndex(x);
         });
       },
       "VU-ZEV.ZPA: Karte »K1002« (Satz "},
      {"key at another card",
       [&] {
         // K1003 was inserted with i = 39 and so sits in record 40. Its key is put back pointing
         // at record 1, which holds K1000, so key and access code disagree.
         withDb([](db::Database& db) {
           db::KeyIndex x(db);
           db::OpenIndex(x, "VU-ZEV.ZPA", 37);
           int32_t ref;
           std::string k = "K1003";
           db::RemoveEntry(x, ref, k);
           // Set again so that the insert does not depend on what RemoveEntry left in the string
           // it was handed.
           k = "K1003";
           db::InsertEntry(x, 1, k);
           db::CloseIndex(x);
         });
       },
       "VU-ZEV.ZPA: Schlüssel »K1003« zeigt auf Satz 1 mit dem Zugriffscode »K1000«"},
      {"mark of an unmarked card",
       [&] {
         withDb([](db::Database& db) {
           db::KeyIndex x(db);
           db::OpenIndex(x, "VU-ZEV.TAG", 37);
           // i = 2 gives this code and record 3, and 2 is not a multiple of 5, so the key and its
           // record agree and only the card's mark is lacking.
           std::string k = "K1074";  // card 3, not marked
           db::InsertEntry(x, 3, k);
           db::CloseIndex(x);
         });
       },
       "VU-ZEV.TAG: Schlüssel »K1074«: die Karte in Satz 3 ist nicht mit * markiert"},
      {"data free chain loop",
       [&] {
         auto d = data;
         // Bytes 0 to 3 of the header name the first free record, and a free record begins with
         // the number of the next one. Writing the record's own number there makes a chain that
         // never ends, which check has to notice instead of following it forever.
         const int32_t first = dbtest::GetI32(d, 0);
         dbtest::PutI32(d, std::size_t(first) * 512, first);
         dbtest::WriteBytes("VU-ZEV.DAT", d);
       },
       "VU-ZEV.DAT: Kette freier Sätze läuft im Kreis"},
      {"index page count",
       [&] {
         auto x = index;
         // Index pages are 1109 bytes long and start with their entry count. The header has a page
         // number at offset 8; that page now claims 40 entries where at most 24 are allowed.
         x[std::size_t(dbtest::GetI32(x, 8)) * 1109] = 40;
         dbtest::WriteBytes("VU-ZEV.ZPA", x);
       },
       "hat 40 Einträge (erlaubt 1 bis 24)"},
  };
  // All three files are written back before each case, so one case's damage or rebuild cannot
  // reach the next.
  for (auto& c : cases) {
    dbtest::WriteBytes("VU-ZEV.DAT", data);
    dbtest::WriteBytes("VU-ZEV.ZPA", index);
    dbtest::WriteBytes("VU-ZEV.TAG", tag);
    c.damage();
    Result r = Run("check");
    EXPECT_EQ(r.exit, 1) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("Kartei VU-ZEV ist beschädigt"), std::string::npos) << c.what;
    // Export of a damaged card index takes the cards from the data file,
    // with a warning; damaged marks do not matter to it.
    Result e = Run("export");
    // The names of the two mark cases contain "mark" and are left out here. In the other cases
    // export still has to deliver all 106 cards, that is 120 less the 14 deleted.
    if (std::string(c.what).find("mark") == std::string::npos) {
      EXPECT_EQ(e.exit, 1) << c.what;
      EXPECT_NE(e.err.find("Warnung: Kartei VU-ZEV ist beschädigt"), std::string::npos) << c.what;
      EXPECT_NE(e.err.find("106 Karten ausgegeben."), std::string::npos) << c.what << e.err;
    }
    // Rebuild repairs every case.
    r = Run("rebuild");
    EXPECT_EQ(r.exit, 0) << c.what << "\n" << r.out;
    EXPECT_EQ(Run("check").exit, 0) << c.what;
  }
}

// A program stop without closing: the data file's header still names the
// free chain of the last close. Its first record has since become a card
// again, and a card deleted since is not on the chain.
TEST_F(KittwerkTest, RebuildRepairsAStaleDataHeader) {
  // Only record 0 is kept, as it stood after the last proper close. It is put over the newer data
  // file further down.
  MakeCardFile(100);
  const auto staleHeader = Record(FileBytes("VU-ZEV.DAT"), 0);
  {
    dbtest::TestDb t;
    db::KeyedTable table(t.db);
    db::OpenTable(table, "VU-ZEV.DAT", 512, "VU-ZEV.ZPA", 37);
    auto bytes = Card("NEU", "Neu", false).Encode();
    std::string k = "NEU";
    ASSERT_TRUE(db::InsertRecord(table, bytes.data(), k));  // takes the chain's first record
    // K1050 is i = 50, a marked card. Only the table is open here, so its entry in the mark index
    // stays behind and rebuild has to deal with that too.
    ASSERT_TRUE(db::DeleteRecord(table, "K1050"));
    db::CloseTable(table);
  }
  auto data = FileBytes("VU-ZEV.DAT");
  // From here on the header and the records contradict each other: the header's first free record
  // holds NEU, and the record of K1050 is free without being reachable from the header.
  std::copy(staleHeader.begin(), staleHeader.end(), data.begin());
  dbtest::WriteBytes("VU-ZEV.DAT", data);
  EXPECT_EQ(Run("check").exit, 1);
  Result r = Run("rebuild");
  EXPECT_EQ(r.exit, 0) << r.out;
  EXPECT_NE(r.out.find("VU-ZEV.DAT: Kette freier Sätze neu geknüpft"), std::string::npos) << r.out;
  // The backup has to be the damaged file as rebuild found it, so that nothing is lost should the
  // repair turn out badly.
  EXPECT_EQ(FileBytes("VU-ZEV.DAT.BAK"), data);
  // The cards themselves are where they were, byte for byte.
  const auto repaired = FileBytes("VU-ZEV.DAT");
  ASSERT_EQ(repaired.size(), data.size());
  // Asks the database layer itself for the rebuilt index and compares each card through its record
  // number. Comparing the whole files would fail, because rebuild links the free records anew.
  auto check = db::CheckIndexIntegrity("VU-ZEV.ZPA", 37);
  ASSERT_TRUE(check.Sound());
  EXPECT_EQ(check.entries.size(), 89u);  // 100 - 11 deleted + NEU - K1050
  for (const auto& e : check.entries)
    EXPECT_EQ(Record(repaired, e.dataRef), Record(data, e.dataRef)) << e.key;
  EXPECT_NE(Run("export").out.find(",NEU,Neu,"), std::string::npos);
}

TEST_F(KittwerkTest, ExportAndImportRoundTrip) {
  // The columns come in another order than export writes them and some are absent; one line ends
  // in LF alone and one is blank. The literal is cut after \x9F because the following e would
  // otherwise be read as part of the hex escape.
  const std::string csv =
      "Zugriffscode,Name,Bemerkung1,Markiert,Straße,Ort\r\n"
      "M\xC3\xBCller,M\xC3\xBCller,\"Kunde, \"\"gut\"\"\",*,Hauptstra\xC3\x9F"
      "e 1,K\xC3\xB6ln\r\n"
      "Abel,Abel,,,,\n"
      "\r\n"
      "zeta,Zeta,\xE2\x96\x92 Muster,,,\r\n";
  std::ofstream("in.csv", std::ios::binary) << csv;
  Result r = RunBinary("import KARTEI in.csv");
  EXPECT_EQ(r.exit, 0) << r.out;
  EXPECT_EQ(r.out, "Kartei KARTEI wird neu angelegt.\n3 Karten übernommen, 0 übersprungen.\n");
  EXPECT_EQ(Run("check KARTEI").exit, 0);
  r = RunBinary("export KARTEI");
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.out,
            "Markiert,Zugriffscode,Name,Vorname,Firma,Zusatz,Straße,Ort,Telefon,Telefax,Bemerkung1,"
            "Bemerkung2,Bemerkung3\r\n"
            ",Abel,Abel,,,,,,,,,,\r\n"
            "*,Müller,Müller,,,,Hauptstraße 1,Köln,,,\"Kunde, \"\"gut\"\"\",,\r\n"
            ",zeta,Zeta,,,,,,,,▒ Muster,,\r\n");
  EXPECT_EQ(r.err, "3 Karten ausgegeben.\n");
  // The card as the form stores it: code as typed, block lines full width.
  dbtest::TestDb t;
  db::KeyedTable table(t.db);
  db::OpenTable(table, "KARTEI.DAT", 512, "KARTEI.ZPA", 37);
  std::array<uint8_t, 512> raw;
  // Keys are stored in CP437, where ü is the single byte 0x81. The code therefore has length 6,
  // although it takes 7 bytes in UTF-8.
  std::string k = "M\x81ller";
  ASSERT_TRUE(db::FindRecord(table, raw.data(), k, true));
  CardRecord card = CardRecord::Decode(raw.data());
  EXPECT_EQ(card.accessCode.length, 6);
  // In CP437 ß is 0xE1, so "Hauptstraße 1" has 13 characters, and 24 blanks fill the field to 37.
  // First name has no column in the CSV and must still come out 37 long.
  EXPECT_EQ(card.street.Text(),
            "Hauptstra\xE1"
            "e 1" +
                std::string(24, ' '));
  EXPECT_EQ(card.firstName.length, 37);
  EXPECT_TRUE(card.Marked());
  db::CloseTable(table);

  // Importing the export again takes nothing twice.
  std::ofstream("again.csv", std::ios::binary) << Run("export KARTEI").out;
  r = Run("import KARTEI again.csv");
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.out.find("Zeile 2: übersprungen, die Karte »Abel« gibt es schon."), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("0 Karten übernommen, 3 übersprungen."), std::string::npos);
}

// A base name with characters CP437 lacks names the files it says, not
// "?.DAT".
TEST_F(KittwerkTest, ACardFileNameOutsideCp437IsKept) {
  // Ł and ź do not exist in CP437. A name that went through that character set on its way to the
  // file system would come out changed, so the test looks at the real names on disk.
  std::ofstream("in.csv", std::ios::binary) << "Zugriffscode,Name\r\nAbel,Abel\r\n";
  Result r = Run("import Łódź in.csv");
  EXPECT_EQ(r.exit, 0) << r.out << r.err;
  for (const char* name : {"Łódź.DAT", "Łódź.ZPA"}) EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_FALSE(std::filesystem::exists("?.DAT"));
  EXPECT_EQ(Run("check Łódź").exit, 0);
  EXPECT_NE(Run("export Łódź").out.find(",Abel,Abel,"), std::string::npos);
}

// There are two grades of failure. A single card that cannot be taken is skipped, the rest goes in
// and the exit is 1; a file whose heading, quoting or encoding is wrong is refused as a whole with
// 2.
TEST_F(KittwerkTest, ImportReportsWhatItCannotTake) {
  struct Case {
    const char* what;
    std::string csv;
    int exit;
    std::string message;
  } cases[] = {
      {"euro sign", "Zugriffscode,Name\nA,5 \xE2\x82\xAC\nB,b\n", 1,
       "Zeile 2: übersprungen, Spalte Name: das Zeichen »€« (U+20AC) gibt es im Zeichensatz der "
       "Kartei (CP437) nicht."},
      {"line break in a field", "Zugriffscode,Name\nA,\"x\ny\"\n", 1, "(U+000A) gibt es"},
      {"too long", "Zugriffscode,Bemerkung1\nA," + std::string(56, 'x') + "\n", 1,
       "Spalte Bemerkung1 ist länger als 55 Zeichen"},
      {"empty code", "Zugriffscode,Name\n  ,x\n", 1, "der Zugriffscode ist leer"},
      {"bad mark", "Zugriffscode,Markiert\nA,ja\n", 1,
       "Spalte Markiert enthält weder * noch nichts"},
      {"field count", "Zugriffscode,Name\nA,b,c\n", 1, "Zeile 2: übersprungen, 3 statt 2 Felder"},
      {"duplicate in the file", "Zugriffscode\nA\nA\n", 1,
       "Zeile 3: übersprungen, die Karte »A« gibt es schon"},
      {"unknown column", "Zugriffscode,Telex\nA,b\n", 2,
       "unbekannte Spalte »Telex« in der Kopfzeile"},
      {"no code column", "Name\nA\n", 2, "die Spalte Zugriffscode fehlt"},
      {"twice", "Name,Zugriffscode,Name\n", 2, "die Spalte »Name« steht zweimal"},
      {"open quote", "Zugriffscode\n\"A\n", 2, "Zeile 2: Anführungszeichen wird nicht geschlossen"},
      {"not UTF-8", "Zugriffscode,Name\nA,M\xFCller\n", 2, "Zeile 2: kein gültiger UTF-8-Text"},
      {"empty file", "", 2, "die Kopfzeile fehlt"},
  };
  for (const auto& c : cases) {
    // Every case begins without a card file, otherwise card A of an earlier case would turn up as
    // a duplicate.
    std::filesystem::remove("C.DAT");
    std::filesystem::remove("C.ZPA");
    std::filesystem::remove("C.TAG");
    std::ofstream("c.csv", std::ios::binary | std::ios::trunc) << c.csv;
    Result r = Run("import C c.csv");
    EXPECT_EQ(r.exit, c.exit) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    // A refused file must not even leave an empty card file behind. After an exit of 1 the new
    // card file exists and has to be sound, also when every card in it was skipped.
    if (c.exit == 2) {
      EXPECT_FALSE(std::filesystem::exists("C.DAT")) << c.what;
    } else {
      EXPECT_EQ(Run("check C").exit, 0) << c.what;
    }
  }
}

// Without a sound index import cannot tell which codes are taken. It has to stop before its first
// write, and the data file is compared byte by byte to show that.
TEST_F(KittwerkTest, ImportRefusesADamagedCardFile) {
  MakeCardFile(40);
  std::filesystem::remove("VU-ZEV.ZPA");
  const auto data = FileBytes("VU-ZEV.DAT");
  std::ofstream("c.csv") << "Zugriffscode\nNEU\n";
  Result r = Run("import VU-ZEV c.csv");
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.out.find("bitte zuerst \"kittwerk rebuild VU-ZEV\" ausführen. Nichts übernommen."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(FileBytes("VU-ZEV.DAT"), data);
}

}  // namespace

namespace {

// The access codes of every record that may hold a card, as the data file
// has them (duplicates included).
std::multiset<std::string> CardsInDataFile(const std::string& base = "VU-ZEV") {
  // Goes by the records and not by the index, so it also finds cards that no key leads to. A
  // multiset keeps both cards when two have the same code; the loop starts at 1 because record 0
  // is the header.
  const auto a = address::AnalyseCardFile(address::CardFileNames::ForBase(base));
  std::multiset<std::string> codes;
  for (std::size_t r = 1; r < a.records.size(); ++r)
    if (a.kind[r] == address::RecordKind::kCard) codes.insert(a.records[r].accessCode.Text());
  return codes;
}

// A card at the end of the data file, outside the free chain.
void AppendRecord(const std::vector<uint8_t>& record, std::size_t keep = 512) {
  // The header is left alone, so neither the free chain nor an index knows the new record. With
  // `keep` below 512 the file ends within a record, like one whose last write was cut short.
  auto d = FileBytes("VU-ZEV.DAT");
  d.insert(d.end(), record.begin(), record.begin() + long(keep));
  dbtest::WriteBytes("VU-ZEV.DAT", d);
}

}  // namespace

// Damaged card files built by hand: rebuild keeps every card that was in the
// data file, says what it changed and exits 1 when it had to mend cards;
// afterwards the file checks sound.
TEST_F(KittwerkTest, ACardIsNeverLost) {
  MakeCardFile(60);
  const auto data = FileBytes("VU-ZEV.DAT"), index = FileBytes("VU-ZEV.ZPA"),
             tag = FileBytes("VU-ZEV.TAG");
  auto cardBytes = [](const std::string& code) {
    auto bytes = Card(code, "Neu " + code, false).Encode();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  };
  // Record 5 is a card: patch one of its bytes.
  auto patch = [&](std::size_t offset, uint8_t value) {
    // Offsets within a card: the access code's length byte is at 2 and the name's at 40. Eight
    // fields of 1 + 37 bytes follow from 40, so the first remark's length byte is at 40 + 8 * 38 =
    // 344. Record 5 was written with i = 4 and is neither deleted nor marked.
    auto d = data;
    d[5 * 512 + offset] = value;
    dbtest::WriteBytes("VU-ZEV.DAT", d);
  };
  // rebuildExit is 1 where a card had to be cut, filled up or left out of the index, and 0 where
  // only indexes, free records or the header were put right.
  struct Case {
    const char* what;
    std::function<void()> damage;
    int checkExit, rebuildExit;
    std::string rebuildSays;
  } cases[] = {
      {"control byte in a key (the program's \u00a7)",
       [&] {
         // The literal is split because B is a hex digit and would be taken into the escape. The
         // new card brings the 53 left by MakeCardFile(60) to 54.
         auto c = cardBytes(
             "A\x15"
             "B");
         AppendRecord(c);
         std::filesystem::remove("VU-ZEV.ZPA");
       },
       1, 0, "Index neu aufgebaut: 54 Karten"},
      {"name length byte 38", [&] { patch(40, 38); }, 1, 1,
       "Feld Name von 38 auf 37 Zeichen gekürzt"},
      {"remark length byte 56", [&] { patch(344, 56); }, 1, 1,
       "Feld Bemerkung 1 von 56 auf 55 Zeichen gekürzt"},
      {"code length byte 38", [&] { patch(2, 38); }, 1, 1, "Feld Zugriffscode von 38 auf 37"},
      {"data file cut in the middle of a card", [&] { AppendRecord(cardBytes("ZULETZT"), 300); }, 1,
       1, "Karte »ZULETZT« (Satz 61): unvollständigen Satz mit Nullen aufgefüllt"},
      {"a partial record without a card", [&] { AppendRecord(std::vector<uint8_t>(512, 0), 100); },
       1, 0, "Satz 61 enthielt keine Karte und ist jetzt frei"},
      {"duplicate access codes", [&] { AppendRecord(cardBytes("K1000")); }, 1, 1,
       "Karte »K1000« (Satz 61) nicht aufgenommen: den Zugriffscode hat schon Satz"},
      {"free count INT32_MIN",
       [&] {
         auto d = data;
         // Offset 4 of both headers is the count of free entries. The most negative value is the
         // hard one, since it has no positive counterpart in 32 bits.
         dbtest::PutI32(d, 4, INT32_MIN);
         dbtest::WriteBytes("VU-ZEV.DAT", d);
         auto x = index;
         dbtest::PutI32(x, 4, INT32_MIN);
         dbtest::WriteBytes("VU-ZEV.ZPA", x);
       },
       1, 0, "Kette freier Sätze neu geknüpft"},
      {"marked card without its mark entry",
       [&] {
         dbtest::TestDb t;
         db::KeyIndex x(t.db);
         // Creating the mark index anew leaves it empty while the cards keep their asterisk. Check
         // accepts that with exit 0; rebuild takes the marks from the cards and finds 10, the 12
         // marked cards less the deleted i = 10 and i = 55.
         db::CreateIndex(x, "VU-ZEV.TAG", 37);
         db::CloseIndex(x);
       },
       0, 0, "davon 10 markiert"},
  };
  for (auto& c : cases) {
    for (const char* f : {"VU-ZEV.DAT.BAK", "VU-ZEV.ZPA.BAK", "VU-ZEV.TAG.BAK"})
      std::filesystem::remove(f);
    dbtest::WriteBytes("VU-ZEV.DAT", data);
    dbtest::WriteBytes("VU-ZEV.ZPA", index);
    dbtest::WriteBytes("VU-ZEV.TAG", tag);
    c.damage();
    // Taken after the damage, so cards that the case appended are among those rebuild has to keep.
    const auto before = CardsInDataFile();
    Result r = Run("check");
    EXPECT_EQ(r.exit, c.checkExit) << c.what << "\n" << r.out;
    r = Run("rebuild");
    EXPECT_EQ(r.exit, c.rebuildExit) << c.what << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.rebuildSays), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(CardsInDataFile(), before) << c.what;
    EXPECT_EQ(FileBytes("VU-ZEV.DAT").size() % 512, 0u) << c.what;
    // The second K1000 stays in the data file but gets no key, as one code cannot lead to two
    // records. That case is therefore left out of the final check.
    if (std::string(c.what) != "duplicate access codes") {
      r = Run("check");
      EXPECT_EQ(r.exit, 0) << c.what << "\n" << r.out;
    }
    // Whatever the damage, export hands out every card.
    r = Run("export");
    for (const auto& code : before)
      EXPECT_NE(r.out.find("," + platform::Cp437ToUtf8(code) + ","), std::string::npos)
          << c.what << ": " << code;
  }
}

// The program killed while it adds cards, and while it deletes them, with
// many changed index pages in a cache that the memory budget let grow: check
// names the damage, rebuild brings back every card whose record reached the
// data file, and a card deleted before the kill stays deleted.
TEST_F(KittwerkTest, AKillWithAFullPageCacheLosesNoWrittenCard) {
  constexpr int kSure = 3000;  // operations the child has certainly done
  // 7919 has no common factor with 900000, so the codes do not repeat within 900000 steps. They
  // jump about, code(1) being N107919 and code(114) N102766, which spreads the changes over many
  // index pages.
  auto code = [](int i) { return "N" + std::to_string(100000 + i * 7919 % 900000); };
  struct Case {
    const char* what;
    int inserts;  // before the operations counted
    bool deleting;
  } cases[] = {{"adding", 0, false}, {"deleting", 2 * kSure, true}};
  for (const Case& c : cases) {
    for (const char* f : {"VU-ZEV.DAT.BAK", "VU-ZEV.ZPA.BAK", "VU-ZEV.TAG.BAK"})
      std::filesystem::remove(f);
    MakeCardFile(60);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit or the kill, never by returning: it must not run the rest of
    // the test a second time, nor flush output buffers copied from the parent.
    if (pid == 0) {
      close(fds[0]);
      // A budget of 16 MiB lets the page cache grow, so that many changed index pages exist only
      // in memory when the kill comes.
      dbtest::TestDb t(16 << 20);
      db::KeyedTable table(t.db);
      db::OpenTable(table, "VU-ZEV.DAT", 512, "VU-ZEV.ZPA", 37);
      auto insert = [&](int i) {
        std::string key = code(i);
        auto bytes = Card(key, "Neu", false).Encode();
        if (!db::InsertRecord(table, bytes.data(), key)) _exit(2);
      };
      for (int i = 0; i < c.inserts; ++i) insert(i);
      for (int i = 0;; ++i) {
        if (!c.deleting)
          insert(i);
        else if (i < c.inserts && !db::DeleteRecord(table, code(i)))
          _exit(2);
        // Tells the parent that kSure operations are done and how many buffers the cache has. The
        // child does not stop here, so the kill falls somewhere in the middle of further work.
        if (i + 1 == kSure) {
          const int buffers = t.db.cache.Buffers();
          if (write(fds[1], &buffers, sizeof buffers) != sizeof buffers) _exit(3);
        }
        // Once all 6000 cards are deleted the child waits for the signal, as an ordinary end would
        // make the WIFSIGNALED check fail.
        if (i >= c.inserts && c.deleting) pause();
      }
    }
    // The parent has to give up its own write end. Otherwise the read below would block forever if
    // the child died early, instead of returning 0 and failing the test.
    close(fds[1]);
    int buffers = 0;
    ASSERT_EQ(read(fds[0], &buffers, sizeof buffers), ssize_t(sizeof buffers)) << c.what;
    close(fds[0]);
    // SIGKILL cannot be caught, so no destructor and no close gets to write the cached pages.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.what;
    EXPECT_GT(buffers, 60) << c.what << ": the cache held no more than the first pages";

    const auto before = CardsInDataFile();
    if (c.deleting) {
      // Upper bound when deleting: at most 60 + 6000 - 3000 = 3060 cards, fewer if the child got
      // further. When adding it is a lower bound, 60 - 7 + 3000 = 3053, since more may have been
      // written before the kill.
      ASSERT_LE(before.size(), 60u + 2 * kSure - kSure) << c.what;
      for (int i = 0; i < kSure; ++i) EXPECT_EQ(before.count(code(i)), 0u) << code(i);
    } else {
      ASSERT_GE(before.size(), 60u - 7 + kSure) << c.what;
    }
    Result r = Run("check");
    EXPECT_EQ(r.exit, 1) << c.what << "\n" << r.out;
    r = Run("rebuild");
    // Where exactly the kill fell differs from run to run, so both 0 and 1 are accepted; the
    // comparisons that follow decide whether a card is missing.
    EXPECT_LE(r.exit, 1) << c.what << "\n" << r.out << r.err;
    EXPECT_EQ(CardsInDataFile(), before) << c.what;
    EXPECT_EQ(Run("check").exit, 0) << c.what;
    dbtest::TestDb t;
    db::KeyedTable table(t.db);
    db::OpenTable(table, "VU-ZEV.DAT", 512, "VU-ZEV.ZPA", 37);
    ASSERT_TRUE(t.db.dbOk) << c.what;
    // Check going through is not enough: the header's record count must agree with the cards
    // counted beforehand, and each of them must be found by its key.
    EXPECT_EQ(db::UsedRecordCount(table.data), int32_t(before.size())) << c.what;
    std::vector<uint8_t> record(512);
    for (const std::string& card : before) {
      std::string key = card;
      EXPECT_TRUE(db::FindRecord(table, record.data(), key, true)) << c.what << ": " << card;
    }
    db::CloseTable(table);
  }
}

TEST_F(KittwerkTest, ExportOfDuplicatesWorksFromTheDataFile) {
  MakeCardFile(30);
  // K1004 exists already from i = 22, so the data file now has two cards with this code and the
  // index leads to one of them. Export has to put out both, warn, and leave the file as it is.
  AppendRecord([] {
    auto b = Card("K1004", "Zweite", false).Encode();
    return std::vector<uint8_t>(b.begin(), b.end());
  }());
  const auto data = FileBytes("VU-ZEV.DAT");
  Result r = Run("export");
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("auch doppelte Zugriffscodes"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(",K1004,Name K1004"), std::string::npos);
  EXPECT_NE(r.out.find(",K1004,Zweite"), std::string::npos);
  EXPECT_EQ(FileBytes("VU-ZEV.DAT"), data);
}

// Check and export change nothing on disk, not even the headers' time.
TEST_F(KittwerkTest, ReadOnlyCommandsAreReadOnly) {
  MakeCardFile(40);
  const auto time = std::filesystem::last_write_time("VU-ZEV.DAT");
  const auto data = FileBytes("VU-ZEV.DAT"), index = FileBytes("VU-ZEV.ZPA");
  // Without write permission a command that opens the files for writing fails at once. For a user
  // whom permissions do not bind, the bytes and the time stamp compared below still show a write.
  for (const char* f : {"VU-ZEV.DAT", "VU-ZEV.ZPA", "VU-ZEV.TAG"})
    std::filesystem::permissions(
        f, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  EXPECT_EQ(Run("check").exit, 0);
  Result r = Run("export");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.err.find("35 Karten ausgegeben."), std::string::npos) << r.err;
  EXPECT_EQ(FileBytes("VU-ZEV.DAT"), data);
  EXPECT_EQ(FileBytes("VU-ZEV.ZPA"), index);
  EXPECT_EQ(std::filesystem::last_write_time("VU-ZEV.DAT"), time);
}

TEST_F(KittwerkTest, LongNamesAreRefusedBeforeAnythingIsWritten) {
  std::ofstream("c.csv") << "Zugriffscode\nA\n";
  const std::string base(70, 'N');
  Result r = Run("import " + base + " c.csv");
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.out.find("ist zu lang"), std::string::npos) << r.out;
  // Counts the directory's entries. A card file, an index or a lock file made before the name was
  // refused would raise the number above 1.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);  // c.csv only
}

TEST_F(KittwerkTest, ASecondWriterIsToldAndGivesUp) {
  MakeCardFile(20);
  const auto data = FileBytes("VU-ZEV.DAT");
  std::ofstream("c.csv") << "Zugriffscode\nNEU\n";
  {
    // Another program has the card file open for writing.
    address::CardFileLock other;
    // True asks for the exclusive lock and false for the shared one; Acquire returns 0 when it got
    // it. The lock also holds against commands run in this same process, so no second program is
    // needed here.
    ASSERT_EQ(other.Acquire(address::CardFileNames::ForBase("VU-ZEV"), true), 0);
    for (const char* command : {"rebuild", "import VU-ZEV c.csv", "check", "export"}) {
      Result r = Run(command);
      EXPECT_EQ(r.exit, 2) << command;
      EXPECT_NE((r.out + r.err).find("wird gerade von einem anderen Programm benutzt"),
                std::string::npos)
          << command;
    }
    EXPECT_EQ(FileBytes("VU-ZEV.DAT"), data);
  }
  {
    // A reader: other readers go on, writers wait for it.
    address::CardFileLock reader;
    ASSERT_EQ(reader.Acquire(address::CardFileNames::ForBase("VU-ZEV"), false), 0);
    EXPECT_EQ(Run("check").exit, 0);
    EXPECT_EQ(Run("rebuild").exit, 2);
  }
  // The lock ends with its holder.
  EXPECT_EQ(Run("import VU-ZEV c.csv").exit, 0);
}

// Export to a full device says so and does not claim the cards went out.
TEST_F(KittwerkTest, ExportToAFullDevice) {
  MakeCardFile(200);
  // /dev/full can be opened, but writing to it fails for lack of space. Output is buffered, so the
  // error may show only at the final flush, and the count on stderr must not appear before that
  // has succeeded.
  const std::string command = "'" + KittwerkBinary() + "' export > /dev/full 2> err.txt";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string err = ReadText("err.txt");
  EXPECT_NE(err.find("konnte nicht geschrieben werden"), std::string::npos) << err;
  EXPECT_EQ(err.find("Karten ausgegeben"), std::string::npos) << err;
}
