/*
 * Turns document lines with dot commands into pages of styled runs, and those pages into screen
 * cells for the preview. Lines go through one command matcher into one page layout, which starts a
 * new page when the paper length is reached or a form feed comes. Most expectations are short
 * texts built by Show, so a failure prints the whole page.
 */
#include "print/pages.h"
#include "print/preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ps = platform::page_style;
using print::Page;

// A page as text: "line@column/style:text" for each run, blank-separated.
std::string Show(const Page& page) {
  // Columns are fractions once narrow characters are used. "%g" keeps six significant digits,
  // which is why the expected texts hold 1.66667 and 2.2501.
  std::string s;
  for (const print::PageRun& r : page.runs) {
    if (!s.empty()) s += ' ';
    char column[16];
    std::snprintf(column, sizeof column, "%g", r.column);
    s += std::to_string(r.line) + "@" + column + "/" + std::to_string(r.style) + ":" + r.text;
  }
  return s;
}

// The reset supplies everything but these three values, which must each fit into a byte.
print::PrinterDriver Driver(int paper = 72, int perforation = 6, int margin = 0) {
  print::PrinterDriver d;
  print::ResetDriver(d);
  d.paperLength() = uint8_t(paper);
  d.perforation() = uint8_t(perforation);
  d.leftMargin() = uint8_t(margin);
  return d;
}

// Matcher and layout are shared by all the lines, so their order matters and a style left on would
// carry over. Finish closes the last page and hands over the result.
std::vector<Page> LayOutLines(const print::PrinterDriver& d,
                              const std::vector<std::string>& lines) {
  print::CommandMatcher m;
  print::PageLayout layout(d.paperLength());
  for (const std::string& line : lines) print::LineEvents(d, m, line, layout);
  return layout.Finish();
}

// One line each: where its characters stand and how they are printed.
TEST(PageLayout, DotCommandsSetTheStyleOfTheRuns) {
  struct Case {
    const char* name;
    std::string line;
    std::string page;
    int margin = 0;
  };
  // The style numbers are taken from the constants, so the expected texts follow if the bits
  // change.
  const std::string B = std::to_string(ps::kBold), U = std::to_string(ps::kUnderline),
                    W = std::to_string(ps::kDoubleWidth), E = std::to_string(ps::kElite),
                    S = std::to_string(ps::kCondensed), I = std::to_string(ps::kItalic),
                    G = std::to_string(ps::kDoubleStrike);
  // Positions add up from the widths before them. Two double-width characters take 4 columns, so "
  // c" starts at 4. Two elite ones take 5/6 each, together 1.66667; one condensed one adds about
  // 0.5834, which puts "d" at 2.2501. Styles combine as bits, and ending one leaves the others:
  // after .EF the "c" is italic only.
  const std::vector<Case> cases = {
      {"bold and underline", "a.BFb.EFc.BUd.EU", "0@0/0:a 0@1/" + B + ":b 0@2/0:c 0@3/" + U + ":d"},
      {"styles add up", ".BFa.BIb.EFc.EI",
       "0@0/" + B + ":a 0@1/" + std::to_string(ps::kBold | ps::kItalic) + ":b 0@2/" + I + ":c"},
      {"double width takes two columns", ".BDab.ED c", "0@0/" + W + ":ab 0@4/0: c"},
      {"elite and condensed are narrower", ".BEab.EE.BSc.ESd",
       "0@0/" + E + ":ab 0@1.66667/" + S + ":c 0@2.2501/0:d"},
      {"double strike", ".BGx.EG", "0@0/" + G + ":x"},
      {".IN ends every style", ".BF.BUa.INb",
       "0@0/" + std::to_string(ps::kBold | ps::kUnderline) + ":a 0@1/0:b"},
      {"a control character is its own glyph",
       "a\x07"
       "b",
       "0@0/0:a\x07"
       "b"},
      {"the document's bytes, not the table's; no paragraph mark", "\x84\xff", "0@0/0:\x84 "},
      {"the margin is blanks in front", "x", "0@0/0:   x", 3},
      {"an empty line is a blank", "", "0@0/0: "},
      {"the spare entries and the wrapper change nothing", ".BAa.EA", "0@0/0:a"},
  };
  for (const Case& c : cases) {
    const std::vector<Page> pages = LayOutLines(Driver(72, 6, c.margin), {c.line});
    // An assertion, because pages[0] is read next.
    ASSERT_EQ(pages.size(), 1u) << c.name;
    EXPECT_EQ(Show(pages[0]), c.page) << c.name;
  }
}

TEST(PageLayout, PagesEndAfterThePaperLengthAndAtFormFeeds) {
  const print::PrinterDriver d = Driver(3, 0);
  std::vector<Page> pages = LayOutLines(d, {"1", "2", "3", "4", "\f", "5", "", ""});
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Show(pages[0]), "0@0/0:1 1@0/0:2 2@0/0:3");
  EXPECT_EQ(Show(pages[1]), "0@0/0:4");
  EXPECT_EQ(Show(pages[2]), "0@0/0:5 1@0/0:  2@0/0: ");
  // Pages of nothing but blank lines at the end are left out; one page stays.
  EXPECT_EQ(LayOutLines(d, {"x", "", "", "", "", ""}).size(), 1u);
  // A document with no lines still gives one page, so a caller can always show the first.
  EXPECT_EQ(LayOutLines(d, {}).size(), 1u);
}

// The document as PrintDocument prints it: 72 lines with 6 over the
// perforation give 66 document lines a sheet.
TEST(PageLayout, ADocumentIsLaidOutAsItIsPrinted) {
  std::vector<std::string> lines;
  // The blanks at the end of each line are there to be cut: the runs below read "L66" and "L67"
  // without them.
  for (int i = 1; i <= 70; ++i) lines.push_back("L" + std::to_string(i) + "   ");
  print::CommandMatcher m;
  // Line numbers start at 1, so the reader passed in subtracts 1 for the vector.
  const std::vector<Page> pages = print::LayOutDocument(
      Driver(), m, int(lines.size()), [&](int n) { return lines[std::size_t(n - 1)]; });
  ASSERT_EQ(pages.size(), 2u);
  // The 66 document lines are followed by 6 blank ones over the perforation, which makes 72 runs.
  EXPECT_EQ(pages[0].runs.size(), 72u);
  // The single run is wrapped in a page of its own so that Show can print it.
  EXPECT_EQ(Show({{pages[0].runs[65]}}), "65@0/0:L66");
  EXPECT_EQ(Show({{pages[1].runs[0]}}), "0@0/0:L67");
  // The last sheet is filled up as well: 4 document lines and 68 blank ones.
  EXPECT_EQ(pages[1].runs.size(), 72u);
}

// The preview's cells of a line: characters where the page has them, the
// styles as screen attributes; narrow characters never overwrite others.
TEST(Preview, PageCellsShowTheLineAndItsStyles) {
  struct Case {
    const char* name;
    std::string line;
    std::string text;   // the row's characters, trailing blanks cut
    std::string attrs;  // their attributes as hex digits
    int margin = 0;
  };
  // Bold sets the bright bit, so 7 becomes F, while underline is 1 and italic 3. Double strike is
  // bright too, and together with underline gives 9. Condensed "abcdef" covers only about 3.5
  // columns, but each character gets a whole cell, so "g" moves on to the seventh.
  const std::vector<Case> cases = {
      {"plain", "ab", "ab", "77"},
      {"bold bright, underline and italic in colours", "a.BFb.EF.BUc.EU.BId.EI.BG.BUe",
       "abcde", "7F139"},
      {"double width spreads", ".BDab.EDc", "a b c", "77777"},
      {"condensed keeps every character", ".BSabcdef.ESg", "abcdefg", "7777777"},
      {"the margin", "x", "  x", "777", 2},
  };
  for (const Case& c : cases) {
    const print::PrinterDriver d = Driver(3, 0, c.margin);
    const std::vector<Page> pages = LayOutLines(d, {c.line});
    // The second argument is the number of rows wanted: lines the page does not have come back as
    // blank rows.
    const auto rows = print::PageCells(pages[0], 3);
    ASSERT_EQ(rows.size(), 3u);
    std::string text, attrs;
    for (const platform::Cell& cell : rows[0]) {
      text += char(cell.ch);
      char hex[3];
      // Only the low four bits, the text colour and brightness, are compared; the background is
      // left out.
      std::snprintf(hex, sizeof hex, "%X", cell.attr & 15);
      attrs += hex;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(text, c.text) << c.name;
    // The row goes on past the text, so only as many attributes are compared as the case names.
    EXPECT_EQ(attrs.substr(0, c.attrs.size()), c.attrs) << c.name;
  }
}

}  // namespace
