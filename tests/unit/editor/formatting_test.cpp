/*
 * Checks how lines and paragraphs are squeezed, justified, centred, filled and wrapped. The first
 * tests call functions that take and return strings; the later ones work on a fixture's text
 * through FormatBlock, TypeCharacter and the command functions. The right margin column itself
 * stays free of letters: margins 1 and 21 leave 20 columns, and a paragraph mark may take the
 * 21st. Work that does not fit has to leave the text as it was or lose no character.
 */
#include "editor/formatting.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "editor/editor_keys.h"
#include "platform/cp437.h"
#include "support/editor_fixture.h"

namespace {

using editor::TrimRightBlanks;
const std::string M(1, editor::kParagraphMark);

// Takes off the blanks on the right, so that the expected strings need not spell out any padding.
std::string Trim(const std::string& s) {
  return TrimRightBlanks(s);
}

// "Das ist ein Test" has 16 characters and 20 columns to fill. Of the 4 extra blanks each of the 3
// gaps gets one, and the one left over goes to the rightmost gap. Words of one letter are not
// counted, and with fewer than two counted words the line is not stretched.
TEST(Formatting, JustifyFillsTheGapsFromTheRight) {
  EXPECT_EQ(Trim(editor::JustifyLine("Das ist ein Test", 1, 21)), "Das  ist  ein   Test");
  struct Case {
    std::string in;
    int left, right;
    std::string out;
  } cases[] = {
      {"  viele    Blanks   hier ", 1, 30, "viele       Blanks       hier"},
      {"Absatzende ist hier" + M, 1, 40, "Absatzende ist hier" + M},  // last line: only squeezed
      {"Wort", 1, 21, "Wort"},                                        // one counted word
      {"a b", 1, 21, "a b"},                                          // short words do not count
      {"eins zwei drei", 5, 30, "    eins      zwei       drei"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Trim(editor::JustifyLine(c.in, c.left, c.right)), c.out) << c.in;
  std::string full(25, 'x');
  full[10] = ' ';
  EXPECT_EQ(Trim(editor::JustifyLine(full, 1, 21)), full);  // already reaches the margin
}

// The squeezed line starts at left margin 3, behind two blanks, and c is not counted as a word.
// "Titel" is centred between columns 10 and 70, so its middle letter stands in column 40.
TEST(Formatting, SqueezeCentreAndLongestWord) {
  auto sq = editor::SqueezeLine("  ab   c   def ", 3);
  EXPECT_EQ(Trim(sq.line), "  ab c def");
  EXPECT_EQ(sq.words, 2);
  std::string centred = editor::CentreLine("   Titel  ", 10, 70);
  EXPECT_EQ(centred.find("Titel"), 37u);  // columns 38 to 42
  EXPECT_EQ(editor::LongestWord("kurz laengerewort x   "), 12);
}

// "Das ist ein kleiner" takes 19 of 20 columns, so "Test" moves on and one blank is added in the
// last gap. The mark inside the input is dropped and one is set at the end, even where the input
// had none. A word of 21 letters cannot fit margins 1 to 11, which gives no result instead of a
// cut word.
TEST(Formatting, FillParagraphOnTextsAlone) {
  using Lines = std::vector<std::string>;
  const Lines text = {"Das ist ein kleiner Test" + M, "  mit zwei   Zeilen"};
  const Lines filled = {"Das ist ein  kleiner", "Test mit zwei Zeilen" + M};
  struct Case {
    const char* name;
    Lines in;
    int left, right, maxLines;
    std::optional<Lines> out;  // trailing blanks removed
  } cases[] = {
      {"joined, justified, the mark at the end", text, 1, 21, 10, filled},
      {"exactly as many lines as allowed", text, 1, 21, 2, filled},
      {"one line too few", text, 1, 21, 1, std::nullopt},
      {"from the left margin", {"eins", "zwei"}, 5, 30, 10, Lines{"    eins zwei" + M}},
      {"a word wider than the margins", {"Donaudampfschifffahrt"}, 1, 11, 10, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Lines> out = editor::FillParagraph(c.in, c.left, c.right, c.maxLines);
    // A refusal has no lines to trim and is compared as it is.
    if (out)
      for (std::string& line : *out) line = Trim(line);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// Marks and the blank line inside the block vanish, and one mark remains at the end. The block
// markers must follow the new number of lines, or they would point at the wrong text.
TEST(Formatting, FormatBlockJoinsParagraphsIntoOne) {
  test::EditorFixture f;
  f.ed.state.leftMargin = 1;
  f.ed.state.rightMargin = 30;
  f.SetText({"Erster Absatz mit einigen" + M, "", "Zweiter Absatz folgt hier und",
             "ist etwas laenger als der erste" + M});
  ASSERT_TRUE(editor::FormatBlock(f.ed, 1, 4, false));
  auto text = f.Text();
  int marks = 0;
  for (const auto& line : text) {
    EXPECT_LE(int(line.size()), 30);
    marks += int(std::count(line.begin(), line.end(), editor::kParagraphMark));
  }
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(text.back().back(), editor::kParagraphMark);
  EXPECT_EQ(f.ed.state.blockBeginLine, 1);
  EXPECT_EQ(f.ed.state.blockEndLine, int(text.size()));
  std::string joined;
  // Squeezing takes out the blanks that justifying put in, so the words can be compared in order,
  // whatever the line breaks are.
  for (const auto& line : text) joined += Trim(editor::SqueezeLine(line, 1).line) + " ";
  EXPECT_EQ(
      Trim(joined),
      "Erster Absatz mit einigen Zweiter Absatz folgt hier und ist etwas laenger als der erste" +
          M);
}

// Margins 10 and 25 are refused as too narrow although the text is short. In the second row the
// last word has 34 letters, more than the 29 columns between margins 1 and 30. Either way the text
// must stay as it was.
TEST(Formatting, FormatBlockRefusesWhatItCannotDo) {
  struct Case {
    int left, right;
    std::vector<std::string> text;
    std::size_t memory;
    std::string firstLine;
  } cases[] = {
      {10, 25, {"zu schmal hier"}, platform::MemoryBudget::kDefaultLimit, "Block ist zu schmal"},
      {1,
       30,
       {"ein Wort ueberlaenger als die Grenze erlaubt: Donaudampfschifffahrtsgesellschaft"},
       platform::MemoryBudget::kDefaultLimit,
       "Blockformatierung nicht möglich!"},
  };
  for (const auto& c : cases) {
    test::EditorFixture f(c.memory);
    f.ed.state.leftMargin = c.left;
    f.ed.state.rightMargin = c.right;
    f.SetText(c.text);
    auto before = f.Text();
    // The message waits for Enter inside FormatBlock, so the key must be queued before the call.
    f.hui.terminal.PushKey(13);
    EXPECT_FALSE(editor::FormatBlock(f.ed, 1, 1, false));
    EXPECT_EQ(f.Text(), before);
  }
}

// 87 lines are more than the 75 the message allows here, so the block is refused before any line
// is changed.
TEST(Formatting, CapacityMessageForATooLongBlock) {
  test::EditorFixture f;
  std::vector<std::string> lines(87, "Wort Wort Wort");
  f.SetText(lines);
  std::string shown;
  f.hui.terminal.PushKey(13);
  EXPECT_FALSE(editor::FormatBlock(f.ed, 1, 87, false));
  EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(1),
            "Der Block darf z.Z. nicht länger als  75 sein!"_cp);
  EXPECT_EQ(f.Text(), lines);
}

TEST(Formatting, WrapWhileTypingAtTheMargin) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  f.ed.state.autoJustify = false;
  f.ed.state.cursorColumn = 10;
  std::string typed = "Dies ist ein Satz, der am rechten Rand umgebrochen werden muss, ganz sicher";
  for (char c : typed) editor::TypeCharacter(f.ed, c);
  auto text = f.Text();
  ASSERT_EQ(text.size(), 2u);
  EXPECT_LE(text[0].size(), 69u);
  EXPECT_EQ(text[1].find_first_not_of(' '), 9u);  // the wrapped word starts at the left margin
  // The break takes the place of one blank, so joining both lines with a blank must give back what
  // was typed.
  EXPECT_EQ(Trim(editor::SqueezeLine(text[0] + " " + text[1], 1).line), typed);
  EXPECT_EQ(f.ed.state.cursorLine, 2);
  EXPECT_EQ(f.ed.state.cursorColumn, int(text[1].size()) + 1);
}

// The word runs from column 10 to 79, past the right margin, but has no blank before it to break
// at. It stays whole on one line.
TEST(Formatting, OneLongWordIsNotWrapped) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  f.ed.state.cursorColumn = 10;
  for (int i = 0; i < 70; ++i) editor::TypeCharacter(f.ed, 'w');
  EXPECT_EQ(f.Text().size(), 1u);
}

}  // namespace

namespace {

// Types the text in insert mode from the cursor on.
void TypeAll(test::EditorFixture& f, const std::string& text) {
  for (char c : text) editor::TypeCharacter(f.ed, c);
}

TEST(Formatting, ABlankTypedAtTheMarginStartsTheNextLine) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  f.ed.state.autoJustify = false;
  f.ed.state.cursorColumn = 10;
  // 60 characters fill columns 10 to 69; the blank lands in column 70.
  std::string first = "Ein Satz von genau sechzig Zeichen fuer den rechten Rand xx";
  ASSERT_EQ(first.size(), 59u);
  TypeAll(f, first + "x");
  ASSERT_EQ(f.ed.state.cursorColumn, 70);
  // The blank itself is used up by the line change: "weiter" starts in column 10, not 11, and the
  // cursor ends in column 16.
  TypeAll(f, " weiter");
  auto text = f.Text();
  ASSERT_EQ(text.size(), 2u) << text[0];
  EXPECT_EQ(text[0], std::string(9, ' ') + first + "x");
  EXPECT_EQ(text[1], std::string(9, ' ') + "weiter");
  EXPECT_EQ(f.ed.state.cursorLine, 2);
  EXPECT_EQ(f.ed.state.cursorColumn, 16);
}

// The word that crosses the margin has 66 + 1 + 70 = 137 characters. Moved to left margin 60 it
// would reach column 196, past the limit of 140, so the usual wrap cannot be carried out as it
// stands. No character may be lost, whichever way the line is broken.
TEST(Formatting, AWrappedTailThatDoesNotFitAtTheLeftMarginLosesNothing) {
  test::EditorFixture f;
  // Left margin 60; the word at the right margin runs on far past it.
  f.ed.state.overwrite = false;
  f.ed.state.autoJustify = false;
  f.ed.state.leftMargin = 60;
  const std::string line = "aa " + std::string(66, 'b') + std::string(70, 'T');
  f.SetText({line});
  f.ed.state.cursorLine = 1;
  f.ed.state.cursorColumn = 70;
  editor::TypeCharacter(f.ed, 'c');
  std::string all;
  for (const auto& l : f.Text()) all += l;
  EXPECT_EQ(std::count(all.begin(), all.end(), 'T'), 70);
  EXPECT_EQ(std::count(all.begin(), all.end(), 'b'), 66);
  EXPECT_EQ(std::count(all.begin(), all.end(), 'c'), 1);
  // The cursor must stand right behind the typed c. Columns count from 1 and the string from 0, so
  // the character left of the cursor has index column - 2.
  EXPECT_EQ(f.ed.store.Stored(f.ed.state.cursorLine)[std::size_t(f.ed.state.cursorColumn - 2)],
            'c');
}

TEST(Formatting, LineCommandsNeverPushCharactersPastColumn140) {
  // A full line of words starting in column 1: squeezing, justifying or
  // centring it at left margin 10 would need more than 140 columns.
  std::string words;
  while (words.size() < 130) words += "Wort ";
  // 26 times "Wort " gives 130 characters, and the x's fill the line to 140. The blanks are
  // already single, so squeezing gains nothing, and a start in column 10 would need 149 columns.
  words.resize(140, 'x');
  for (ui::KeyCode key : {ui::key::Ctrl('B')}) {
    test::EditorFixture f;
    f.SetText({words});
    f.ed.state.cursorLine = 1;
    f.ed.state.cursorColumn = 1;
    editor::RunEditorCommand(f.ed, key);
    EXPECT_EQ(f.ed.store.Stored(1), words) << int(key);
  }
  for (char letter : {'M', 'C'}) {
    test::EditorFixture f;
    f.SetText({words});
    f.ed.state.cursorLine = 1;
    f.ed.state.cursorColumn = 1;
    // Takes the second key of the command directly, without the prefix key and the key loop.
    editor::FormatPrefix(f.ed, ui::KeyCode(letter));
    EXPECT_EQ(f.ed.store.Stored(1), words) << letter;
  }
}

}  // namespace
