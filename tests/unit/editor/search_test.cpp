/*
 * Drives the editor's word search and its replacing against documents held in a fixture. A test
 * sets the word, the replacement and the option letters in d.ed.search, places the cursor, runs
 * the command and reads the lines and the cursor back. The commands run to their end within the
 * call, so answers to questions have to be queued on the terminal beforehand. A command that still
 * waits for a key when the queue is empty throws InputExhausted, which two tests use to stop at a
 * message that is still on the screen.
 */
#include "editor/search.h"

#include <gtest/gtest.h>

#include "editor/editor_keys.h"
#include "support/editor_fixture.h"
#include "ui/keys.h"

namespace {

using platform::InputExhausted;
using test::Cp;
using Document = test::EditorFixture;
namespace k = ui::key;

TEST(FindInLine, CaseFoldingAndPadding) {
  struct Case {
    const char* line;
    const char* word;
    bool ignoreCase;
    // A match must begin right of this column: in "a b a" the value 1 passes over the first "a"
    // and gives 5, the value 5 leaves nothing and gives 0, the result for no match.
    int after;
    int column;
  };
  // Umlauts fold like other letters, but ß equals only itself: "straße" is not found as "STRASSE",
  // though "STRAßE" is found as "straße".
  const Case cases[] = {
      {"das HAUS", "Haus", true, 0, 5},
      {"das HAUS", "Haus", false, 0, 0},
      {"das Haus", "Haus", false, 0, 5},
      {"üBEL", "Übel", true, 0, 1},
      {"ärger Öl", "ÄRGER öL", true, 0, 1},
      {"straße", "STRASSE", true, 0, 0},
      {"STRAßE", "straße", true, 0, 1},
      {"Straße", "STRASSE", false, 0, 0},
      {"abc", "", true, 0, 0},
      {"abc", "c  ", false, 0, 3},  // the line counts as padded to 140 columns
      {"a b a", "a", false, 1, 5},
      {"a b a", "a", false, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " / " << c.word);
    EXPECT_EQ(editor::FindInLine(Cp(c.line), Cp(c.word), c.ignoreCase, c.after), c.column);
  }
}

TEST(Find, GlobalIgnoringCaseThenFindAgainFromTheNextLine) {
  Document d(
      {"eins", "zwei", "drei", "vier", "fünf", "sechs", "das HAUS", "acht", "Hausboot", "zehn"});
  d.Cursor(8, 20);
  d.ed.search.findWord = "Haus";
  d.ed.search.findOptions = "GU";
  editor::Find(d.ed, false);
  EXPECT_EQ(d.ed.state.cursorLine, 7);
  EXPECT_EQ(d.ed.state.cursorColumn, 5);
  EXPECT_EQ(d.ed.search.findOptions, "U");  // G is used once

  editor::RunEditorCommand(d.ed, k::Ctrl('L'));
  EXPECT_EQ(d.ed.state.cursorLine, 9);
  EXPECT_EQ(d.ed.state.cursorColumn, 1);

  // Nothing more: the cursor goes to the line after the text, its column stays.
  editor::RunEditorCommand(d.ed, k::Ctrl('L'));
  EXPECT_EQ(d.ed.state.cursorLine, 11);
  EXPECT_EQ(d.ed.state.cursorColumn, 1);
}

TEST(Find, StartsAtTheCursorLineAndFindsLeftOfTheCursor) {
  Document d({"Haus", "x", "am Haus vorbei", "Haus"});
  d.Cursor(3, 40);
  d.ed.search.findWord = "Haus";
  editor::Find(d.ed, false);
  EXPECT_EQ(d.ed.state.cursorLine, 3);
  EXPECT_EQ(d.ed.state.cursorColumn, 4);
}

TEST(Find, EmptyWordIsNeverFound) {
  Document d({"abc", "def"});
  d.Cursor(1, 7);
  editor::Find(d.ed, false);
  EXPECT_EQ(d.ed.state.cursorLine, 3);
  EXPECT_EQ(d.ed.state.cursorColumn, 7);
}

TEST(Replace, WithoutAsking) {
  struct Case {
    const char* name;
    std::vector<std::string> text;
    int cursorLine;
    const char *word, *replacement, *options;
    std::vector<std::string> result;
  };
  // Where the replacement contains the word, one hit in each line is replaced: "aaa" with a to aa
  // becomes "aaaa", not six letters. Otherwise a line is worked through to its end, and in "a--b"
  // the second "-" goes too, although it has moved into the place of the first.
  const std::vector<Case> cases = {
      {"replacement holding the word", {"ein Stein"}, 1, "ein", "kein", "N", {"kein Stein"}},
      {"a by aa ends", {"a b a", "aaa", "xa"}, 1, "a", "aa", "N", {"aa b a", "aaaa", "xaa"}},
      {"every occurrence", {"a b a"}, 1, "a", "x", "N", {"x b x"}},
      {"ignoring case", {"Haus HAUS haus"}, 1, "haus", "Heim", "NU", {"Heim Heim Heim"}},
      {"minding case", {"Haus HAUS haus"}, 1, "haus", "Heim", "N", {"Haus HAUS Heim"}},
      {"umlauts fold, ß not",
       {"ÜBEL übel", "STRASSE straße"},
       1,
       "übel",
       "gut",
       "UN",
       {"gut gut", "STRASSE straße"}},
      {"from the cursor line", {"a", "a", "a"}, 2, "a", "b", "N", {"a", "b", "b"}},
      {"from line 1", {"a", "a", "a"}, 2, "a", "b", "GN", {"b", "b", "b"}},
      {"deleting", {"a-b-c"}, 1, "-", "", "N", {"abc"}},
      {"next to each other", {"aa", "a--b"}, 1, "a", "x", "N", {"xx", "x--b"}},
      {"deleting next to each other", {"a--b"}, 1, "-", "", "N", {"ab"}},
      {"blanks matched in the padding", {"a b"}, 1, " ", "", "N", {"ab"}},
      {"paragraph mark stays last", {"alt und alt¶"}, 1, "alt", "neu", "N", {"neu und neu¶"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document d(c.text);
    // Column 5 is right of many of the hits, which must be replaced all the same.
    d.Cursor(c.cursorLine, 5);
    d.ed.search.replaceWord = Cp(c.word);
    d.ed.search.replacement = Cp(c.replacement);
    d.ed.search.replaceOptions = c.options;
    editor::ReplaceWords(d.ed);
    EXPECT_EQ(d.Lines(), c.result);
    EXPECT_EQ(d.ed.state.cursorLine, c.cursorLine);  // N leaves the cursor alone
  }
}

TEST(Replace, AsksForEveryOccurrence) {
  Document d({"a a a", "a"});
  d.Cursor(1, 1);
  d.ed.search.replaceWord = "a";
  d.ed.search.replacement = "x";
  for (uint8_t key : {'J', 'n', 'j', 'J'}) d.hui.terminal.PushKey(key, true);
  editor::ReplaceWords(d.ed);
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"x a x", "x"}));
  EXPECT_EQ(d.ed.state.cursorLine, 2);
  EXPECT_EQ(d.ed.state.cursorColumn, 1);
}

TEST(Replace, QuestionOnTheMessageLineWithTheCursorOnTheWord) {
  Document d({"eins", "zwei drei"});
  d.Cursor(1, 1);
  d.ed.search.replaceWord = "drei";
  d.ed.search.replacement = "vier";
  // Set inside the queued action, so that the test fails if the action and the checks in it never
  // ran.
  bool asked = false;
  d.hui.terminal.PushIdle(1);  // while the question waits for its key
  d.hui.terminal.PushAction([&] {
    asked = true;
    // find counts from 0, so 28 means that the question begins in screen column 29.
    EXPECT_EQ(test::Row(d.hui.ui.screen, 25).find("Wort ersetzen? (J/N/ESC)"), 28u);
    EXPECT_EQ(d.ed.state.cursorLine, 2);
    EXPECT_EQ(d.ed.state.cursorColumn, 6);
  });
  d.hui.terminal.PushKey(k::kEsc);
  editor::ReplaceWords(d.ed);
  EXPECT_TRUE(asked);
  EXPECT_EQ(test::Row(d.hui.ui.screen, 25).find("Wort ersetzen?"), std::string::npos);
}

TEST(Replace, EscKeepsTheReplacementsMade) {
  Document d({"a", "a", "a"});
  d.ed.search.replaceWord = "a";
  d.ed.search.replacement = "x";
  d.Cursor(1, 1);
  d.hui.terminal.PushKey('J', true);
  d.hui.terminal.PushKey(k::kEsc);
  editor::ReplaceWords(d.ed);  // no third question: it would run out of keys
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"x", "a", "a"}));
  // The key line is back on the message line.
  EXPECT_NE(test::Row(d.hui.ui.screen, 25).find("F1:Hilfe"), std::string::npos);
}

TEST(Replace, LineThatWouldPassColumn140KeepsItsWordAndIsReported) {
  // Putting "aaa" for the "a" would make 141 characters, one more than a line holds.
  const std::string full = std::string(137, 'b') + " a";  // 139 characters
  Document d({full, "a", full + "¶"});
  d.Cursor(1, 1);
  d.ed.search.replaceWord = "a";
  d.ed.search.replacement = "aaa";
  d.ed.search.replaceOptions = "N";
  // No key is queued for the closing report, so the exception leaves it on the screen for the next
  // check.
  EXPECT_THROW(editor::ReplaceWords(d.ed), InputExhausted);
  EXPECT_TRUE(d.Shows("2 Stellen nicht ersetzt."));
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{full, "aaa", full + "¶"}));
}

TEST(Replace, TooLongWhenAskedClicksAndGoesOn) {
  const std::string full = std::string(137, 'b') + " a";
  Document d({full, "a"});
  d.Cursor(1, 1);
  d.ed.search.replaceWord = "a";
  d.ed.search.replacement = "aaa";
  d.hui.terminal.PushKey('J', true);
  d.hui.terminal.PushKey('J', true);
  EXPECT_THROW(editor::ReplaceWords(d.ed), InputExhausted);  // the report at the end waits
  EXPECT_EQ(d.hui.terminal.Bells(), 1);
  EXPECT_TRUE(d.Shows("1 Stelle nicht ersetzt."));
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{full, "aaa"}));
}

}  // namespace
