// The help-file compiler: sources to RA-ZODO.HLP and back, the faults it
// refuses with file and line, the help texts of the program as built, and
// the binary as the build runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "address/module_menus.h"
#include "editor/main_menu.h"
#include "help_source.h"
#include "support/editor_fixture.h"
#include "ui/help_file.h"

namespace {

namespace fs = std::filesystem;
namespace help = ui::help;

// The build directory: the test programs live in its "tests" folder.
fs::path BuildDirectory() {
  // The link /proc/self/exe leads to the running test program; the first parent_path drops its
  // file name, the second the "tests" folder. Moving the test programs to another depth would
  // break this.
  return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

fs::path SourceDirectory() {
  return RAZODO_SOURCE_DIR;
}

// Binary mode keeps the bytes as they are, which the record offsets depend on. A file that cannot
// be opened gives an empty string rather than an error, so callers notice it only through their
// own checks.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Compile(const std::string& source) {
  hilfwerk::Compiler c;
  c.Add("hilfe.txt", source);
  // The streamed message is evaluated only when the check fails, so front() is not reached while
  // the list is empty.
  EXPECT_TRUE(c.Problems().empty()) << c.Problems().front().message;
  return c.Output();
}

TEST(Hilfwerk, SourceCompilesToScrambledRecordsAndDumpsBackUnchanged) {
  const std::string source =
      "vor dem ersten Thema\n"
      "* 1 2 Hauptmenü: Laden\n"
      ".Text laden (F3)\n"
      "Lädt einen Text; Größe ◄┘ ↑↓ ß é § ½\n"
      "\n"
      " .BF Fettdruck ein\n"
      "*8888\n"
      ".Titel mit Endzeichen\u00a0\n"
      "12345678901234567890123456789012345678901234567890\n";
  const std::string file = Compile(source);
  // Nine source lines make nine records of fixed size, counting the text before the first marker
  // and the empty line. The check has to stop the test on failure, because the offsets below would
  // lie outside a shorter file.
  ASSERT_EQ(file.size(), 9u * help::kRecordSize);
  // The marker in plain text, the title scrambled after its first character.
  EXPECT_EQ(file.substr(help::kRecordSize, 23), "\x16* 1 2 Hauptmen\x81: Laden");
  // Byte 0 of a record is the length in CP437 characters, 16 for ".Text laden (F3)". The text
  // begins at byte 1, so the position within the line and the offset within the record are the
  // same number, and ScrambleMask takes that number.
  EXPECT_EQ(uint8_t(file[2 * help::kRecordSize]), 16);
  EXPECT_EQ(file[2 * help::kRecordSize + 1], '.');
  EXPECT_EQ(uint8_t(file[2 * help::kRecordSize + 2]), uint8_t('T' ^ 0x40));
  // The title's end character is byte 255; the empty line an empty record.
  EXPECT_EQ(uint8_t(file[7 * help::kRecordSize + 22]), uint8_t(0xFF ^ help::ScrambleMask(22)));
  EXPECT_EQ(file[4 * help::kRecordSize], 0);
  std::string problem;
  // The way back restores the UTF-8 text byte for byte, with byte 255 turned into the no-break
  // space again.
  EXPECT_EQ(hilfwerk::Dump(file, problem), source);
  EXPECT_EQ(problem, "");
  // Windows line ends are read as well.
  EXPECT_EQ(Compile("* 1 1\r\nText\r\n"), Compile("* 1 1\nText\n"));
}

TEST(Hilfwerk, ScrambleInvertsOneBitPerPositionAfterTheFirst) {
  std::set<uint8_t> bits;
  for (int p = 2; p <= 9; ++p) {
    const uint8_t m = help::ScrambleMask(p);
    // Taking m & (m - 1) clears the lowest set bit, so the result is zero when no second bit is
    // set.
    EXPECT_EQ(m & (m - 1), 0) << p;  // exactly one bit
    bits.insert(m);
  }
  EXPECT_EQ(bits.size(), 8u);  // eight positions use all eight bits
  // A mask of 0 keeps the first character readable in the file, as the 'Z' below shows, so '*' and
  // '.' at the start of a line stay visible too.
  EXPECT_EQ(help::ScrambleMask(1), 0);
  const std::string line = "Zeile mit \x84\x94\x81 und \xFF";
  EXPECT_NE(help::Scramble(line), line);
  EXPECT_EQ(help::Scramble(line)[0], 'Z');
  // Inverting the same bits a second time restores the text, so one function serves both
  // directions.
  EXPECT_EQ(help::Scramble(help::Scramble(line)), line);
}

TEST(Hilfwerk, FaultsAreNamedWithFileAndLine) {
  // One character more than the 50 a line may have.
  const std::string longLine(51, 'x');
  const struct {
    const char* name;
    std::string source;
    // The line is counted from 1 and is where the fault stands; for a repeated key that is the
    // second marker, while the message points back to the first.
    int line;
    const char* message;
  } cases[] = {
      {"51 characters", "* 1 1\n" + longLine + "\n", 2, "51 Zeichen, erlaubt sind 50"},
      {"a character CP437 lacks", "* 1 1\nPreis 5 €\n", 2, "U+20AC \"€\""},
      {"a tab", "* 1 1\na\tb\n", 2, "U+0009 gibt es in Codepage 437 nicht"},
      {"not UTF-8",
       "* 1 1\nGr\xF6\xDF"
       "e\n",
       2, "kein gültiges UTF-8"},
      {"a marker without two numbers", "*1 1\n", 1, "zwei rechtsbündigen Zahlen"},
      {"a text line beginning with *", "* 1 1\n*.TXT zeigt alle\n", 2, "Leerstelle davor"},
      {"leading zeros", "*0101\n", 1, "zwei rechtsbündigen Zahlen"},
      {"the start of the file", "* 0 0\n", 1, "Anfang der Datei"},
      {"a key twice", "* 1 1\n.A\n* 1 1 wieder\n", 3, "steht schon in hilfe.txt:1"},
      {"a second title", "* 1 1\n.A\n.B\n", 3, "schon einen Titel"},
      {"a title after text", "* 1 1\nText\n.BF ein\n", 3, "Titel muss vor dem Text"},
      {"a title too wide for the frame", "* 1 1\n." + std::string(37, 'T') + "\n", 2,
       "37 Zeichen, der Fensterrahmen zeigt höchstens 36"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hilfwerk::Compiler compiler;
    compiler.Add("hilfe.txt", c.source);
    // Each source must give exactly one problem, so a fault may not set off further reports about
    // the lines after it. The assertion also protects the access to the first element.
    ASSERT_EQ(compiler.Problems().size(), 1u);
    const hilfwerk::Problem& p = compiler.Problems()[0];
    EXPECT_EQ(p.file, "hilfe.txt");
    EXPECT_EQ(p.line, c.line);
    // Only a part of the message is compared, enough to tell the faults apart without fixing the
    // whole wording.
    EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
  }
  // A title of 36 characters and one with the end character fit.
  hilfwerk::Compiler fits;
  // Neither the leading dot nor the no-break space at the end counts towards the 36, so the second
  // title passes with 38 characters on its source line.
  fits.Add("a.txt",
           "* 1 1\n." + std::string(36, 'T') + "\n* 1 2\n." + std::string(36, 'T') + "\u00a0\n");
  EXPECT_TRUE(fits.Problems().empty());
}

TEST(Hilfwerk, TopicsOfMoreThan99LinesAndKeysAcrossFiles) {
  std::string topic = "* 2 1\n.Titel\n";
  for (int i = 1; i <= 100; ++i) topic += "Zeile " + std::to_string(i) + "\n";
  hilfwerk::Compiler c;
  c.Add("eins.txt", topic);
  c.Add("zwei.txt", "* 3 1\n* 2 1\n");
  ASSERT_EQ(c.Problems().size(), 2u);
  EXPECT_EQ(c.Problems()[0].line, 102);
  EXPECT_NE(c.Problems()[0].message.find("mehr als 99 Zeilen"), std::string::npos);
  // Keys are compared across all sources added to the same compiler. The problem carries the later
  // file and line, and the message names the earlier place.
  EXPECT_EQ(c.Problems()[1].file, "zwei.txt");
  EXPECT_EQ(c.Problems()[1].line, 2);
  EXPECT_NE(c.Problems()[1].message.find("eins.txt:1"), std::string::npos);
}

TEST(Hilfwerk, DumpOfADamagedFileGivesTheWholeRecords) {
  std::string file = Compile("* 1 1\nText\n");
  // These four bytes are less than a whole record. The literal is split because a, b and c are hex
  // digits and would be drawn into the escape.
  file +=
      "\x03"
      "abc";
  std::string problem;
  // The damage is reported through the second argument, while the complete records are still
  // returned.
  EXPECT_EQ(hilfwerk::Dump(file, problem), "* 1 1\nText\n");
  EXPECT_NE(problem.find("unvollständigen Datensatz (4 Bytes)"), std::string::npos);
  // A length byte above 50 counts as 50.
  help::Record r = help::Encode("Text");
  r[0] = 200;
  EXPECT_EQ(help::Decode(r).size(), 50u);
}

// The help file built beside the program is the help texts, in name order.
TEST(Hilfwerk, TheBuiltHelpFileIsTheHelpTexts) {
  std::vector<fs::path> sources;
  for (const auto& e : fs::directory_iterator(SourceDirectory() / "data" / "help"))
    if (e.path().extension() == ".txt") sources.push_back(e.path());
  // A directory iterator delivers its entries in no particular order, but the help file holds the
  // texts in name order.
  std::sort(sources.begin(), sources.end());
  // Without sources the expected text would be empty, and the comparison below would say nothing
  // about the help texts.
  ASSERT_FALSE(sources.empty());
  std::string all;
  for (const fs::path& p : sources) all += ReadFile(p);
  std::string problem;
  const std::string file = ReadFile(BuildDirectory() / "RA-ZODO.HLP");
  // The comparison is exact, so the help texts must have the form Dump writes, with "\n" as the
  // line end; sources with "\r\n" compile as well but would not match here.
  EXPECT_EQ(hilfwerk::Dump(file, problem), all);
  EXPECT_EQ(problem, "");
}

// Every item of every menu of the main program has its topic, and so has the
// general help.
TEST(Hilfwerk, EveryMenuItemHasHelp) {
  const std::string file = ReadFile(BuildDirectory() / "RA-ZODO.HLP");
  std::set<std::string> keys;
  // The condition lets only whole records through, so the copy never reads past the end of the
  // file.
  for (std::size_t at = 0; at + help::kRecordSize <= file.size(); at += help::kRecordSize) {
    help::Record r;
    std::copy(file.begin() + long(at), file.begin() + long(at + help::kRecordSize), r.begin());
    const std::string line = help::Decode(r);
    // Only the fixed-width start of the marker is kept. A heading behind it, as in "* 1 2
    // Hauptmenü: Laden", is no part of the key that TopicKey builds from the menu and item
    // numbers.
    if (help::KindOf(line) == help::Kind::Marker) keys.insert(line.substr(0, help::kKeyLength));
  }
  test::EditorFixture f;
  editor::MainMenu mainMenu;
  const editor::MainMenuTables tables(f.ed, mainMenu);
  std::vector<ui::HelpTopic> topics = {{6, 1}, {88, 88}};  // the control-code menu shows item 1
  // The topics come from the menu tables the program itself uses, so a new item in one of them is
  // checked at once. A new table has to be added to this list or the one below.
  for (const ui::MenuTable* t :
       {&tables.main, &tables.block, &tables.cursor, &tables.format, &tables.letter})
    for (const ui::MenuItem& row : t->items) topics.push_back(row.help);
  // The address module's bar and submenus (help contexts 10 to 14).
  db::Database db(f.hui.budget);
  print::Printing printing(f.hui.ui);
  address::Module module(f.hui.ui, db, printing);
  const address::ModuleMenus moduleMenus(module);
  for (const ui::MenuTable* t : {&moduleMenus.bar, &moduleMenus.card, &moduleMenus.search,
                                 &moduleMenus.marks, &moduleMenus.print})
    for (const ui::MenuItem& row : t->items) topics.push_back(row.help);
  for (const ui::HelpTopic& topic : topics)
    EXPECT_TRUE(keys.count(help::TopicKey(topic.menu, topic.item)))
        << topic.menu << ", " << topic.item;
}

// The program as the build runs it.
class HilfwerkBinary : public ::testing::Test {
 protected:
  test::TempDirectory dir;
  // The output files are named without a directory, and the tests read out.txt back through dir,
  // so this relies on the temporary directory being the current one. Each call overwrites the
  // output of the one before.
  int Run(const std::string& args, std::string& err) {
    // The quotes let the build path contain blanks. The arguments go to the shell as they stand
    // and are split at blanks.
    const std::string command =
        "'" + (BuildDirectory() / "hilfwerk").string() + "' " + args + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    err = ReadFile("err.txt");
    // std::system returns a wait status from which the exit code has to be extracted. A program
    // ended by a signal gives -1, which none of the tests expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(HilfwerkBinary, BuildFailsOnAFaultAndLeavesNoHelpFile) {
  dir.Write("gut.txt", "* 1 1\n.Titel\nText\n");
  dir.Write("schlecht.txt", "* 1 2\nPreis: 5 €\n");
  // A help file is already there, so the check further down shows that a failed build removes it
  // and does not merely refrain from writing.
  dir.Write("ALT.HLP", "alt");
  std::string err;
  EXPECT_EQ(Run("build ALT.HLP gut.txt schlecht.txt", err), 1);
  EXPECT_NE(err.find("schlecht.txt:2: das Zeichen U+20AC"), std::string::npos) << err;
  EXPECT_FALSE(dir.Exists("ALT.HLP"));

  EXPECT_EQ(Run("build NEU.HLP gut.txt", err), 0) << err;
  EXPECT_EQ(Run("dump NEU.HLP", err), 0) << err;
  EXPECT_EQ(dir.Read("out.txt"), "* 1 1\n.Titel\nText\n");
  // Exit code 2 stands for a file that cannot be read or missing arguments, as opposed to 1 for a
  // fault in the sources.
  EXPECT_EQ(Run("dump FEHLT.HLP", err), 2);
  EXPECT_EQ(Run("", err), 2);
}

}  // namespace
