// The "Drucken" menu's printouts: labels, address lists with their pages,
// the card form, for one, all or the marked cards, on a scripted LST1.
#include "address/address_printing.h"

#include "support/scripted_printer_ports.h"
#include "unit/address/module_fixture.h"

namespace {

using addresstest::Card;
using addresstest::k::kEsc;
using Lines = std::vector<std::string>;

// Connects the printing channel to scripted ports, so that what a printout sends ends up in the
// kLst1 target. Printed cuts those bytes into lines and Jobs counts the ended jobs. The answer
// scripts stay empty, so the printer is ready throughout.
struct AddressPrinting : addresstest::ModuleFixture {
  AddressPrinting() {
    printing.driver.setName("TEST");
    printing.driver.port() = print::kPortLst1;
    printing.channel.SetPorts(&ports);
    printing.channel.Open();
  }
  // The ports are a member here and are destroyed before the inherited printing, so the channel is
  // closed while they still exist.
  ~AddressPrinting() override { printing.channel.Close(); }
  // Takes at most nine codes: the places after the last one are zeroed and the count is the
  // string's length. Escape and M give 27, 77, seven zeros and the count 2.
  void SetEntryCodes(int entry, const std::string& codes) {
    for (int q = 1; q <= 9; ++q)
      printing.driver.code(entry, q) =
          q <= int(codes.size()) ? uint8_t(codes[std::size_t(q - 1)]) : 0;
    printing.driver.codeCount(entry) = uint8_t(codes.size());
  }
  // The bytes printed so far (CP437), split at the line ends.
  Lines Printed() const {
    Lines lines;
    const std::string& bytes = ports.targets[platform::kLst1].received;
    // Start of the next line: for "ab" and "cd", each with CR LF, it goes 0, 4, 8. Ending at the
    // size shows that the last line was ended as well.
    std::size_t at = 0;
    for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(bytes.substr(at, end - at));
    EXPECT_EQ(at, bytes.size()) << "bytes after the last line end";
    return lines;
  }
  int Jobs() const { return ports.targets[platform::kLst1].jobs; }

  test::ScriptedPrinterPorts ports;
};

address::CardRecord Full(const std::string& code, const std::string& name, const std::string& first,
                         const std::string& company, const std::string& addition,
                         const std::string& street, const std::string& town, bool marked = false) {
  address::CardRecord c = Card(code, "", marked);
  c.name.SetFullWidth(platform::Utf8ToCp437(name));
  c.firstName.SetFullWidth(platform::Utf8ToCp437(first));
  c.company.SetFullWidth(platform::Utf8ToCp437(company));
  c.addition.SetFullWidth(platform::Utf8ToCp437(addition));
  c.street.SetFullWidth(platform::Utf8ToCp437(street));
  c.town.SetFullWidth(platform::Utf8ToCp437(town));
  return c;
}

// A label line of 31 columns, cut or padded. It counts bytes, so text with umlauts must be CP437
// already.
std::string Cut(const std::string& s) {
  std::string r = s.substr(0, 31);
  r.resize(31, ' ');
  return r;
}

// The cases fix which lines appear: the name gets "z.H." below a company or an addition, it is
// left out without a first name, and the lines below move up. The blank line between street and
// town stays.
TEST(AddressLabel, LinesFromTheCard) {
  const struct {
    const char* name;
    address::CardRecord card;
    Lines expected;  // lines 2.. until the last non-blank one
  } cases[] = {
      {"company and a person",
       Full("S", "Schulz", "Hans", "Meier GmbH", "", "Ring 3", "10115 Berlin"),
       {"    Meier GmbH", "    z.H. Hans Schulz", "    Ring 3", "", "    10115 Berlin"}},
      {"a person only",
       Full("S", "Schulz", "Hans", "", "", "Ring 3", "10115 Berlin"),
       {"    Hans Schulz", "    Ring 3", "", "    10115 Berlin"}},
      {"an addition above the person",
       Full("S", "Schulz", "Hans", "", "c/o Amt", "Ring 3", "Ulm"),
       {"    c/o Amt", "    z.H. Hans Schulz", "    Ring 3", "", "    Ulm"}},
      {"no first name: no name line",
       Full("S", "Schulz", "", "", "", "Ring 3", "Ulm"),
       {"    Ring 3", "", "    Ulm"}},
      {"all lines, the long ones cut",
       Full("S", "Schulz-Müller-Lüdenscheidt", "Hans-Joachim", "Meier GmbH", "Abteilung Einkauf",
            "Hauptstraße 5", "70173 Stuttgart-Bad Cannstatt"),
       {"    Meier GmbH", "    Abteilung Einkauf", "    z.H. Hans-Joachim Schulz-Mül",
        "    Hauptstraße 5", "", "    70173 Stuttgart-Bad Cannsta"}},
      {"blank fields count as empty",
       Full("S", "Schulz", "   ", "    ", "", "Ring 3", "Ulm"),
       {"    Ring 3", "", "    Ulm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto label = address::LabelLines(c.card);
    // The first label line is blank; the case's lines follow and empty ones fill up to
    // kLabelLines, so the whole label is compared.
    Lines expected = {""};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    expected.resize(address::kLabelLines);
    for (int i = 0; i < address::kLabelLines; ++i)
      EXPECT_EQ(label[std::size_t(i)], Cut(platform::Utf8ToCp437(expected[std::size_t(i)])))
          << "line " << i + 1;
  }
}

TEST(AddressList, LineFitsEachColumn) {
  // Three columns of 25, each followed by a blank: 3 * 26 = 78 characters.
  EXPECT_EQ(address::AddressListLine(Full("S", "Schulz", "Hans", "", "", "Ring 3", "10115 Berlin")),
            Cut("Schulz, Hans").substr(0, 25) + " " + Cut("Ring 3").substr(0, 25) + " " +
                Cut("10115 Berlin").substr(0, 25) + " ");
  const std::string longer =
      address::AddressListLine(Full("S", "Abcdefghijklmnopqrstuvwxyz", "Hans", "", "", "S", "T"));
  // The 26 letters lose their z, and the comma and first name with it; the blank between the
  // columns stays.
  EXPECT_EQ(longer.substr(0, 26), "Abcdefghijklmnopqrstuvwxy ");
  EXPECT_EQ(longer.size(), 78u);
}

// Cards K001..Kn, every third one marked.
std::vector<address::CardRecord> Numbered(int n) {
  std::vector<address::CardRecord> cards;
  char code[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(code, sizeof code, "K%03d", i);
    cards.push_back(
        Full(code, code, "Vorname", "", "", "Weg " + std::to_string(i), "Ort", i % 3 == 0));
  }
  return cards;
}

TEST_F(AddressPrinting, AListFillsPagesWithHeadings) {
  Open(Numbered(70));
  Current("K010");
  address::PrintAddressList(m, false);
  const Lines out = Printed();
  // A page is 3 blank lines, heading, rule, 64 cards and 3 blank lines: 5 + 64 + 3 = 72. The 6
  // cards left over still take a full second page, with K065 at 72 + 5 = 77.
  ASSERT_EQ(out.size(), 144u);  // two pages of 72 lines
  const std::string heading = "Name                      Straße                    Wohnort"_cp;
  for (int page : {0, 72}) {
    SCOPED_TRACE(page);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[std::size_t(page + i)], " ");
    EXPECT_EQ(out[std::size_t(page + 3)], heading);
    EXPECT_EQ(out[std::size_t(page + 4)].substr(0, 26), std::string(25, '-') + " ");
  }
  EXPECT_EQ(out[5].substr(0, 14), "K001, Vorname ");
  EXPECT_EQ(out[68].substr(0, 5), "K064,");  // 64 cards on the first page
  for (int i = 69; i < 72; ++i) EXPECT_EQ(out[std::size_t(i)], " ");
  EXPECT_EQ(out[77].substr(0, 5), "K065,");
  EXPECT_EQ(out[82].substr(0, 5), "K070,");
  for (std::size_t i = 83; i < out.size(); ++i) EXPECT_EQ(out[i], " ") << i;
  EXPECT_EQ(Jobs(), 1);
  // The current card and the file's position are as before.
  EXPECT_EQ(m.currentCard.accessCode.Text(), "K010");
  address::CardRecord next;
  // The list runs through the whole file, so its position has to be put back: the card after K010
  // must come next.
  ASSERT_TRUE(m.cards.Next(next));
  EXPECT_EQ(next.accessCode.Text(), "K011");
  EXPECT_FALSE(Showed("Ausdruck vom Benutzer abgebrochen"));
}

TEST_F(AddressPrinting, MarkedListOnShortPaperHasNoHeadings) {
  printing.driver.paperLength() = 10;
  Open(Numbered(40));
  address::PrintAddressList(m, true);
  const Lines out = Printed();
  // Every third of 40 cards makes 13. That is more than the 10 lines of the paper, and still no
  // page break or filling is put in.
  ASSERT_EQ(out.size(), 13u);  // the marked cards K003 .. K039, nothing filled
  for (int i = 0; i < 13; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "K%03d", 3 * (i + 1));
    EXPECT_EQ(out[std::size_t(i)].substr(0, 5), std::string(code) + ",");
  }
  EXPECT_EQ(m.currentCard.accessCode.Text(), "K001");
}

TEST_F(AddressPrinting, EscapeEndsTheListAndFillsThePage) {
  Open(Numbered(5));
  // Escape is waiting before the printing starts, yet K001 is printed before it takes effect. The
  // idle moment keeps the Enter after it for the box.
  hui.terminal.PushKey(kEsc);
  hui.terminal.PushIdle(1);
  hui.terminal.PushKey(13);  // closes the box
  ASSERT_TRUE(Run([&] { address::PrintAddressList(m, false); }));
  EXPECT_TRUE(Showed("Ausdruck vom Benutzer abgebrochen"));
  const Lines out = Printed();
  ASSERT_EQ(out.size(), 72u);
  EXPECT_EQ(out[5].substr(0, 5), "K001,");
  EXPECT_EQ(out[6], " ");
}

TEST_F(AddressPrinting, TheCardAsShownInElite) {
  SetEntryCodes(2, "\x1bM");
  SetEntryCodes(3, "\x1bP");
  Open({Full("Meier", "Meier", "Hans", "Meier GmbH", "", "Hauptstraße 5", "70173 Stuttgart")});
  address::PrintCardScreen(m);
  const Lines out = Printed();
  // The code line of entry 2, 18 lines of the form, the code line of entry 3 and 7 blank lines: 27
  // together.
  ASSERT_EQ(out.size(), 1u + 18 + 1 + 7);
  EXPECT_EQ(out[0], "\x1bM");
  EXPECT_EQ(out[1], " Zugriffscode....: Meier");
  EXPECT_EQ(out[3], " Name............: Meier");
  EXPECT_EQ(out[7], " Straße/Postfach.: Hauptstraße 5"_cp);
  EXPECT_EQ(out[17], std::string(56, '\xc4'));  // the form's lower frame
  EXPECT_EQ(out[18], " ");                      // below the form: nothing of the screen
  EXPECT_EQ(out[19], "\x1bP");
  for (int i = 20; i < 27; ++i) EXPECT_EQ(out[std::size_t(i)], " ");
  EXPECT_EQ(Jobs(), 1);
}

TEST_F(AddressPrinting, MarkedCardsAndLabelsAsOneJobEach) {
  Open({Full("A", "Abel", "Anna", "", "", "Weg 1", "Ulm", true),
        Full("B", "Berger", "Ute", "", "", "Platz 2", "Köln"),
        Full("C", "Christ", "Eva", "Christ AG", "", "Ring 3", "Bonn", true)});
  Current("B");
  const int windows = hui.ui.screen.OpenWindows();
  address::PrintCards(m, true);
  Lines out = Printed();
  // Each card takes 27 lines here too, so C begins at 27 and its first form line is 28.
  ASSERT_EQ(out.size(), 2u * 27);
  EXPECT_EQ(out[1], " Zugriffscode....: A");
  EXPECT_EQ(out[28], " Zugriffscode....: C");
  EXPECT_EQ(Jobs(), 1);
  // The number counts printed cards: C is the third in the file but the second printed.
  EXPECT_TRUE(Shows("Drucke Karte Nr. 2"));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "B");
  EXPECT_TRUE(Shows("Zugriffscode....: B"));  // the form shows the current card

  // Only the bytes are cleared; the job count runs on, so the one job of the labels makes it 2
  // below.
  ports.targets[platform::kLst1].received.clear();
  address::PrintLabels(m);
  out = Printed();
  ASSERT_EQ(out.size(), 2u * 9);
  EXPECT_EQ(out[1], Cut("    Anna Abel"));
  EXPECT_EQ(out[9 + 1], Cut("    Christ AG"));
  EXPECT_EQ(out[9 + 2], Cut("    z.H. Eva Christ"));
  EXPECT_EQ(out[8], " ");
  EXPECT_EQ(Jobs(), 2);
  EXPECT_TRUE(Shows("Drucke Etikett Nr. 2"));
  EXPECT_EQ(m.currentCard.accessCode.Text(), "B");
  EXPECT_EQ(hui.ui.screen.OpenWindows(), windows);
  ExpectSound();
}

TEST_F(AddressPrinting, AnInteractiveLabelIsChangedAndPrintedPerYes) {
  Open({Full("A", "Abel", "Anna", "", "", "Weg 1", "Ulm")});
  // Down goes to the second label line, which holds the name. The typed text replaces its first
  // eight characters, and as Anna and Frau are equally long, Abel stays in place.
  Keys({addresstest::k::kDown});
  Type("    Frau");
  Keys({kEsc});
  Type("j");  // "Ja": one label
  Type("j");  // and another
  Type("n");
  ASSERT_TRUE(Run([&] { address::PrintLabel(m, false); }));
  EXPECT_TRUE(Showed("Adressen-Etikett"));
  EXPECT_TRUE(Showed("Etikett drucken"));
  const Lines out = Printed();
  // Two labels of 9 lines; unlike with PrintLabels, each is a job of its own.
  ASSERT_EQ(out.size(), 18u);
  EXPECT_EQ(out[1], Cut("    Frau Abel"));
  EXPECT_EQ(out[9 + 1], Cut("    Frau Abel"));
  EXPECT_EQ(Jobs(), 2);
  EXPECT_FALSE(Shows("Adressen-Etikett"));
}

}  // namespace
