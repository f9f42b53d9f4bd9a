// The address module through the program's own keys: from the main menu and
// Alt-A, with its menu bar, hot keys, browser and boxes; afterwards the card
// file always passes the card-file analysis (what "kittwerk check" reports).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <utility>

#include "address/card_file.h"
#include "platform/cp437.h"
#include "platform/signals.h"
#include "support/program.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;
using Codes = std::vector<std::string>;

// The program in a fresh directory, typed into as a person types: the
// screen is shown before every key and nothing is typed ahead.
struct Session {
  test::ProgramRun p;
  void Keys(std::initializer_list<int> codes) { p.KeysOneByOne(codes); }
  void Type(const std::string& utf8) { p.TypeOneByOne(utf8); }
  // Checks the screen when the program has come this far.
  void Expect(const std::string& utf8) {
    p.Then([this, utf8] { EXPECT_TRUE(p.ScreenShows(utf8)) << utf8 << "\n" << p.Screen(); });
  }
  // The last Enter of each block of a card goes on to the next.
  void Card(const std::string& code, std::vector<std::string> lines) {
    p.TypeCard(code, std::move(lines));
  }
};

// The card file in the directory as kittwerk check sees it.
address::CardFileAnalysis Analysis() {
  return address::AnalyseCardFile(address::CardFileNames::ForBase("VU-ZEV"));
}

void ExpectSound(const address::CardFileAnalysis& a) {
  for (const auto& p : a.dataProblems) ADD_FAILURE() << platform::Cp437ToUtf8(p);
  for (const auto& p : a.indexProblems) ADD_FAILURE() << platform::Cp437ToUtf8(p);
  for (const auto& p : a.marksProblems) ADD_FAILURE() << platform::Cp437ToUtf8(p);
  EXPECT_TRUE(a.Sound());
}

Codes CardCodes(const address::CardFileAnalysis& a, bool markedOnly) {
  Codes codes;
  for (const auto& e : (markedOnly ? a.marks : a.index).entries) codes.push_back(e.key);
  return codes;
}

// The configured printer "LISTE" writes LISTE.ASC: no margin, 72 lines,
// every byte as it is.
void UseAscPrinter(Session& s) {
  s.p.UseAscPrinter();
}

std::string Pad(const std::string& utf8, std::size_t n) {
  std::string s = platform::Utf8ToCp437(utf8);
  s.resize(n, ' ');
  return s;
}

std::string AscLines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return bytes;
}

TEST(AddressModule, AFullSessionFromAnEmptyDirectory) {
  Session s;
  UseAscPrinter(s);
  s.Type("a");  // "Adressenverwaltung"
  s.Expect("A C H T U N G !");
  s.Keys({k::kEnter});
  s.Expect("Bitte geben Sie den ersten Datensatz ein");
  s.Card("Abel", {"Abel", "Anna", "", "", "Bahnhofstr. 1", "80331 München"});
  s.Expect("Karten:     1, davon markiert:     0");
  s.Keys({k::F(4)});
  s.Card("Meier", {"Meier", "Hans", "Meier GmbH", "", "Hauptstraße 5", "70173 Stuttgart", "0711",
                   "", "ruft abends an"});
  s.Keys({k::F(4)});
  s.Card("Schulz", {"Schulz", "Eva", "", "", "Ring 3", "10115 Berlin"});
  s.Keys({k::F(4)});
  s.Card("Zorn", {"Zorn", "", "", "", "Weg 9", "89073 Ulm"});
  s.Keys({k::F(4)});
  s.Card("Berger", {"Berger", "Ute", "", "", "Platz 2", "50667 Köln"});
  s.Expect("Karten:     5, davon markiert:     0");
  // The browser: Berger and Schulz marked with "+".
  s.Keys({k::kF10});
  s.Expect("Aufsteigend sortierte Karteikarten-Liste");
  s.Keys({k::kDown, '+', k::kDown, k::kDown, '+'});
  s.Expect("* Schulz");
  s.Keys({k::kEsc});
  s.Expect("Karten:     5, davon markiert:     2");
  // A word in the remarks: Meier is shown, the search stops there.
  s.Type("sb");
  s.Type("ABENDS");
  s.Keys({k::kEnter});
  s.Expect("Weitersuchen");
  s.Type("a");
  // The list and the labels of the marked cards.
  s.Type("d");
  s.Keys({k::kDown, k::kDown, k::kDown, k::kDown, k::kEnter});  // "Liste (markierte)"
  s.Type("d");
  s.Keys({k::kDown, k::kDown, k::kDown, k::kDown, k::kDown, k::kDown, k::kEnter});  // "Etiketten"
  // Delete Meier and bring the card back.
  s.Type("kl");
  s.Expect("Zugriffscode....: Schulz");
  s.Type("kw");
  s.Expect("Karte wurde wieder in die Datei eingefügt");
  s.Keys({k::kEnter});
  s.Expect("Zugriffscode....: Meier");
  // To the next marked card, Schulz, and a new code for it.
  s.Type("mn");
  s.Expect("Zugriffscode....: Schulz");
  s.Type("kz");
  s.Expect("Neuer Zugriffscode");
  s.Keys({k::Ctrl('Y')});
  s.Type("Schultze");
  s.Keys({k::kEnter});
  s.Expect("Zugriffscode....: Schultze");
  s.Keys({k::kEsc});  // leaves the module
  s.p.Run();
  EXPECT_FALSE(s.p.ScreenShows("VA-Vivuvu")) << s.p.Screen();
  for (const char* name : {"VU-ZEV.DAT", "VU-ZEV.ZPA", "VU-ZEV.TAG"})
    EXPECT_TRUE(s.p.dir.Exists(name));
  const auto a = Analysis();
  ExpectSound(a);
  EXPECT_EQ(CardCodes(a, false), (Codes{"Abel", "Berger", "Meier", "Schultze", "Zorn"}));
  EXPECT_EQ(CardCodes(a, true), (Codes{"Berger", "Schultze"}));
  // The cards as entered: full-width lines, the access code as typed.
  const auto& meier = a.records[std::size_t(a.index.entries[2].dataRef)];
  EXPECT_EQ(platform::Cp437ToUtf8(meier.street.Text()), "Hauptstraße 5" + std::string(24, ' '));
  EXPECT_EQ(meier.remarks[0].Text().substr(0, 14), "ruft abends an");
  EXPECT_EQ(meier.mark.Text(), "");

  std::string list = AscLines(
      {" ", " ", " ", Pad("Name                      Straße                    Wohnort", 59),
       "------------------------- ------------------------- --------------------",
       Pad("Berger, Ute", 26) + Pad("Platz 2", 26) + Pad("50667 Köln", 26),
       Pad("Schulz, Eva", 26) + Pad("Ring 3", 26) + Pad("10115 Berlin", 26)});
  for (int i = 7; i < 72; ++i) list += " \r\n";
  const std::string labels =
      AscLines({Pad("", 31), Pad("    Ute Berger", 31), Pad("    Platz 2", 31), Pad("", 31),
                Pad("    50667 Köln", 31), Pad("", 31), Pad("", 31), Pad("", 31), " "}) +
      AscLines({Pad("", 31), Pad("    Eva Schulz", 31), Pad("    Ring 3", 31), Pad("", 31),
                Pad("    10115 Berlin", 31), Pad("", 31), Pad("", 31), Pad("", 31), " "});
  EXPECT_EQ(s.p.dir.Read("LISTE.ASC"), list + labels);
}

TEST(AddressModule, AltAFromTheEditorAndTheHotKeysOfTheBar) {
  Session s;
  s.p.Keys({k::kEsc});  // to the editor
  s.Keys({k::AltLetter('A'), k::kEnter});
  s.Card("Abel", {"Abel"});
  s.Keys({'+'});
  s.Expect("Karten:     1, davon markiert:     1");
  s.p.Then([&] { EXPECT_EQ(s.p.app->ui.screen.Text(21, 5, 1), "*"); });
  // F2 inside the Karte submenu does nothing; in the bar it edits.
  s.Type("k");
  s.Keys({k::F(2)});
  s.Expect("[Karte]");
  s.Keys({k::kEsc});  // back to the bar
  s.Expect("[VA-Vivuvu]");
  s.Keys({k::F(2)});
  s.Type("Abel-Neu");
  s.Keys({k::kEsc});
  s.Keys({'-'});
  s.Expect("Karten:     1, davon markiert:     0");
  // With no card marked, "Nächste Karte" says so.
  s.Type("mn");
  s.Expect("Es sind keine Karten markiert");
  s.Keys({k::kEnter, k::kEsc});
  s.Expect("Zeile");  // the editor's status line is back
  s.p.Run();
  EXPECT_FALSE(s.p.Ended());
  const auto a = Analysis();
  ExpectSound(a);
  EXPECT_EQ(a.records[1].name.Text().substr(0, 8), "Abel-Neu");
}

TEST(AddressModule, F1ShowsTheHelpOfTheHighlightedItem) {
  Session s;
  // The help file as built beside the test programs' directory.
  const auto built = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
  std::filesystem::copy_file(built / "RA-ZODO.HLP", s.p.dir.Path() / "RA-ZODO.HLP");
  s.Type("a");
  s.Keys({k::kEnter});
  s.Card("Abel", {});
  s.Keys({k::kF1});
  s.Expect("Befehle für die angezeigte Karte");
  s.Keys({k::kEsc});
  s.Type("s");
  s.Keys({k::kDown, k::kF1});
  s.Expect("Wort in der Anschrift suchen");
  s.p.Run();
  EXPECT_FALSE(s.p.Ended());
}

TEST(AddressModule, AMissingIndexIsRebuiltFromTheCards) {
  Session s;
  s.Type("a");
  s.Keys({k::kEnter});
  s.Card("Abel", {"Abel"});
  s.Keys({k::F(4)});
  s.Card("Zorn", {"Zorn"});
  s.Keys({'+', k::kEsc});
  s.p.Run();
  std::filesystem::remove(s.p.dir.Path() / "VU-ZEV.ZPA");

  s.Type("a");
  s.Expect("fehlt oder ist beschädigt");
  s.Keys({k::kEnter});
  s.Expect("Index neu aufgebaut: 2 Karten, davon 1 markiert.");
  s.Keys({k::kEnter});
  s.Expect("Karten:     2, davon markiert:     1");
  s.Keys({k::kEsc});
  s.p.Run();
  const auto a = Analysis();
  ExpectSound(a);
  EXPECT_EQ(CardCodes(a, false), (Codes{"Abel", "Zorn"}));
  EXPECT_TRUE(s.p.dir.Exists("VU-ZEV.TAG.BAK"));
}

TEST(AddressModule, ACardFileItCannotUseIsLeftAlone) {
  const struct {
    const char* name;
    std::string data;
    bool locked;
    const char* message;
  } cases[] = {
      {"not a card file", std::string(1000, 'x'), false,
       "VU-ZEV.DAT ist keine lesbare Adressdatei."},
      {"held by another program", "", true, "wird gerade von einem anderen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.p.dir.Write("VU-ZEV.DAT", c.data);
    address::CardFileLock other;
    if (c.locked) {
      ASSERT_EQ(other.Acquire(address::CardFileNames::ForBase("VU-ZEV"), true), 0);
    }
    s.Type("a");
    s.Expect(c.message);
    s.Keys({k::kEnter});
    s.Expect("F1:Hilfe");  // back in the text
    s.p.Run();
    EXPECT_EQ(s.p.dir.Read("VU-ZEV.DAT"), c.data);
    EXPECT_FALSE(s.p.dir.Exists("VU-ZEV.ZPA"));
    EXPECT_FALSE(s.p.dir.Exists("VU-ZEV.TAG"));
  }
}

TEST(AddressModule, SelectAddressWithoutCardsCreatesNothing) {
  Session s;
  s.Type("i");  // "brIef/Drucker"
  s.Type("a");  // "Adresse auswählen"
  s.Expect("Keine Adressendaten gefunden!");
  s.p.Run();
  EXPECT_FALSE(s.p.dir.Exists("VU-ZEV.DAT"));
  EXPECT_FALSE(s.p.dir.Exists("VU-ZEV.ZPA"));
}

TEST(AddressModule, SelectAddressChoosesTheCurrentCard) {
  Session s;
  s.Type("a");
  s.Keys({k::kEnter});
  s.Card("Abel", {"Abel"});
  s.Keys({k::F(4)});
  s.Card("Zorn", {"Zorn", "", "", "", "Weg 9", "89073 Ulm"});
  s.Keys({k::kEsc, k::kEsc});  // out of the module, out of the text
  s.Type("ia");
  s.Expect("89073 Ulm");
  s.Keys({k::kDown, k::kEnter});
  s.p.Run();
  EXPECT_EQ(s.p.app->address.currentCard.accessCode.Text(), "Zorn");
  EXPECT_TRUE(s.p.ScreenShows("[ Brief/Drucker ]")) << s.p.Screen();
  EXPECT_FALSE(s.p.ScreenShows("Zugriffscode....:")) << s.p.Screen();
  ExpectSound(Analysis());
}

TEST(AddressModule, ASignalInTheModuleClosesTheCardFile) {
  platform::ClearSignals();
  Session s;
  s.Type("a");
  s.Keys({k::kEnter});
  s.Card("Abel", {"Abel"});
  for (int i = 0; i < 30; ++i) {
    s.Keys({k::F(4)});
    s.Card("K" + std::to_string(100 + i), {"Name"});
  }
  s.p.Then([] { platform::SimulateSignal(SIGTERM); });
  s.Keys({k::kDown});
  s.p.Run();
  platform::ClearSignals();
  EXPECT_TRUE(s.p.Ended());
  EXPECT_EQ(s.p.ExitCode(), 128 + SIGTERM);
  const auto a = Analysis();
  ExpectSound(a);
  EXPECT_EQ(a.cards, 31);
}

}  // namespace
