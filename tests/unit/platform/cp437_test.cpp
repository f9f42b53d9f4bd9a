#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    auto back = platform::UnicodeToCp437(platform::kCp437ToUnicode[std::size_t(b)]);
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(platform::UnicodeToCp437(U' '), 32);  // not byte 0, which shows as a blank too
}

TEST(Cp437, GermanTextsConvert) {
  EXPECT_EQ("Straße"_cp, std::string("Stra\xE1" "e"));
  EXPECT_EQ("äöüÄÖÜ"_cp, std::string("\x84\x94\x81\x8E\x99\x9A"));
  EXPECT_EQ("◄§"_cp, std::string("\x11\x15"));
  EXPECT_EQ(platform::Cp437ToUtf8("\x11\xFF"), "◄\u00A0");
  EXPECT_EQ(platform::Utf8ToCp437("€"), "?");
}

TEST(Cp437, UpperCaseGermanKeepsSharpSAndAccents) {
  EXPECT_EQ(platform::UpperCaseGerman("straße äöü é"_cp), "STRAßE ÄÖÜ é"_cp);
}

}  // namespace

// A file name goes back to the disk exactly as it came, whatever its bytes;
// the program keeps it as CP437 where it can and shows one stand-in for each
// character CP437 lacks.
TEST(Cp437, FileNamesRoundTripWhateverTheirBytes) {
  const struct {
    std::string native, program, shown;
  } cases[] = {
      {"BRIEF.TXT", "BRIEF.TXT", "BRIEF.TXT"},
      {"Brüder.txt", "Br\x81"
                     "der.txt",
       "Br\x81"
       "der.txt"},
      {"Łódź", "\x10" "C5\x10" "81\xa2" "d\x10" "C5\x10" "BA", "?\xa2" "d?"},
      {"€rger.TXT", "\x10" "E2\x10" "82\x10" "ACrger.TXT", "?rger.TXT"},
      {"\xff\xfe.TXT", "\x10" "FF\x10" "FE.TXT", "??.TXT"},  // no UTF-8
      {"a\x10" "41", "a\x10" "10" "41", "a?41"},               // the escape byte itself
      {"\xe2\x98\xba", "\x10" "E2\x10" "98\x10" "BA", "?"},   // ☺, whose glyph byte is a control code
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::NameFromNative(c.native), c.program) << c.native;
    EXPECT_EQ(platform::NameToNative(c.program), c.native) << c.native;
    EXPECT_EQ(platform::ShownName(c.program), c.shown) << c.native;
  }
  // Any bytes at all (but NUL and "/", which no name holds).
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string native;
    for (int i = 0, n = round % 17; i < n; ++i) {
      seed = seed * 1103515245 + 12345;
      char b = char((seed >> 16) & 0xFF);
      native += b == 0 || b == '/' ? 'x' : b;
    }
    EXPECT_EQ(platform::NameToNative(platform::NameFromNative(native)), native);
  }
}
