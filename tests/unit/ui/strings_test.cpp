/*
 * Checks the string helpers of the ui library against fixed inputs and expected results. Larger
 * sets of cases stand in a table that one loop runs through, and the loops add the input to the
 * failure message because the row itself is not named there. The helpers take what they need as
 * arguments, so the tests share no state and can run in any order.
 */
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// n is the exact length of the result: shorter text is filled, longer text is cut. When centring,
// the odd character goes to the right: 5 characters in 8 leave 3, so 1 before and 2 after. Cutting
// 8 down to 4 skips (8 - 4) / 2 = 2 characters.
TEST(Strings, Alignment) {
  const struct {
    char how;
    std::string text;
    int n;
    char fill;
    std::string result;
  } cases[] = {
      {'L', "abc", 5, '.', "abc.."},
      {'L', "abcdef", 3, ' ', "abc"},
      {'L', "", 2, '-', "--"},
      {'L', "abc", 0, ' ', ""},
      {'C', "abcde", 8, '.', ".abcde.."},  // from position 2: one before, two after
      {'C', "abc", 4, '.', "abc."},
      {'C', "abcd", 4, '.', "abcd"},
      {'C', "abcdefgh", 4, '.', "cdef"},  // from position 3
      {'C', "abcdefg", 4, '.', "bcde"},   // from position 2
      {'R', "abcde", 3, ' ', "abc"},      // the first three, not the last
      {'R', "ab", 5, '0', "000ab"},
      {'R', "abc", 3, ' ', "abc"},
  };
  for (const auto& c : cases) {
    std::string got = c.how == 'L'   ? ui::AlignLeft(c.text, c.n, c.fill)
                      : c.how == 'C' ? ui::AlignCentre(c.text, c.n, c.fill)
                                     : ui::AlignRight(c.text, c.n, c.fill);
    EXPECT_EQ(got, c.result) << c.how << " " << c.text << " " << c.n;
  }
}

TEST(Strings, GermanUpperCaseAndLowerCaseChar) {
  EXPECT_EQ(ui::UpperCaseGerman("äöü ÄÖÜ ß é aZ09"_cp), "ÄÖÜ ÄÖÜ ß é AZ09"_cp);
  EXPECT_EQ(ui::UpperCaseGerman(""), "");
  // '@' and '[' are the direct neighbours of 'A' and 'Z' in ASCII, so they catch a range check
  // that is off by one.
  const struct {
    char in, out;
  } lower[] = {{'A', 'a'},
               {'Z', 'z'},
               {'a', 'a'},
               {'1', '1'},
               {'@', '@'},
               {'[', '['},
               {char(142), char(142)}};  // Ä stays
  for (const auto& c : lower) EXPECT_EQ(ui::LowerCaseChar(c.in), c.out) << int(c.in);
}

// L and R strip one end, B both ends, and A also removes the characters inside. The letter may be
// small, and an unknown one such as X leaves the text unchanged.
TEST(Strings, StripChar) {
  const struct {
    std::string text;
    char where;
    char ch;
    std::string result;
  } cases[] = {
      {"  ab c  ", 'L', ' ', "ab c  "},
      {"  ab c  ", 'R', ' ', "  ab c"},
      {"  ab c  ", 'B', ' ', "ab c"},
      {"  ab c  ", 'A', ' ', "abc"},
      {"  ab c  ", 'l', ' ', "ab c  "},
      {"xxaxx", 'b', 'x', "a"},
      {"  ab c  ", 'X', ' ', "  ab c  "},
      {"    ", 'L', ' ', ""},
      {"    ", 'R', ' ', ""},
      {"", 'B', ' ', ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::StripChar(c.text, c.where, c.ch), c.result) << "'" << c.text << "' " << c.where;
}

TEST(Strings, NumbersToText) {
  EXPECT_EQ(ui::IntToText(0), "0");
  EXPECT_EQ(ui::IntToText(-5), "-5");
  EXPECT_EQ(ui::IntToText(INT32_MAX), "2147483647");
  // The smallest value has no positive counterpart in 32 bits, so a conversion that just negates
  // would overflow here.
  EXPECT_EQ(ui::IntToText(INT32_MIN), "-2147483648");
  EXPECT_EQ(ui::IntToTextWidth(42, 5), "   42");
  EXPECT_EQ(ui::IntToTextWidth(-42, 2), "-42");  // longer when it does not fit
  EXPECT_EQ(ui::IntToTextWidth(7, 0), "7");
}

// The strict form gives 0 unless the text is a number, with blanks allowed before but not after
// it; 0 is therefore also the answer for bad input. The lenient form drops what does not fit:
// "4-5" gives 45.
TEST(Strings, TextToNumbers) {
  const struct {
    std::string text;
    int32_t strict, lenient;
  } cases[] = {
      {"123", 123, 123},
      {"-7", -7, -7},
      {"+7", 7, 7},
      {"", 0, 0},
      {"abc", 0, 0},    // three letters
      {"1 2x", 0, 12},  // 1, space, 2, x
      {"12 ", 0, 12},
      {"4-5", 0, 45},
      {"x9y", 0, 9},
      {"  -3", -3, -3},
      {"-", 0, 0},
      {"2147483647", INT32_MAX, INT32_MAX},
      {"-2147483648", INT32_MIN, INT32_MIN},
      {"2147483648", 0, 214748364},  // out of range is not a number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::TextToInt(c.text), c.strict) << "'" << c.text << "'";
    EXPECT_EQ(ui::TextToIntLenient(c.text), c.lenient) << "'" << c.text << "'";
  }
}

// Positions count from 1, and a blank with position 0 means none was found. The hot position is
// that in the text without the mark: 't' in "Da|tei" is at 3, not 4. Without a mark the first
// capital is taken.
TEST(Strings, HotLetters) {
  const struct {
    std::string text;
    char capital;
    int capitalAt;
    char hot;
    int hotAt;
  } cases[] = {
      {"abcDef", 'D', 4, 'D', 4}, {"Da|tei", 'D', 1, 't', 3},
      {"|x|y", ' ', 0, 'x', 1},   {"öffnen"_cp, ' ', 0, ' ', 0},  // no A..Z at all
      {"", ' ', 0, ' ', 0},
  };
  for (const auto& c : cases) {
    auto capital = ui::FirstCapital(c.text);
    EXPECT_EQ(capital.letter, c.capital) << c.text;
    EXPECT_EQ(capital.position, c.capitalAt) << c.text;
    auto hot = ui::HotLetter(c.text);
    EXPECT_EQ(hot.letter, c.hot) << c.text;
    EXPECT_EQ(hot.position, c.hotAt) << c.text;
  }
  // Only the first mark goes, and a blank at the end makes up for it, so the length stays at 6.
  EXPECT_EQ(ui::StripHotMark("Da|tei"), "Datei ");
  EXPECT_EQ(ui::StripHotMark("a|b|c"), "ab|c ");
  EXPECT_EQ(ui::StripHotMark("Datei"), "Datei");
}

}  // namespace
