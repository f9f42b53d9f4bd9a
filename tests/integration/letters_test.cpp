// Letters through the main menu's "brIef/Drucker" items: form letters from a
// data file and to the marked cards printed to an ASC print file, the
// letterhead of the configuration and the letter frame.
#include <gtest/gtest.h>

#include "address/card_file.h"
#include "db/database.h"
#include "platform/cp437.h"
#include "print/driver.h"
#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

// The configured printer "LISTE" writes LISTE.ASC, every byte as it is and
// without page filling; the configuration's second line names the
// letterhead.
struct LetterRun : test::ProgramRun {
  explicit LetterRun(const std::string& letterhead = "") {
    print::PrinterDriver d;
    print::ResetDriver(d);
    d.setName("LISTE");
    d.port() = print::kPortAsc;
    d.paperLength() = 0;
    dir.Write("LISTE.PRN", std::string(d.record.begin(), d.record.end()));
    dir.Write("RA-ZODO.CFG", "LISTE\r\n" + letterhead + "\r\n");
  }
  // Each key after a moment of idle time, as a person types.
  void Keys(std::initializer_list<int> codes) { KeysOneByOne(codes); }
  void Type(const std::string& utf8) { TypeOneByOne(utf8); }
  void Expect(const std::string& utf8) {
    Then([this, utf8] { EXPECT_TRUE(ScreenShows(utf8)) << utf8 << "\n" << Screen(); });
  }
  std::vector<std::string> Text() const {
    std::vector<std::string> lines;
    for (int n = 1; n <= app->editor.store.highest; ++n)
      lines.emplace_back(app->editor.store.Stored(n));
    return lines;
  }
};

// A line as typed into the empty editor.
std::string In(const std::string& text) {
  return std::string(9, ' ') + text;
}

TEST(Letters, FormLettersFromADataFile) {
  LetterRun p;
  p.dir.Write("DATEN.TXT", "Anna\r\nAbel\r\nOtto\r\nKunz\r\nEva\r\n");
  p.Type("e");  // "Editieren"
  p.Type("Liebe(r) && &&,");
  p.Keys({k::kEnter});
  p.Type("Gruss");
  p.Keys({k::kEsc});
  p.Type("i");  // "brIef/Drucker"
  p.Type("d");  // "Datendatei definieren"
  p.Expect("Name der Daten-Datei:");
  p.Type("daten.txt");
  p.Keys({k::kEnter});
  p.Type("s");  // "Serienbriefe drucken"
  p.Run();
  EXPECT_TRUE(p.ScreenShows("[ Brief/Drucker ]")) << p.Screen();
  // Typed from the left margin (column 10); Enter ends a paragraph.
  std::string letters;
  for (const char* name : {"Anna Abel", "Otto Kunz", "Eva Fehler!"})
    letters += In("Liebe(r) ") + name + ",\xff\r\n" + In("Gruss") + "\r\n";
  EXPECT_EQ(p.dir.Read("LISTE.ASC"), letters);
  // The letter is back, under its own name, and MAIL.$$$ holds it.
  const std::vector<std::string> letter = {In("Liebe(r) && &&,\xff"), In("Gruss")};
  EXPECT_EQ(p.Text(), letter);
  EXPECT_EQ(p.app->editor.state.documentName, "NONAME.TXT");
  EXPECT_EQ(p.dir.Read("MAIL.$$$"), letter[0] + "\r\n" + letter[1] + "\r\n");
}

TEST(Letters, FormLettersToTheMarkedCards) {
  LetterRun p;
  {
    platform::MemoryBudget budget(platform::MemoryBudget::kDefaultLimit);
    db::Database db(budget);
    db::StartDatabase(db);
    address::CardFile cards(db);
    ASSERT_EQ(cards.Create(address::CardFileNames::ForBase("VU-ZEV")),
              address::OpenResult::kOpened);
    for (const char* name : {"Zorn", "Abel", "Meier", "Kunz"}) {
      address::CardRecord c;
      address::ClearCard(c);
      c.mark.Set(std::string(name) == "Meier" ? " " : "*");
      c.accessCode.Set(name);
      c.name.SetFullWidth(name);
      c.street.SetFullWidth(std::string("Weg ") + name);
      cards.Insert(c);
    }
    cards.Close();
  }
  p.Type("e");
  p.Type(".NAME, .STRASSE");
  p.Keys({k::kEsc});
  p.Type("iv");  // "VU-ZEV Serienbriefe"
  p.Expect("Wollen Sie 3 Serienbriefe drucken?");
  p.Type("j");
  p.Run();
  EXPECT_TRUE(p.ScreenShows("[ Brief/Drucker ]")) << p.Screen();
  EXPECT_EQ(p.dir.Read("LISTE.ASC"),
            In("Abel, Weg Abel\r\n") + In("Kunz, Weg Kunz\r\n") + In("Zorn, Weg Zorn\r\n"));
  EXPECT_EQ(p.Text(), std::vector<std::string>{In(".NAME, .STRASSE")});
}

TEST(Letters, TheConfiguredLetterheadAndTheChosenAddressMakeTheFrame) {
  LetterRun p("KOPF.KPF");
  p.dir.Write("KOPF.KPF", "Hans Schreiber\r\nAm Markt 1\r\n");
  p.Type("a");  // "Adressenverwaltung": the first card
  p.Keys({k::kEnter});
  p.Type("Meier");
  p.Keys({k::kEnter});
  for (const char* line : {"Meier", "Hans", "Meier GmbH", "", "Hauptstraße 5", "70173 Stuttgart"}) {
    p.Type(line);
    p.Keys({k::kEnter});
  }
  for (int i = 0; i < 5; ++i) p.Keys({k::kEnter});
  p.Keys({k::kEsc, k::kEsc});  // out of the module to the editor, and to the main menu
  p.Type("i");
  p.Type("b");  // "Briefkopf erstellen"
  p.Run();
  EXPECT_FALSE(p.Ended()) << p.Screen();
  const std::string nine(9, ' ');
  std::vector<std::string> text = p.Text();
  ASSERT_EQ(text.size(), 20u) << p.Screen();
  EXPECT_EQ(text[0], "Hans Schreiber");
  EXPECT_EQ(text[1], "Am Markt 1");
  EXPECT_EQ(text[10], nine + "Meier GmbH");
  EXPECT_EQ(text[11], nine + "Hans Meier");
  EXPECT_EQ(text[12], nine + platform::Utf8ToCp437("Hauptstraße 5"));
  EXPECT_EQ(text[14], nine + "70173 Stuttgart");
  EXPECT_EQ(text[19], nine + "Betreff");
}

}  // namespace
