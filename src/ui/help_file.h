#pragma once
// The help file "RA-ZODO.HLP": a sequence of 51-byte records, no header.
//
//   OFFSET  SIZE  DESCRIPTION
//   0       1     length n of the line, 0..50
//   1       50    the line (CP437); only the first n bytes count, the rest
//                 is written as 0
//
// A record's kind is its first character:
//   "*"   topic marker, stored in plain text. Its first five characters are
//         the topic key: "*", the menu number and the item number, each
//         right-aligned in two characters ("* 5 3" is menu 5, item 3,
//         "*8888" the general help). Anything after the key is a note for
//         the reader of the file.
//   "."   title line: the rest of the line is the help window's title; a
//         byte 255 at its end is dropped.
//   else  text line, shown as it stands (an empty record is an empty line).
// A topic runs from its marker to the next marker or the end of the file.
//
// Scramble: title and text lines are stored with their first character
// unchanged and the character at position p (1-based, p >= 2) with bit
// (3 * p) mod 8 inverted, so positions 2, 3, 4, ... invert the bits
// 6, 1, 4, 7, 2, 5, 0, 3, 6, ... Scrambling twice gives the line back.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui::help {

constexpr int kRecordSize = 51;
constexpr int kLineLength = 50;
constexpr int kKeyLength = 5;
constexpr int kMaxLines = 99;  // a topic shows at most this many text lines
constexpr int kGeneralHelp = 88;
constexpr char kMarker = '*';
constexpr char kTitle = '.';
constexpr std::string_view kFileName = "RA-ZODO.HLP";

using Record = std::array<uint8_t, kRecordSize>;

enum class Kind { Marker, Title, Text };
Kind KindOf(std::string_view line);

// "*" + menu and item right-aligned in two characters each.
std::string TopicKey(int menu, int item);
// The key of a marker written by hand: two right-aligned numbers 0..99.
bool IsWellFormedKey(std::string_view key);

// The bit inverted at position p (1-based) of a scrambled line; 0 for p = 1.
uint8_t ScrambleMask(int position);
std::string Scramble(std::string_view line);

// The record of a line (CP437, at most kLineLength characters; the rest is
// cut): markers plain, title and text lines scrambled.
Record Encode(std::string_view line);
// The line of a record, unscrambled; a length byte above 50 counts as 50.
std::string Decode(const Record& record);

}  // namespace ui::help
