/*
 * Checks which bytes reach a print file or printer port for given text, depending on the codes,
 * commands and character table set in the driver. Most tests build a fresh fixture, choose a
 * channel with Use, fill in codes, send text through PrintLine or PrintDocument and compare the
 * file, which File reads only after closing the channel. One test feeds LineEvents straight into a
 * recording sink instead and so sees the steps before they become bytes.
 */
#include "print/pipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/printing.h"
#include "unit/print/print_fixture.h"

namespace {

using print::kPortAsc;
using print::kPortTxt;

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

struct LineCase {
  const char* name;
  std::string line;
  std::string expected;  // the print file's bytes
  // The defaults let a row stop after its expected bytes when it prints to the ASC channel without
  // a margin.
  int port = kPortAsc;
  int margin = 0;
};

// Bold 27 69 / 27 70, the control wrapper 27 54 / 27 55, and ".BI" with the
// three codes 27 0 15: every line through PrintLine into a print file.
TEST(Pipeline, LinesBecomeTheDriversBytes) {
  // Literals are broken up after \x1b and \x07 where a hex digit such as E, F, 6 or 7 follows,
  // because a hex escape takes in every hex digit behind it. Rows with a byte 0 give the length,
  // since a plain literal would end there.
  const std::vector<LineCase> cases = {
      {"commands anywhere in the line", "ab.BFcd.EFef",
       "ab\x1b"
       "Ecd\x1b"
       "Fef\r\n"},
      {"lower case is no command", "a.bf", "a.bf\r\n"},
      {"a TXT file leaves the codes out", "x.BFy", "xy\r\n", kPortTxt},
      {"a control character is wrapped", "a\x07z",
       "a\x1b"
       "6\x07\x1b"
       "7z\r\n"},
      {"a TXT file sends control characters bare", "a\x07z", "a\x07z\r\n", kPortTxt},
      {"a form feed line is the form feed alone", "\fabc", "\f", kPortAsc, 3},
      {"an empty line is the margin, a blank and the line end", "", "   \r\n", kPortAsc, 2},
      {"bytes 0 are left out", std::string("a\0b", 3), "ab\r\n"},
      {"a form feed behind bytes 0 still counts", std::string("\0\fx", 3), "\f"},
      {"zero bytes in the codes are sent", ".BI", std::string("\x1b\x00\x0f\r\n", 5)},
      {"adjacent commands", ".BF.EF", "\x1b" "E\x1b" "F\r\n"},
      {"a broken command before a whole one", ".B.BF", ".B\x1b" "E\r\n"},
      {"no command across a control character", ".B\x07" "F",
       ".B\x1b"
       "6\x07\x1b"
       "7F\r\n"},
      {"spare entries never match", "a.  b", "a.  b\r\n"},
      {"the paragraph mark goes through the table", "ab\xff", "ab\xff\r\n"},
      {"the margin is blanks in front", "x", "    x\r\n", kPortAsc, 4},
      {"a line is cut at 255 bytes", Repeat("x", 300), Repeat("x", 255) + "\r\n"},
  };
  for (const LineCase& c : cases) {
    test::PrintFixture f;
    f.Use(c.port);
    // The entries belong to fixed commands: 8 is sent for .BF, 9 for .EF, 12 for .BI, and 16 and
    // 17 go before and after a control character.
    f.SetCodes(8, "\x1b" "E");
    f.SetCodes(9, "\x1b" "F");
    // SetCodes takes the code count from the string's size, so without the length 3 only the 27
    // would be stored.
    f.SetCodes(12, std::string("\x1b\x00\x0f", 3));
    f.SetCodes(16, "\x1b" "6");
    f.SetCodes(17, "\x1b" "7");
    // An empty line with margin 2 comes out as three blanks, two for the margin and one for the
    // line itself, while a form feed line drops even a margin of 3.
    f.p.driver.leftMargin() = uint8_t(c.margin);
    f.p.PrintLine(c.line);
    EXPECT_EQ(f.File(c.port == kPortTxt ? "TEST.TXT" : "TEST.ASC"), c.expected) << c.name;
  }
}

TEST(Pipeline, MatchingUsesTheTranslatedBytesAndTheDriversCommands) {
  test::PrintFixture f;
  f.Use(kPortAsc);
  f.SetCodes(8, "B");
  f.p.driver.charTable()['x'] = '.';  // "xBF" prints as ".BF"
  f.p.driver.charTable()[255] = ' ';
  f.p.driver.setCommand(21, "#Q ");  // two characters after trimming: never matches
  f.p.driver.setCommand(20, "*R*");
  f.SetCodes(20, "!");
  // The table is applied before commands are looked for: "xBF" becomes ".BF" and sends "B", "#Q "
  // stays text, "*R*" sends "!" and byte 255 ends up as a blank.
  f.p.PrintLine("xBF#Q *R*\xff");
  EXPECT_EQ(f.File("TEST.ASC"), "B#Q ! \r\n");
}

TEST(Pipeline, WithoutADriverCommandsVanish) {
  test::PrintFixture f;
  f.SetCodes(8, "\x1b" "E");
  f.p.driver.port() = kPortAsc;  // no name: the channel falls back to LST1
  // The port was set without Use, which would also have given a name, so the channel has to be
  // opened again to take up the change.
  f.p.channel.Open();
  // The command is still taken out of the text, but the codes stored in entry 8 are not sent.
  f.p.PrintLine("a.BFb");
  EXPECT_EQ(f.p.channel.channelIndex, 0);
  EXPECT_EQ(f.ports.targets[platform::kLst1].received, "ab\r\n");
}

// What a page renderer gets: the document's text beside the mapped bytes.
TEST(Pipeline, EventsCarryTextCommandsAndControls) {
  // Writing every call into one string checks the order of the events along with their contents.
  struct Recorder : print::PrintSink {
    std::string log;
    void Text(std::string_view s, std::string_view m) override {
      log += "T(" + std::string(s) + "|" + std::string(m) + ")";
    }
    void Command(int k) override { log += "C" + std::to_string(k); }
    void Control(uint8_t s, uint8_t m) override {
      log += "K" + std::to_string(s) + "/" + std::to_string(m);
    }
    void LineEnd() override { log += "E"; }
    void FormFeed() override { log += "F"; }
  };
  print::PrinterDriver d;
  print::ResetDriver(d);
  d.leftMargin() = 1;
  d.charTable()[0x84] = '{';  // ä
  d.charTable()['~'] = 7;
  print::CommandMatcher m;
  Recorder r;
  // Margin 1 gives the first T( | ). '~' is mapped to 7, so it arrives as the control event 126/7
  // although its source byte is printable. The form feed line adds only F, without margin or line
  // end.
  print::LineEvents(d, m, "\x84.BUx~y.EU", r);
  print::LineEvents(d, m, "\f", r);
  EXPECT_EQ(r.log, "T( | )T(\x84|{)C14T(x|x)K126/7T(y|y)C15EF");
}

// linesPerPage 66: lines 1..66, 6 blank lines, 67..70, 62 blank, 6 blank.
TEST(Pipeline, DocumentPagesAreFilled) {
  for (int n : {70, 66}) {
    test::PrintFixture f;
    f.Use(kPortAsc);
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("L" + std::to_string(i));
    EXPECT_TRUE(print::PrintDocument(f.p, test::PrintFixture::Document(lines), false));
    std::string expected;
    const std::string blank = " \r\n";
    for (int i = 1; i <= std::min(n, 66); ++i) expected += "L" + std::to_string(i) + "\r\n";
    // A document of exactly 66 lines starts no second page, so only the six closing blank lines
    // follow. With 70 lines the second page holds four and needs 66 - 4 = 62 blank ones.
    if (n == 70) {
      expected += Repeat(blank, 6);
      for (int i = 67; i <= 70; ++i) expected += "L" + std::to_string(i) + "\r\n";
      expected += Repeat(blank, 62);
    }
    expected += Repeat(blank, 6);
    EXPECT_EQ(f.File("TEST.ASC"), expected) << n << " lines";
  }
}

TEST(Pipeline, PerforationNotBelowThePaperLengthMeansNoPages) {
  test::PrintFixture f;
  f.Use(kPortAsc);
  f.p.driver.paperLength() = 6;
  f.p.driver.perforation() = 6;
  // With both lengths at 6 nothing is left for text on a page, and the lines come out without any
  // filling. The blanks behind "b" do not reach the file.
  EXPECT_TRUE(print::PrintDocument(f.p, test::PrintFixture::Document({"a", "b  "}), false));
  EXPECT_EQ(f.File("TEST.ASC"), "a\r\nb\r\n");
}

TEST(Pipeline, PrintoutsOfOneRunAppendUntilTheChannelOpensAgain) {
  test::PrintFixture f;
  f.Use(kPortTxt);
  f.p.PrintLine("eins");
  { print::PrintJob job(f.p.channel); }
  f.p.PrintLine("zwei");
  f.p.channel.Close();
  EXPECT_EQ(f.dir.Read("TEST.TXT"), "eins\r\nzwei\r\n");
  // A print job that begins and ends on the open channel leaves the file going, but opening the
  // channel starts it afresh, so it is empty after the next close.
  f.p.channel.Open();
  EXPECT_EQ(f.File("TEST.TXT"), "");
}

}  // namespace
