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
