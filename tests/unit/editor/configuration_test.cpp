/*
 * Checks the text form of the editor's settings: one value per line, each line ended by CR and LF,
 * written by FormatConfiguration and read back by ParseConfiguration. Reading has to cope with
 * damaged input, where a value that is missing or unusable keeps its default.
 */
#include "editor/configuration.h"

#include <gtest/gtest.h>

namespace {

using editor::Configuration;
using editor::FormatConfiguration;
using editor::ParseConfiguration;

TEST(Configuration, DefaultsWrittenAsTwentySixLines) {
  std::string bytes = FormatConfiguration(Configuration{});
  EXPECT_EQ(bytes,
            "\r\n\r\n0\r\n7\r\n15\r\n1\r\n14\r\n15\r\n1\r\n15\r\n1\r\n15\r\n1\r\n0\r\n1\r\n1\r\n0\r\n1\r\n0\r\n0\r\n0\r\nF\r\n10\r\n4\r\n36\r\n4\r\n");
}

TEST(Configuration, RoundTripKeepsReservedValuesAndABlankFillCharacter) {
  Configuration c;
  c.printerName = "EPSONLQ";
  c.letterheadName = "/home/x/KOPF.KPF";
  c.reserved14 = 201;
  c.reserved21 = 54321;
  // A blank is a legal fill character, so the parser must not trim this line to nothing.
  c.fillChar = ' ';
  c.colours.textFg = 14;
  c.mainMenuColumn = 22;
  Configuration back = ParseConfiguration(FormatConfiguration(c));
  EXPECT_EQ(back.printerName, "EPSONLQ");
  EXPECT_EQ(back.letterheadName, "/home/x/KOPF.KPF");
  EXPECT_EQ(back.reserved14, 201);
  EXPECT_EQ(back.reserved21, 54321);
  EXPECT_EQ(back.fillChar, ' ');
  EXPECT_EQ(back.colours.textFg, 14);
  EXPECT_EQ(back.mainMenuColumn, 22);
}

TEST(Configuration, DamagedFilesLeaveUnreadValuesAtTheirDefaults) {
  const Configuration d;
  struct Case {
    const char* name;
    // A std::string, because the "binary" case begins with a zero byte and needs its explicit
    // length of 6.
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short", "LASER\r\n\r\n12\r\n"},
      {"binary", std::string("\x00\xff\x13\x10\x01\x02", 6)},
      {"half numeric", "X\r\n\r\n3\r\nblau\r\n99\r\n-1\r\n7 Zwerge\r\n"},
  };
  for (const auto& c : cases) {
    Configuration r = ParseConfiguration(c.bytes);
    EXPECT_EQ(r.colours.textBg, d.colours.textBg) << c.name;
    EXPECT_EQ(r.colours.statusFg, d.colours.statusFg) << c.name;
    EXPECT_EQ(r.colours.statusBg, d.colours.statusBg) << c.name;
    EXPECT_EQ(r.colours.highlight, d.colours.highlight) << c.name;
    EXPECT_EQ(r.overwrite, d.overwrite) << c.name;
    EXPECT_EQ(r.mainMenuColumn, d.mainMenuColumn) << c.name;
    EXPECT_EQ(r.fillChar, d.fillChar) << c.name;
  }
  // Values read before the damage still count: the third line, 12 here and 3 below, sets the text
  // colour, although the input then ends or goes on with "blau".
  EXPECT_EQ(ParseConfiguration(cases[1].bytes).colours.textFg, 12);
  EXPECT_EQ(ParseConfiguration(cases[3].bytes).colours.textFg, 3);
}

TEST(Configuration, LongNamesAreCut) {
  // Ten characters are cut to 8 and a hundred to 79.
  Configuration c = ParseConfiguration("ABCDEFGHIJ\r\n" + std::string(100, 'n') + "\r\n");
  EXPECT_EQ(c.printerName, "ABCDEFGH");
  EXPECT_EQ(c.letterheadName.size(), 79u);
}

}  // namespace
