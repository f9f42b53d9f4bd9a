#pragma once
// Small operations on CP437 texts: alignment, German upper-casing, stripping,
// number conversion and hot letters.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace ui {

std::string AlignLeft(std::string_view text, int n, char ch = ' ');
std::string AlignCentre(std::string_view text, int n, char ch = ' ');
std::string AlignRight(std::string_view text, int n, char ch = ' ');

// a..z and ü ä ö (129, 132, 148) to A..Z and Ü Ä Ö (154, 142, 153).
using platform::UpperCaseGerman;
using platform::UpperCaseGermanChar;
char LowerCaseChar(char ch);

// where: "L" leading, "R" trailing, "B" both, "A" every occurrence.
std::string StripChar(std::string_view text, char where, char ch);
std::string TrimRight(std::string_view text, char ch = ' ');

std::string IntToText(int32_t n);
std::string IntToTextWidth(int32_t n, int width);
// The number the text spells (optional blanks in front, a sign, digits); 0
// when it is not a valid number. errorPos, when given, receives the 1-based
// position where reading failed (0 when it did not).
int32_t TextToInt(std::string_view text, int* errorPos = nullptr);
int32_t TextToIntLenient(std::string_view text);

struct HotMark {
  char letter = ' ';
  int position = 0;  // 1-based; 0 when there is none
};
HotMark FirstCapital(std::string_view text);
HotMark HotLetter(std::string_view text);
std::string StripHotMark(std::string_view text);

}  // namespace ui
