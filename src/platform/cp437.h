#pragma once
// Code page 437: the character set of every text the program shows, keeps
// and writes. Texts are std::string holding CP437 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode glyph shown for each CP437 byte, 0..31 and 127 as their PC symbols.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The CP437 byte for a Unicode character, when the code page has one.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// UTF-8 -> CP437. Characters without a CP437 byte become '?'.
std::string Utf8ToCp437(std::string_view utf8);
// CP437 -> UTF-8, every byte as its glyph (0..31 as symbols).
std::string Cp437ToUtf8(std::string_view cp437);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// a..z and ü ä ö (129, 132, 148) to A..Z and Ü Ä Ö (154, 142, 153).
char UpperCaseGermanChar(char ch);
std::string UpperCaseGerman(std::string_view text);

// File names on disk are bytes, as a rule UTF-8. The program keeps a name as
// CP437 text where it can; a character CP437 lacks, and a byte that is no
// UTF-8, is kept as kNameEscape and two hex digits for each of its bytes, so
// that the name goes back to the disk exactly as it came ("Łódź" is opened,
// saved and recovered under its own name). Control codes stand for
// themselves.
constexpr char kNameEscape = '\x10';
// What the screen shows for each character kept that way.
constexpr char kNameStandIn = '?';
std::string NameToNative(std::string_view name);
std::string NameFromNative(std::string_view native);
// A name as shown: one stand-in for each character kept by escapes.
std::string ShownName(std::string_view name);

}  // namespace platform

// "Straße"_cp: a German text written in UTF-8 in the source, as CP437 bytes.
std::string operator""_cp(const char* text, std::size_t length);
