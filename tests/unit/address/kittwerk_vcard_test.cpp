// kittwerk's vCards: export --vcard and import of vCard 2.1, 3.0 and 4.0, in
// a scratch directory. The fixtures in vcards/ are written in the styles of
// a phone's export, a desktop address book and a vCard 4.0 producer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "address/card_file.h"
#include "commands.h"
#include "unit/db/db_test_support.h"

namespace {

using address::CardRecord;

// An absolute path through the source directory is needed because the tests run in a scratch
// directory, from which a relative path to the fixtures would lead nowhere.
std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(RAZODO_SOURCE_DIR) / "tests/unit/address/vcards" / name;
}

struct Result {
  int exit;
  std::string out, err;
};

class KittwerkVCardTest : public dbtest::ScratchDir {
 protected:
  // Takes the arguments as finished words, so a fixture path with blanks in it stays one argument.
  Result Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int exit = kittwerk::RunCommand(args, out, err);
    return {exit, out.str(), err.str()};
  }
  static void Write(const std::string& name, const std::string& text) {
    // Binary mode keeps CR LF and LF as given, which matters because the line ends are part of
    // what is tested. An older file of that name is replaced.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
  }
  // The cards of a card file by access code, as stored.
  static std::map<std::string, std::array<uint8_t, 512>> Cards(const std::string& base) {
    std::map<std::string, std::array<uint8_t, 512>> cards;
    const address::CardFileAnalysis a =
        address::AnalyseCardFile(address::CardFileNames::ForBase(base));
    for (std::size_t r = 1; r < a.records.size(); ++r)
      if (a.kind[r] == address::RecordKind::kCard)
        cards[a.records[r].accessCode.Text()] = a.records[r].Encode();
    return cards;
  }
};

// The heading export writes, in its fixed column order. As import goes by the names, the same text
// serves as input and as expected output.
const char* const kCsvHeader =
    "Markiert,Zugriffscode,Name,Vorname,Firma,Zusatz,Straße,Ort,Telefon,Telefax,Bemerkung1,"
    "Bemerkung2,Bemerkung3\r\n";

// Going through vCard must give back every card byte for byte. The input picks what the format
// could swallow: separators and backslashes in values, blanks at the start or doubled, towns
// without a postal code or with nothing else, empty remarks before a filled one, and a card with
// only a code.
TEST_F(KittwerkVCardTest, RoundTripIsExact) {
  // Fills a field to its last place: 37 characters in CP437 but 74 bytes in UTF-8. The N line then
  // has 2 + 74 + 4 = 80 bytes and has to be folded, at a point that does not cut an ä in half.
  const std::string umlauts37 = [] {
    std::string s;
    for (int i = 0; i < 37; ++i) s += "ä";
    return s;
  }();
  const std::string umlauts55 = [] {
    std::string s;
    for (int i = 0; i < 55; ++i) s += "ö";
    return s;
  }();
  // ◙ is byte 0x0A in CP437, the same value as a line feed, so the remark with it shows that such
  // a byte is treated as a character and not as a line break. The third remark of the second card
  // must stay third although the first two are empty.
  Write("in.csv", std::string(kCsvHeader) +
                      "*,Müller,Müller,Hans-Jürgen,\"Meier, Müller & Co; KG\",c/o Back\\slash,"
                      "Hauptstraße 1,12345 Berlin,030 1234,030 1235,Zeile eins,,Zeile drei\r\n"
                      ",§ Sonder, Vorne,,,,,Köln,,,,,nur drei\r\n" +
                      "," + umlauts37 + "," + umlauts37 + ",,,,,D-28195 Bremen,,,," + umlauts55 +
                      ",\r\n"
                      ",Nur Ort,,,,,,28195,,,,◙ zwei ◙,\r\n"
                      ",Ohne Zahl,,,,,,Am  Markt,,,,,\r\n"
                      ",Firma,,,Nur eine Firma,,,,,,,,\r\n"
                      ",Leer,,,,,,,,,,,\r\n");
  ASSERT_EQ(Run({"import", "A", "in.csv"}).exit, 0);

  Result a = Run({"export", "--vcard", "A"});
  ASSERT_EQ(a.exit, 0) << a.err;
  EXPECT_EQ(a.err, "7 Karten ausgegeben.\n");
  // CR LF only, no line over 75 bytes, continuation lines begin with a blank.
  std::size_t folded = 0;
  // Walks through the output from one CR LF to the next. A last line without its CR LF fails the
  // search, and a lone CR or LF shows up inside a line.
  for (std::size_t i = 0; i < a.out.size();) {
    const std::size_t end = a.out.find("\r\n", i);
    ASSERT_NE(end, std::string::npos);
    const std::string line = a.out.substr(i, end - i);
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    folded += line[0] == ' ';
    i = end + 2;
  }
  EXPECT_GE(folded, 3u);
  // The town "12345 Berlin" is split into city and postal code, and the three remarks become one
  // note in which the empty second one survives as a doubled \n. Comma, semicolon and backslash in
  // values are escaped.
  EXPECT_NE(a.out.find("BEGIN:VCARD\r\n"
                       "VERSION:3.0\r\n"
                       "N:Müller;Hans-Jürgen;;;\r\n"
                       "FN:Hans-Jürgen Müller\r\n"
                       "ORG:Meier\\, Müller & Co\\; KG\r\n"
                       "ADR:;c/o Back\\\\slash;Hauptstraße 1;Berlin;;12345;\r\n"
                       "TEL;TYPE=voice:030 1234\r\n"
                       "TEL;TYPE=fax:030 1235\r\n"
                       "NOTE:Zeile eins\\n\\nZeile drei\r\n"
                       "X-RA-ZODO-CODE:Müller\r\n"
                       "X-RA-ZODO-MARK:*\r\n"
                       "END:VCARD\r\n"),
            std::string::npos)
      << a.out;
  // With neither name nor company FN falls back on the access code, since vCard 3.0 demands an FN.
  EXPECT_NE(a.out.find("N:;;;;\r\nFN:Leer\r\nX-RA-ZODO-CODE:Leer\r\n"), std::string::npos);

  Write("a.vcf", a.out);
  Result imported = Run({"import", "B", "a.vcf"});
  EXPECT_EQ(imported.exit, 0) << imported.out;
  EXPECT_EQ(imported.out, "Kartei B wird neu angelegt.\n7 Karten übernommen, 0 übersprungen.\n");
  // Comparing the texts alone would miss a loss that happens on the way out, because both exports
  // would have it. The stored cards are therefore compared as well.
  EXPECT_EQ(Run({"export", "--vcard", "B"}).out, a.out);
  const auto before = Cards("A"), after = Cards("B");
  EXPECT_EQ(before.size(), 7u);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Run({"check", "B"}).exit, 0);
}

// The fixtures imported one after the other into one card file, then read
// back as CSV.
TEST_F(KittwerkVCardTest, ImportsWhatProducersWrite) {
  struct Case {
    const char* file;
    int exit;
    std::vector<std::string> messages;
  } cases[] = {
      {"phone-2.1-quoted-printable.vcf",
       1,
       {"vCard ab Zeile 23 (»Łukasiewicz, Jan«): übersprungen, Name: das Zeichen »Ł« (U+0141) "
        "gibt es im Zeichensatz der Kartei (CP437) nicht.",
        "vCard ab Zeile 28: übersprungen, weder Name noch Firma: es lässt sich kein Zugriffscode "
        "bilden.",
        "Hinweis: EMAIL hat in der Kartei kein Feld und wurde nicht übernommen (1 Karte).",
        "Hinweis: PHOTO hat in der Kartei kein Feld",
        "Hinweis: TEL (weitere) hat in der Kartei kein Feld",
        "Hinweis: ADR (Region, Land) hat in der Kartei kein Feld",
        "2 Karten übernommen, 2 übersprungen."}},
      {"desktop-3.0-folded.vcf",
       0,
       {"Hinweis: TITLE hat in der Kartei kein Feld", "Hinweis: URL hat in der Kartei kein Feld",
        "2 Karten übernommen, 0 übersprungen."}},
      {"v4-uri-tel.vcf", 0, {"1 Karten übernommen, 0 übersprungen."}},
  };
  // All fixtures go into the same card file, so the export afterwards shows the 2 + 2 + 1 cards
  // together.
  for (const auto& c : cases) {
    Result r = Run({"import", "K", Fixture(c.file).string()});
    EXPECT_EQ(r.exit, c.exit) << c.file << "\n" << r.out;
    for (const auto& m : c.messages)
      EXPECT_NE(r.out.find(m), std::string::npos) << c.file << ": " << m << "\n" << r.out;
  }
  // Codes are built as "name, first name", or from the company where there is no name. A long note
  // is wrapped between words: the first remark ends after "Akten" with 51 characters, as " liegen"
  // would make it 58 and a remark holds 55.
  EXPECT_EQ(Run({"export", "K"}).out,
            std::string(kCsvHeader) +
                ",\"Bäcker, Dr. Anna\",Bäcker,Dr. Anna,,,,,040 112233,,Vorsicht; Hund,,\r\n"
                ",\"Dubois, Émilie\",Dubois,Émilie,Atelier Dubois,,Rue de la Paix 3,75002 Paris,"
                "+33-1-23-45-67-89-12,+33-1-23-45-67-90,,,\r\n"
                ",\"Müller, Jürgen\",Müller,Jürgen,,,Straße der Einheit 7,80331 München,"
                "0171 2345678,089 654321,Kennt uns vom Segelclub.,"
                "\"Geburtstag im März, bitte an Karten denken.\",\r\n"
                ",\"Schmidt, Prof. Dr. Karl-Heinz\",Schmidt,Prof. Dr. Karl-Heinz,"
                "\"Schmidt, Weber & Partner\",Rechtsabteilung,\"Am Alten Hafen 12, Hinterhaus\","
                "28195 Bremen,0421 555 1234,0421 555 1299,"
                "Termine nur vormittags; bitte vorher anrufen. Akten,"
                "\"liegen im Archiv, Raum 3.\",Schlüssel beim Pförtner.\r\n"
                ",Stadtwerke Bremen,,,Stadtwerke Bremen,,Postfach 10 77 66,28077 Bremen,"
                "0421 359-0,0421 359-2345,,,\r\n");
  EXPECT_EQ(Run({"check", "K"}).exit, 0);
}

TEST_F(KittwerkVCardTest, ReportsEveryCardItSkips) {
  const std::string ok = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Gut;Karl;;;\r\nEND:VCARD\r\n";
  // Each text holds one sound and one faulty card, hence the common expectation below: exit 1, one
  // card taken, one skipped. In the second case the faulty card comes first, and the next BEGIN
  // has to end it without taking the sound card along.
  struct Case {
    const char* what;
    std::string vcf;
    std::string message;
  } cases[] = {
      {"no END", ok + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Offen;;;;\r\n",
       "vCard ab Zeile 5: übersprungen, END:VCARD fehlt."},
      {"BEGIN inside a vCard", "BEGIN:VCARD\r\nN:Erste;;;;\r\n" + ok,
       "vCard ab Zeile 1: übersprungen, END:VCARD fehlt."},
      {"version", ok + "BEGIN:VCARD\r\nVERSION:5.0\r\nN:Neu;;;;\r\nEND:VCARD\r\n",
       "übersprungen, vCard-Version 5.0 wird nicht unterstützt."},
      {"no property", ok + "BEGIN:VCARD\r\nN:X;;;;\r\nirgendwas\r\nEND:VCARD\r\n",
       "vCard ab Zeile 5: übersprungen, Zeile 7 ist keine Eigenschaft (NAME:Wert)."},
      {"not UTF-8", ok + "BEGIN:VCARD\r\nN:M\xFCller;;;;\r\nEND:VCARD\r\n",
       "übersprungen, N (Zeile 6): kein gültiger UTF-8-Text und kein CHARSET angegeben."},
      {"unknown charset", ok + "BEGIN:VCARD\r\nN;CHARSET=KOI8-R:X;;;;\r\nEND:VCARD\r\n",
       "übersprungen, N (Zeile 6): unbekannter Zeichensatz KOI8-R."},
      {"euro in Windows-1252",
       ok + "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:"
            "5 =80 Laden;;;;\r\nEND:VCARD\r\n",
       "(»5 € Laden«): übersprungen, Name: das Zeichen »€« (U+20AC) gibt es"},
      {"note of four lines", ok + "BEGIN:VCARD\r\nN:X;;;;\r\nNOTE:a\\nb\\nc\\nd\r\nEND:VCARD\r\n",
       "(»X«): übersprungen, die Notiz passt nicht in drei Zeilen zu 55 Zeichen."},
      {"long name", ok + "BEGIN:VCARD\r\nN:" + std::string(38, 'x') + ";;;;\r\nEND:VCARD\r\n",
       "übersprungen, Name ist länger als 37 Zeichen."},
      {"long code",
       ok + "BEGIN:VCARD\r\nN:X;;;;\r\nX-RA-ZODO-CODE:" + std::string(38, 'c') +
           "\r\nEND:VCARD\r\n",
       "übersprungen, Zugriffscode ist länger als 37 Zeichen."},
      {"control character", ok + "BEGIN:VCARD\r\nTEL:1\x01\r\nN:X;;;;\r\nEND:VCARD\r\n",
       "übersprungen, Telefon: das Zeichen (U+0001) gibt es"},
  };
  for (const auto& c : cases) {
    // The card file is removed before each case, otherwise the sound card would already be there
    // and be skipped too.
    for (const char* ext : {".DAT", ".ZPA", ".TAG"})
      std::filesystem::remove(std::string("C") + ext);
    Write("c.vcf", c.vcf);
    Result r = Run({"import", "C", "c.vcf"});
    EXPECT_EQ(r.exit, 1) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("1 Karten übernommen, 1 übersprungen."), std::string::npos)
        << c.what << "\n"
        << r.out;
    EXPECT_EQ(Cards("C").count("Gut, Karl"), 1u) << c.what;
  }
}

// Lines outside the vCards, and LF line ends with lower-case names.
TEST_F(KittwerkVCardTest, StrayLinesAreNamed) {
  Write("c.vcf",
        "begin:vcard\nn:Eins;;;;\nend:vcard\nDazwischen\n\nbegin:vcard\nn:Zwei;;;;\nend:vcard\n");
  Result r = Run({"import", "C", "c.vcf"});
  EXPECT_EQ(r.out,
            "c.vcf, Zeile 4: steht außerhalb von BEGIN:VCARD … END:VCARD, übergangen.\n"
            "Kartei C wird neu angelegt.\n"
            "2 Karten übernommen, 0 übersprungen.\n");
  EXPECT_EQ(Cards("C").size(), 2u);
}

// A code made from the name that another card holds gets a number; a card
// with the same contents is not taken twice. The format is told by content,
// not by the file's name.
TEST_F(KittwerkVCardTest, CodesFromNames) {
  // The first two cards share a name and differ in the telephone number, so they are different
  // people and the second becomes "Müller, Hans (2)". The third has only a company, and the fourth
  // an empty N, so its FN supplies the code.
  Write("karten.csv",
        "BEGIN:VCARD\r\nN:Müller;Hans;;;\r\nTEL:1\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nN:Müller;Hans;;;\r\nTEL:2\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nFN:Nur Firma\r\nORG:Nur Firma\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nN:;;;;\r\nFN:Hausmeister\r\nEND:VCARD\r\n");
  Result r = Run({"import", "C", "karten.csv"});
  // A changed code is reported but counts as taken, so the exit stays 0.
  EXPECT_EQ(r.exit, 0) << r.out;
  EXPECT_NE(r.out.find("vCard ab Zeile 5 (»Müller, Hans«): Zugriffscode »Müller, Hans« ist schon "
                       "vergeben, die Karte heißt »Müller, Hans (2)«."),
            std::string::npos)
      << r.out;
  auto cards = Cards("C");
  EXPECT_EQ(cards.size(), 4u);
  EXPECT_EQ(cards.count("M\x81ller, Hans (2)"), 1u);
  EXPECT_EQ(cards.count("Nur Firma"), 1u);
  EXPECT_EQ(cards.count("Hausmeister"), 1u);

  // The second time the comparison must also reach the numbered card: the second Müller differs
  // from the holder of the plain code and equals only "(2)". Otherwise it would come in again
  // under a further number.
  r = Run({"import", "C", "karten.csv"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.out.find("0 Karten übernommen, 4 übersprungen."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("übersprungen, eine Karte mit demselben Inhalt gibt es schon."),
            std::string::npos);
  EXPECT_EQ(Cards("C").size(), 4u);

  // The other way round: CSV under a .vcf name has to be read as CSV.
  Write("karten.vcf", "Zugriffscode,Name\r\nCSV,Aus einer CSV-Datei\r\n");
  EXPECT_EQ(Run({"import", "C", "karten.vcf"}).exit, 0);
  EXPECT_EQ(Cards("C").count("CSV"), 1u);
}

// Without a base name the option falls back on VU-ZEV just as plain export does. Messages go to
// `err`, because `out` is usually redirected into the vCard file.
TEST_F(KittwerkVCardTest, CommandLine) {
  Result r = Run({"export", "--vcard"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.err, "Datei VU-ZEV.DAT nicht gefunden.\n");
  r = Run({"export", "--vcard", "A", "B"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.err.find("kittwerk export --vcard [BASIS] > DATEI.vcf"), std::string::npos);
}

}  // namespace
