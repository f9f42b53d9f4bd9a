// Letters: the placeholders of form letters, the data file, the runs over
// a data file and over the marked cards on a scripted LST1, the letterhead
// and the letter frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <utility>

#include "address/card_file.h"
#include "db/database.h"
#include "letters/form_letters.h"
#include "letters/letterhead.h"
#include "platform/cp437.h"
#include "support/faulty_files.h"
#include "support/headless.h"
#include "support/scripted_printer_ports.h"
#include "support/temp_directory.h"
#include "ui/strings.h"

namespace {

using Lines = std::vector<std::string>;

// Both names are given in UTF-8 and converted, because card fields hold CP437. ClearCard comes
// first so that the fields not set here start out cleared; tests that need a company, street or
// town set it on the returned card.
address::CardRecord Person(const std::string& code, const std::string& name,
                           const std::string& first, bool marked = false) {
  address::CardRecord c;
  address::ClearCard(c);
  c.mark.Set(marked ? "*" : " ");
  c.accessCode.Set(code);
  c.name.SetFullWidth(platform::Utf8ToCp437(name));
  c.firstName.SetFullWidth(platform::Utf8ToCp437(first));
  return c;
}

// The line is scanned from left to right, so "&&&" is one placeholder followed by a plain "&",
// while "& &" is none. A "!" straight after a placeholder is swallowed and comes back as the
// reformat flag: "&&!Rest" with "x" gives "xRest" and true.
TEST(FormLetterLines, DataPlaceholders) {
  const struct {
    const char* line;
    Lines values;
    const char* filled;
    bool reformat;
    std::size_t taken;
  } cases[] = {
      {"Sehr geehrte(r) && &&,", {"Frau", "Abel"}, "Sehr geehrte(r) Frau Abel,", false, 2},
      {"&&!Rest", {"x"}, "xRest", true, 1},
      {"&& und &&", {"eins"}, "eins und Fehler!", false, 1},
      {"&&&", {"a"}, "a&", false, 1},
      {"kein Platzhalter & &", {"a"}, "kein Platzhalter & &", false, 0},
      // A value is put in as it is: its own "&&" is no placeholder.
      {"&& &&", {"A&&B", "C"}, "A&&B C", false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::size_t next = 0;
    const letters::FilledLine f =
        letters::FillDataLine(c.line, [&]() -> std::optional<std::string> {
          // Running out is signalled by nullopt, for which the line gets "Fehler!". next does not
          // move then, so it counts only the values really handed over: "&& und &&" with one value
          // ends with next at 1.
          if (next == c.values.size()) return std::nullopt;
          return c.values[next++];
        });
    EXPECT_EQ(f.text, c.filled);
    EXPECT_EQ(f.reformat, c.reformat);
    EXPECT_EQ(next, c.taken);
  }
  // Cut at 140 characters; the paragraph mark stays at the end.
  const std::string mark(1, '\xff');
  // The value of 150 characters is longer than a whole line may be, so one placeholder is enough
  // to reach the limit.
  const auto fill = [](std::string_view line) {
    return letters::FillDataLine(line,
                                 [] { return std::optional<std::string>(std::string(150, 'v')); });
  };
  EXPECT_EQ(fill("&&").text, std::string(140, 'v'));
  // The paragraph mark counts towards the 140, so one more character of the value has to go: 139
  // of them plus the mark.
  EXPECT_EQ(fill("&&" + mark).text, std::string(139, 'v') + mark);
}

// Address placeholders are matched in capitals only. A field without content puts in nothing, but
// the characters around it stay: with no first name, ".VORNAME .NAME" keeps its blank and gives "
// Schulz". As with "&&", a "!" behind the name is dropped and asks for reformatting.
TEST(FormLetterLines, AddressPlaceholders) {
  address::CardRecord card = Person("S", "Schulz", "");
  card.company.SetFullWidth("Meier GmbH");
  // The value looks like a placeholder itself, which shows whether filled text is scanned a second
  // time.
  card.town.SetFullWidth(".NAME-Stadt");
  const struct {
    const char* line;
    const char* filled;
    bool reformat;
  } cases[] = {
      {".VORNAME .NAME", " Schulz", false},
      {"An .FIRMA, z.H. .NAME!", "An Meier GmbH, z.H. Schulz", true},
      {".name .Name .ORT", ".name .Name .NAME-Stadt", false},  // the value is not filled again
      {".ZUSATZ.STRASSE|", "|", false},
      {".NAME.NAME", "SchulzSchulz", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const letters::FilledLine f = letters::FillAddressLine(c.line, card);
    EXPECT_EQ(f.text, c.filled);
    EXPECT_EQ(f.reformat, c.reformat);
  }
}

// The encoding is judged from the bytes. "M\x81ller" is not valid UTF-8 and is kept as CP437,
// while "M\xc3\xbcller" is valid and is converted to the same value. badLine counts from 1, with 0
// for no error; one character that cannot be converted leaves no values at all, not even those of
// the lines before it.
TEST(FormLetterData, LinesInCp437OrUtf8) {
  const struct {
    const char* name;
    std::string bytes;
    Lines values;
    int badLine;
  } cases[] = {
      {"CP437 with CR LF", "M\x81ller\r\nAbel\r\n", {"M\x81ller", "Abel"}, 0},
      {"LF only, an empty value, no last line end", "a\n\nc", {"a", "", "c"}, 0},
      {"UTF-8",
       "M\xc3\xbcller\r\nStra\xc3\x9f"
       "e\r\n",
       {"M\x81ller",
        "Stra\xe1"
        "e"},
       0},
      {"UTF-8 with its mark", "\xef\xbb\xbf\xc3\xa4\r\n", {"\x84"}, 0},
      {"a character CP437 lacks",
       "Abel\r\n\xc5\x81"
       "\xc3\xb3"
       "d\xc5\xba\r\n",
       {},
       2},
      {"a Ctrl-Z ends the text",
       "a\r\n\x1a"
       "b\r\n",
       {"a"},
       0},
      {"a long line is cut", std::string(150, 'x'), {std::string(140, 'x')}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const letters::DataValues d = letters::ReadDataValues(c.bytes);
    EXPECT_EQ(d.lines, c.values);
    EXPECT_EQ(d.badLine, c.badLine);
  }
}

// Day and month are padded to two digits and the year is cut to its last two, so 5 March 1994
// gives "05.03.94".
TEST(Letterhead, TodayText) {
  EXPECT_EQ(letters::TodayText({1994, 3, 5}), "05.03.94");
  EXPECT_EQ(letters::TodayText({2026, 12, 16}), "16.12.26");
}

// Runs letters from the text store to a scripted printer port. Members are built in the order of
// their declaration, and ed, printing, address and l take references to those above them, so that
// order must be kept.
struct LettersTest : ::testing::Test {
  LettersTest() {
    ed.store.Create();
    ed.store.Clear();
    ed.store.unchanged = true;
    db::StartDatabase(db);
    printing.driver.setName("TEST");
    printing.driver.port() = print::kPortLst1;
    printing.driver.paperLength() = 0;  // no page filling: a copy is its lines
    // The scripted ports have to be in place before Open, so that the channel opens on them.
    printing.channel.SetPorts(&ports);
    printing.channel.Open();
  }
  // The body of a destructor runs before the members go, and ports, declared last, is the first to
  // go. Closing here means that the channel is closed while its ports still exist.
  ~LettersTest() override { printing.channel.Close(); }
  void SetText(const Lines& lines) {
    ed.store.Clear();
    // The store numbers its lines from 1, the vector from 0.
    for (std::size_t i = 0; i < lines.size(); ++i) ed.store.Put(int(i) + 1, lines[i]);
  }
  Lines Text() const {
    Lines out;
    for (int n = 1; n <= ed.store.highest; ++n) out.emplace_back(ed.store.Stored(n));
    return out;
  }
  // The printed lines (without the line ends).
  Lines Printed() const {
    Lines lines;
    const std::string& bytes = ports.targets[platform::kLst1].received;
    // Only text closed by CR LF counts as a line; a rest without a line end is left out of the
    // result. The search goes on two bytes further, behind the pair.
    for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(bytes.substr(at, end - at));
    return lines;
  }
  int Jobs() const { return ports.targets[platform::kLst1].jobs; }
  void Key(int code) {
    hui.terminal.PushIdle(1);
    // The second argument is true for printable ASCII only: 'j' (106) gives true, Enter (13) gives
    // false.
    hui.terminal.PushKey(uint8_t(code), code >= 32 && code < 127);
  }
  template <typename F>
  bool Run(F&& f) {
    return test::RunUntilTheScriptEnds(std::forward<F>(f));
  }
  bool Showed(const std::string& utf8) const { return hui.Showed(utf8); }

  test::TempDirectory dir;
  test::HeadlessUi hui;
  test::FaultyFiles files;
  editor::Editor ed{hui.ui, hui.budget, files};
  db::Database db{hui.budget};
  print::Printing printing{hui.ui};
  address::Module address{hui.ui, db, printing};
  letters::Letters l{ed, printing, address};
  test::ScriptedPrinterPorts ports;
};

// Each copy takes two values, so five values need three copies and the last one is a value short.
// If the shortage comes in the middle of a line, the placeholder becomes "Fehler!"; a line reached
// when no value is left stays as written, hence "von &&".
TEST_F(LettersTest, TwoPlaceholdersAndFiveDataLinesGiveThreeCopies) {
  const struct {
    const char* name;
    Lines letter;
    Lines printed;
  } cases[] = {
      {"both in one line",
       {"Liebe(r) && &&,", "Gruss"},
       {"Liebe(r) 1 2,", "Gruss", "Liebe(r) 3 4,", "Gruss", "Liebe(r) 5 Fehler!,", "Gruss"}},
      {"in two lines", {"An &&", "von &&"}, {"An 1", "von 2", "An 3", "von 4", "An 5", "von &&"}},
  };
  dir.Write("DATEN.TXT", "1\r\n2\r\n3\r\n4\r\n5\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one port. The received bytes are cleared for each case, but the job count
    // runs on and is therefore compared with its value before the run.
    ports.targets[platform::kLst1].received.clear();
    const int jobs = Jobs();
    SetText(c.letter);
    ed.state.documentName = "/irgendwo/BRIEF.TXT";
    // Cursor line and change flag get values other than those of a fresh document, so that a run
    // which reset them instead of restoring them would be noticed.
    ed.state.cursorLine = 2;
    ed.store.unchanged = false;
    // The name is given in small letters although the file is DATEN.TXT, so the run also has to
    // find it regardless of case.
    letters::PrintMailFromDataFile(l, "daten.txt");
    EXPECT_EQ(Printed(), c.printed);
    EXPECT_EQ(Jobs(), jobs + 3);
    // The letter is back as it was, under its own name.
    EXPECT_EQ(Text(), c.letter);
    EXPECT_EQ(ed.state.documentName, "/irgendwo/BRIEF.TXT");
    EXPECT_EQ(ed.state.cursorLine, 2);
    EXPECT_FALSE(ed.store.unchanged);
    // Undo never brings back a filled copy.
    while (ed.store.history.Undo()) EXPECT_EQ(Text(), c.letter);
    // The work file holds the letter with its placeholders, not the last filled copy.
    EXPECT_EQ(dir.Read("MAIL.$$$"), c.letter[0] + "\r\n" + c.letter[1] + "\r\n");
  }
  // The second run found the work file of the first and kept it as the backup, so this is the
  // letter of the first case.
  EXPECT_EQ(dir.Read("MAIL.BAK"), "Liebe(r) && &&,\r\nGruss\r\n");
}

// With the value put in, the first line is 36 characters long, beyond the right margin of 30. The
// paragraph of 47 characters is set anew on two lines, and with the empty line and the greeting
// that makes four. The greeting must still get the second value although the lines have moved.
TEST_F(LettersTest, AnExclamationMarkFormatsTheParagraphAndLaterPlaceholdersAreFilled) {
  ed.state.leftMargin = 1;
  ed.state.rightMargin = 30;
  const std::string mark(1, '\xff');
  SetText({"Hallo &&! und", "weiter so." + mark, "", "Gruss &&"});
  dir.Write("DATEN.TXT", "Anna Berta Clara Dora Emil\r\nFritz\r\n");
  letters::PrintMailFromDataFile(l, "DATEN.TXT");
  const Lines out = Printed();
  ASSERT_EQ(out.size(), 4u) << ::testing::PrintToString(out);  // two paragraph lines
  std::string words;
  // The words are collected without regard to where the lines break, so the test fixes the width
  // and the text but not the exact break. The last line is left out and checked by itself.
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    EXPECT_LE(ui::TrimRight(out[i]).size(), 30u) << out[i];
    std::istringstream in(out[i]);
    for (std::string w; in >> w;) words += w + " ";
  }
  EXPECT_EQ(words, "Hallo Anna Berta Clara Dora Emil und weiter so." + mark + " ");
  EXPECT_EQ(out.back(), "Gruss Fritz");
  EXPECT_EQ(Jobs(), 1);
  EXPECT_EQ(Text(), (Lines{"Hallo &&! und", "weiter so." + mark, "", "Gruss &&"}));
}

// A run goes on until the data is used up. A letter without "&&" takes no values and would never
// get there, so it is refused like a data file that is missing, empty or not convertible.
TEST_F(LettersTest, RunsThatWouldNotEndOrCannotStart) {
  hui.RecordFrames();
  dir.Write("DATEN.TXT", "1\r\n");
  dir.Write("UTF8.TXT",
            "Abel\r\n\xc5\x81"
            "\xc3\xb3"
            "d\xc5\xba\r\n");
  dir.Write("LEER.TXT", "");
  const struct {
    const char* name;
    Lines letter;
    const char* dataFile;
    const char* message;
  } cases[] = {
      {"no placeholder", {"Brief ohne Platzhalter"}, "DATEN.TXT", "keinen Platzhalter \"&&\""},
      {"no data file", {"&&"}, "FEHLT.TXT", "Keine Datendatei definiert!"},
      {"no name defined", {"&&"}, "", "Keine Datendatei definiert!"},
      {"an empty data file", {"&&"}, "LEER.TXT", "Die Datendatei ist leer!"},
      {"a character CP437 lacks", {"&&"}, "UTF8.TXT", "Zeile 2 der Datendatei"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(c.letter);
    // The key that closes the message has to be queued beforehand, as the call returns only after
    // the message has been answered.
    Key(13);
    ASSERT_TRUE(Run([&] { letters::PrintMailFromDataFile(l, c.dataFile); }));
    EXPECT_TRUE(Showed(c.message));
    EXPECT_EQ(Text(), c.letter);
  }
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(Jobs(), 0);
  // The refusals come before the letter is saved, so no work file is left behind.
  EXPECT_FALSE(dir.Exists("MAIL.$$$"));
}

TEST_F(LettersTest, LinksAtTheWorkFilesAreNotFollowed) {
  dir.Write("ZIEL.TXT", "fremd");
  // A relative link target is looked up from the directory of the link. If saving wrote through
  // this link, ZIEL.TXT would end up holding the letter instead of "fremd".
  std::filesystem::create_symlink("ZIEL.TXT", dir.Path() / "MAIL.$$$");
  std::filesystem::create_symlink("ZIEL.TXT", dir.Path() / "MAIL.BAK");
  dir.Write("DATEN.TXT", "1\r\n");
  SetText({"An &&"});
  letters::PrintMailFromDataFile(l, "DATEN.TXT");
  EXPECT_EQ(dir.Read("ZIEL.TXT"), "fremd");
  EXPECT_EQ(dir.Read("MAIL.$$$"), "An &&\r\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.Path() / "MAIL.$$$"));
  EXPECT_EQ(Printed(), (Lines{"An 1"}));
}

TEST_F(LettersTest, AFullDiskAtTheWorkFileStartsNoRun) {
  hui.RecordFrames();
  SetText({"An &&"});
  dir.Write("DATEN.TXT", "1\r\n2\r\n");
  // The failure is set for reserving space as well as for writing, so it strikes whichever of the
  // two saving does first.
  files.FailAt(1, {test::FaultyFiles::Step::Write, test::FaultyFiles::Step::Reserve}, true);
  Key(13);
  ASSERT_TRUE(Run([&] { letters::PrintMailFromDataFile(l, "DATEN.TXT"); }));
  EXPECT_TRUE(Showed("MAIL.$$$ konnte nicht gespeichert werden"));
  EXPECT_EQ(Text(), (Lines{"An &&"}));
  // Without a saved letter no copy is printed, although the data file would have been enough for
  // two.
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(Jobs(), 0);
}

// The cards go in as Zorn, Abel, Meier, Kunz and come out sorted by access code; Meier is not
// marked and gets no letter. The number in the question, 3, counts marked cards only.
TEST_F(LettersTest, ThreeMarkedCardsGiveThreeLettersInCodeOrder) {
  {
    address::CardFile cards(db);
    ASSERT_EQ(cards.Create(address::ModuleCardFile()), address::OpenResult::kOpened);
    for (const auto& c :
         {Person("Zorn", "Zorn", "Zacharias", true), Person("Abel", "Abel", "Anna", true),
          Person("Meier", "Meier", "", false), Person("Kunz", "Kunz", "Karl", true)})
      ASSERT_TRUE(cards.Insert(c));
    // The card file is closed before the run, which opens the same file through the address
    // module.
    cards.Close();
  }
  SetText({"Liebe(r) .VORNAME .NAME,"});
  hui.RecordFrames();
  Key('j');
  ASSERT_TRUE(Run([&] { letters::PrintMailFromAddresses(l); }));
  EXPECT_TRUE(Showed("Wollen Sie 3 Serienbriefe drucken?"));
  EXPECT_EQ(Printed(),
            (Lines{"Liebe(r) Anna Abel,", "Liebe(r) Karl Kunz,", "Liebe(r) Zacharias Zorn,"}));
  EXPECT_EQ(Jobs(), 3);
  EXPECT_EQ(Text(), (Lines{"Liebe(r) .VORNAME .NAME,"}));
  EXPECT_FALSE(address.letters.cards.IsOpen());
  EXPECT_EQ(hui.ui.screen.OpenWindows(), 0);
}

TEST_F(LettersTest, MarkedCardsThatAreNotThere) {
  hui.RecordFrames();
  SetText({".NAME"});
  Key(13);
  ASSERT_TRUE(Run([&] { letters::PrintMailFromAddresses(l); }));
  EXPECT_TRUE(Showed("Datenbank VU-ZEV konnte nicht ge"));
  // A failed open must not leave a new, empty card file behind.
  EXPECT_FALSE(dir.Exists("VU-ZEV.DAT"));
  {
    address::CardFile cards(db);
    ASSERT_EQ(cards.Create(address::ModuleCardFile()), address::OpenResult::kOpened);
    // The card is stored without a mark, so this time the file opens but there is nothing to
    // print.
    ASSERT_TRUE(cards.Insert(Person("Abel", "Abel", "Anna")));
    cards.Close();
  }
  Key(13);
  ASSERT_TRUE(Run([&] { letters::PrintMailFromAddresses(l); }));
  EXPECT_TRUE(Showed("Es sind keine Adressen markiert!"));
  EXPECT_EQ(Jobs(), 0);
}

TEST_F(LettersTest, TheLetterheadKeepsNineLines) {
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "Kopf " + std::to_string(i) + "\r\n";
  dir.Write("ZWOELF.KPF", twelve);
  dir.Write("DREI.KPF", "Firma\r\nStrasse\r\nOrt\r\n");
  dir.Write("LEER.KPF", "");
  // The order of the cases matters: an empty file counts as one empty line, and the missing file
  // after it shows that same count of 1 because nothing was loaded over it.
  const struct {
    const char* file;
    int count;
    const char* last;
  } cases[] = {{"ZWOELF.KPF", 9, "Kopf 9"},
               {"DREI.KPF", 3, "Ort"},
               {"LEER.KPF", 1, ""},
               {"FEHLT.KPF", 1, ""}};  // a missing file keeps the one loaded before
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    l.letterheadFile = c.file;
    letters::LoadLetterhead(l, false);
    EXPECT_EQ(l.letterheadCount, c.count);
    EXPECT_EQ(l.letterheadLines[std::size_t(c.count - 1)], c.last);
  }
}

TEST_F(LettersTest, TheFrameOfALetter) {
  dir.Write("DREI.KPF", "Firma\r\nStrasse\r\nOrt\r\n");
  l.letterheadFile = "DREI.KPF";
  letters::LoadLetterhead(l, false);
  address::CardRecord& card = address.currentCard;
  card = Person("S", "Schulz", "Hans");
  card.company.SetFullWidth("Meier GmbH");
  card.street.SetFullWidth("Ring 3");
  card.town.SetFullWidth("10115 Berlin");
  // Twelve lines reach into the address part: 4 to 10 must survive, while 11 and 12 are
  // overwritten.
  Lines text(12, "alt");
  SetText(text);
  letters::CreateLetterFrame(l);
  const std::string nine(9, ' ');
  // The expected date comes from the clock of the same screen, so the test does not depend on the
  // day it is run.
  const std::string date = letters::TodayText(hui.ui.screen.GetClock().Now());
  Lines expected = {"Firma",
                    "Strasse",
                    "Ort",
                    "alt",
                    "alt",
                    "alt",
                    "alt",
                    "alt",
                    "alt",
                    "alt",
                    nine + "Meier GmbH",
                    nine + "Hans Schulz",
                    nine + "Ring 3",
                    "",
                    nine + "10115 Berlin",
                    "",
                    "",
                    "",
                    std::string(59, ' ') + date,
                    nine + "Betreff"};
  EXPECT_EQ(Text(), expected);

  // A document of one line becomes 20 lines; a subject written stays.
  l.letterheadCount = 0;
  address::ClearCard(card);
  SetText({"Brief"});
  letters::CreateLetterFrame(l);
  EXPECT_EQ(ed.store.highest, 20);
  EXPECT_EQ(ed.store.Stored(1), "Brief");
  for (int n = 2; n <= 18; ++n) EXPECT_EQ(ed.store.Stored(n), "") << n;
  // The second call meets a subject line that is already filled and must not put "Betreff" over
  // it.
  ed.store.Put(20, "Betrifft: Ihre Anfrage");
  letters::CreateLetterFrame(l);
  EXPECT_EQ(ed.store.Stored(20), "Betrifft: Ihre Anfrage");
}

}  // namespace
