/*
 * Builds a character set in two steps: a base table for the whole range, then a short list of
 * exceptions laid over it. Applying a set copies the finished table over the driver's own, so
 * earlier hand edits of those bytes are lost. The lists hold pairs of text byte and printer byte,
 * and a text byte must stay below 255 because the built table has no such entry.
 */
#include "print/character_tables.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace print {

namespace {

using Pairs = std::initializer_list<std::pair<uint8_t, uint8_t>>;

// The bytes that differ from the base: below 128 the byte itself, from 128
// on a blank.
const Pairs kGerman7Bit = {{129, 125}, {132, 123}, {142, 91}, {148, 124}, {153, 92}, {154, 93},
                           {174, 60},  {175, 62},  {179, 124}, {196, 45}, {225, 126}};

// An entry may also replace a byte below 128, as 21 does here. Several text bytes may share one
// printer byte (166 and 172 both give 249), so the mapping cannot be reversed.
const Pairs kRoman8 = {
    {21, 189},  {128, 180}, {129, 207}, {130, 197}, {131, 192}, {132, 204}, {133, 200},
    {134, 212}, {135, 181}, {136, 193}, {137, 205}, {138, 201}, {139, 221}, {140, 209},
    {141, 217}, {142, 216}, {143, 208}, {144, 220}, {145, 215}, {146, 211}, {147, 194},
    {148, 206}, {149, 202}, {150, 195}, {151, 203}, {152, 239}, {153, 218}, {154, 219},
    {155, 191}, {157, 188}, {160, 196}, {161, 213}, {162, 198}, {163, 199}, {164, 183},
    {165, 182}, {166, 249}, {167, 250}, {168, 195}, {171, 248}, {172, 249}, {173, 184},
    {174, 251}, {175, 253}, {225, 222}, {227, 244}, {237, 214}, {241, 254}, {248, 179},
    {249, 242}, {250, 242}, {254, 252}};

const Pairs kWindows = {
    {21, 167},  {128, 199}, {129, 252}, {130, 233}, {131, 226}, {132, 228}, {133, 224},
    {134, 229}, {135, 231}, {136, 234}, {137, 235}, {138, 232}, {139, 239}, {140, 238},
    {141, 236}, {142, 196}, {143, 197}, {144, 201}, {145, 230}, {146, 198}, {147, 244},
    {148, 246}, {149, 242}, {150, 251}, {151, 249}, {152, 255}, {153, 214}, {154, 220},
    {155, 162}, {156, 163}, {157, 165}, {160, 225}, {161, 237}, {162, 243}, {163, 250},
    {164, 241}, {165, 209}, {168, 191}, {170, 172}, {171, 189}, {172, 188}, {173, 161},
    {174, 171}, {175, 187}, {179, 124}, {196, 45},  {225, 223}, {227, 182}, {230, 181},
    {237, 248}, {241, 177}, {248, 186}};

}  // namespace

std::array<uint8_t, 255> BuiltInTable(CharacterSet set) {
  std::array<uint8_t, 255> t{};
  // Pc8 maps every byte to itself; the other sets do so only below 128 and start with blanks
  // above, so a character without a pair prints as a space.
  for (int b = 0; b < 255; ++b)
    t[std::size_t(b)] = set == CharacterSet::Pc8 || b < 128 ? uint8_t(b) : uint8_t(' ');
  const Pairs* pairs = set == CharacterSet::German7Bit ? &kGerman7Bit
                       : set == CharacterSet::Roman8   ? &kRoman8
                       : set == CharacterSet::Windows  ? &kWindows
                                                       : nullptr;
  // For German7Bit, byte 132 becomes 123, while 133 has no pair and stays a blank.
  if (pairs)
    for (auto [from, to] : *pairs) t[from] = to;
  return t;
}

void ApplyCharacterSet(PrinterDriver& d, CharacterSet set) {
  const auto t = BuiltInTable(set);
  // Copies 255 bytes, which leaves entry 255 as the driver had it.
  std::copy(t.begin(), t.end(), d.charTable());
}

}  // namespace print
