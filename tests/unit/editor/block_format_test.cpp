/*
 * Runs the formatting commands of a marked block, 'F', 'N' and 'Z', on small documents and checks
 * the resulting lines, block corners, messages and the wait window. 'F' flows the whole block into
 * one justified paragraph, 'N' squeezes the blanks of each line and sets it at the left margin,
 * and 'Z' centres each line. Where a command refuses, the tests also compare the text, which must
 * be as it was before.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "editor/blocks.h"
#include "editor/formatting.h"
#include "support/editor_fixture.h"
#include "support/message_boxes.h"

namespace {

using editor::BlockCommand;
using Document = test::EditorFixture;

// The words of the lines in order, the paragraph marks left out.
std::vector<std::string> Words(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
  for (const auto& l : lines) {
    // In a line without a mark find returns npos, and substr then takes the whole line.
    std::istringstream in(l.substr(0, l.find("¶")));
    for (std::string w; in >> w;) words.push_back(w);
  }
  return words;
}

TEST(FormatBlock, TwoParagraphsBecomeOneJustifiedParagraph) {
  const std::vector<std::string> text = {
      "         Dies ist der erste Absatz mit einigen Worten darin.¶",
      "",
      "         Und hier kommt der zweite Absatz, der etwas länger ist und deshalb über mehrere "
      "Zeilen hinweg umbrochen werden muss.¶",
      "Danach",
  };
  Document d(text);
  d.Block(1, 1, 3, 140);
  BlockCommand(d.ed, 'F');
  const auto lines = d.Lines();
  ASSERT_GE(lines.size(), 4u);
  // "Danach" lies below the block and stays the last line, so all lines before it are the new
  // paragraph.
  const int used = int(lines.size()) - 1;
  EXPECT_EQ(lines.back(), "Danach");
  for (int i = 0; i < used; ++i) {
    SCOPED_TRACE(lines[std::size_t(i)]);
    const std::string stored(d.ed.store.Stored(i + 1));
    EXPECT_EQ(stored.find_first_not_of(' '), 9u);  // starts at the left margin
    const bool last = i == used - 1;
    EXPECT_EQ(editor::HasParagraphMark(stored), last);
    if (!last) {
      // Stored lines hold one byte per character, so the size is also the last used column; in
      // UTF-8 "ä" would count twice.
      EXPECT_EQ(stored.size(), 69u);  // justified up to right margin - 1
    }
  }
  // Justifying may change only the blanks, so the word sequence must survive the reflow.
  EXPECT_EQ(Words({lines.begin(), lines.end() - 1}), Words({text[0], text[2]}));
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{1, 10, used, 70}));
}

TEST(FormatBlock, NoWorkLineWithoutMemory) {
  Document d({"eins", "zwei"}, 70000);
  test::MessageBoxes told(d.hui.ui);
  // Makes sure the limit of 70000 really leaves too little memory; otherwise the refusal below
  // would not be what is tested.
  ASSERT_LE(d.hui.budget.FreeBytes(), 30141u);
  d.Block(1, 1, 2, 140);
  BlockCommand(d.ed, 'F');
  EXPECT_EQ(told.Texts(), std::vector<std::string>{"Keine Blockformatierung möglich!"});
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"eins", "zwei"}));
}

TEST(FormatBlock, NeverWritesBeyondItsWorkLines) {
  // 86 full lines pass the estimate (85 = 200 work lines * 60 / 140) but need
  // 201 lines of six words: refused, nothing changed.
  std::string full;
  for (int i = 0; i < 14; ++i) full += "abcdefghi ";
  std::vector<std::string> text(86, editor::TrimRightBlanks(full));
  Document d(text);
  test::MessageBoxes told(d.hui.ui);
  // The "Bitte warten" window is gone when the box comes up, and the box
  // goes with its answer.
  told.whileShown = [&](const ui::MessageBox&) { EXPECT_EQ(d.hui.ui.screen.OpenWindows(), 1); };
  d.Block(1, 1, 86, 140);
  BlockCommand(d.ed, 'F');
  EXPECT_EQ(told.Texts(), std::vector<std::string>{
                              "Der von Ihnen gewählte Block zur Formatierung ist zu groß ! | "
                              "Der Block darf z.Z. nicht länger als  75 sein!"});
  EXPECT_EQ(d.Lines(), text);
  EXPECT_EQ(d.hui.ui.screen.OpenWindows(), 0);
}

TEST(FormatBlock, GrowingPastLine9999IsRefused) {
  const std::string wide = std::string(9, ' ') +
                           "eins zwei drei vier fünf sechs sieben acht neun zehn elf zwölf "
                           "dreizehn vierzehn fünfzehn sechzehn siebzehn achtzehn";
  const std::vector<std::string> tooLong = {"Der Text darf nicht länger als 9999 Zeilen werden!"};
  Document d({wide, wide});
  test::MessageBoxes told(d.hui.ui);
  d.ed.store.Put(9999, "Ende");
  d.Block(1, 1, 2, 140);
  BlockCommand(d.ed, 'F');
  EXPECT_EQ(told.Texts(), tooLong);
  EXPECT_EQ(d.Line(1), test::Utf(test::Cp(wide)));
  EXPECT_EQ(d.Line(9999), "Ende");

  Document tail;
  test::MessageBoxes tailTold(tail.hui.ui);
  tail.ed.store.Put(9998, test::Cp(wide));
  tail.ed.store.Put(9999, test::Cp(wide));
  tail.Block(9998, 1, 9999, 140);
  BlockCommand(tail.ed, 'F');
  EXPECT_EQ(tailTold.Texts(), tooLong);
  EXPECT_EQ(tail.Line(9999), test::Utf(test::Cp(wide)));
}

// The wait window is seen from inside the command: the line store reports
// every 64th line it stores.
bool WaitWindowWhileStoringLine64(Document& d, char letter) {
  bool seen = false, called = false;
  d.ed.store.onEvery64th = [&](int) {
    called = true;
    seen = d.Shows("Bitte warten");
  };
  BlockCommand(d.ed, letter);
  // Without this check a callback that never ran would look like a missing window.
  EXPECT_TRUE(called);
  EXPECT_FALSE(d.Shows("Bitte warten"));
  return seen;
}

TEST(BlockFormatting, WaitWindowWhereItBelongs) {
  const std::string ten = "wort wort wort wort wort wort wort wort wort wort";
  std::vector<std::string> text(70, ten);
  struct Case {
    char letter;
    int begin, end;
    bool window;
  };
  for (const Case& c : {Case{'F', 60, 70, true}, Case{'F', 60, 65, false}, Case{'N', 64, 64, true},
                        Case{'Z', 64, 64, true}, Case{'C', 60, 64, true}}) {
    SCOPED_TRACE(testing::Message() << c.letter << " " << c.begin << ".." << c.end);
    Document d(text);
    // 'C' gets a column block, columns 2 to 5, and the cursor in column 3 makes it copy onto
    // itself one column to the right; the others get whole lines.
    d.Block(c.begin, c.letter == 'C' ? 2 : 1, c.end, c.letter == 'C' ? 5 : 140);
    d.Cursor(c.begin, 3);
    EXPECT_EQ(WaitWindowWhileStoringLine64(d, c.letter), c.window);
  }
}

TEST(BlockFormatting, ReformatSqueezesAtTheLeftMarginAndLosesNothing) {
  std::string wide;
  for (int i = 0; i < 27; ++i) wide += "wort ";
  wide = editor::TrimRightBlanks(wide);  // 134 characters
  Document d({"   viele    Blanks   hier", wide, "eins  zwei¶"});
  d.Block(1, 5, 3, 8);  // the block's columns do not matter
  BlockCommand(d.ed, 'N');
  // At the usual indent of 9 the wide line would end in column 143, so it gets only 6 blanks: 6 +
  // 134 = 140.
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"         viele Blanks hier", "      " + wide,
                                                 "         eins zwei¶"}));
}

TEST(BlockFormatting, CentreBetweenTheMargins) {
  std::string wide(135, 'x');
  Document d({"Titel", "  Titel ist gut¶", wide});
  d.Block(1, 1, 3, 140);
  BlockCommand(d.ed, 'Z');
  // Columns 10 to 70 are 61 wide; "Titel" leaves 56, half of which is 28, and 9 + 28 = 37 blanks.
  EXPECT_EQ(d.Line(1), std::string(37, ' ') + "Titel");  // columns 38 to 42
  // The old indent is dropped and the mark does not count: 13 characters leave 24 columns on
  // either side.
  EXPECT_EQ(d.Line(2), std::string(33, ' ') + "Titel ist gut¶");
  EXPECT_EQ(d.Line(3), wide);  // too long to start at the left margin: left alone
}

}  // namespace
