#include "platform/cp437.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform {

// Indexed by the byte value, so the order of the entries is the mapping itself. Bytes 1..31 and
// 127 hold their glyphs here, not control codes; callers that want control codes kept must test
// for them before the lookup.
const std::array<char32_t, 256> kCp437ToUnicode = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',  U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0',  U'1', U'2', U'3', U'4', U'5', U'6', U'7',  U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@',  U'A', U'B', U'C', U'D', U'E', U'F', U'G',  U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P',  U'Q', U'R', U'S', U'T', U'U', U'V', U'W',  U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`',  U'a', U'b', U'c', U'd', U'e', U'f', U'g',  U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',  U'q', U'r', U's', U't', U'u', U'v', U'w',  U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

namespace {

// The reverse map, sorted by code point. Bytes 32..255 come first so that a
// glyph shared with a control byte (the blank of byte 0) maps to the printable one.
const std::vector<std::pair<char32_t, uint8_t>>& ReverseTable() {
  // Built once on the first call; the language makes this initialisation thread-safe, and
  // afterwards the table is only read.
  static const auto table = [] {
    std::vector<std::pair<char32_t, uint8_t>> t;
    for (int b = 32; b < 256; ++b) t.emplace_back(kCp437ToUnicode[b], uint8_t(b));
    // Byte 0 is left out, so a search cannot yield a null byte.
    for (int b = 1; b < 32; ++b) t.emplace_back(kCp437ToUnicode[b], uint8_t(b));
    // The sort must be stable: unique keeps the first of equal code points, which is then the one
    // inserted first.
    std::stable_sort(t.begin(), t.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    t.erase(std::unique(t.begin(), t.end(),
                        [](const auto& a, const auto& b) { return a.first == b.first; }),
            t.end());
    return t;
  }();
  return table;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Invalid bytes give U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  // The caller guarantees i < text.size(). At least one byte is consumed, so loops over a text
  // always end.
  const auto b0 = static_cast<unsigned char>(text[i++]);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 further
  // bytes. E2 98 BA gives 2, then 0x98, then 0x263A.
  char32_t c = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call decodes it afresh and a truncated
    // sequence does not swallow the character after it.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

// Printable ASCII maps to itself without a search. Control codes and U+007F give nullopt, as the
// table holds glyphs in their places. The result can be below 32: U+263A gives byte 1.
std::optional<uint8_t> UnicodeToCp437(char32_t c) {
  if (c < 0x80 && c >= 0x20 && c != 0x7F) return uint8_t(c);
  const auto& t = ReverseTable();
  auto it = std::lower_bound(t.begin(), t.end(), c,
                             [](const auto& e, char32_t v) { return e.first < v; });
  if (it != t.end() && it->first == c) return it->second;
  return std::nullopt;
}

// Splits the code point into groups of six bits, lowest last: U+2588 becomes E2 96 88.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = DecodeUtf8(utf8, i);
    // Control codes such as newline pass through unchanged; the lookup would reject them and they
    // would end up as '?'.
    if (c < 0x20 || c == 0x7F) {
      out += char(c);
      continue;
    }
    auto b = UnicodeToCp437(c);
    out += b ? char(*b) : '?';
  }
  return out;
}

// Not an exact inverse of Utf8ToCp437: control bytes become glyphs too, so byte 10 comes out as
// U+25D9 and not as a newline.
std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (unsigned char b : cp437) AppendUtf8(out, kCp437ToUnicode[b]);
  return out;
}

char UpperCaseGermanChar(char ch) {
  // Unsigned, because where char is signed the byte 129 would be negative and match no case below.
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return char(c - 32);
  // The CP437 bytes of ü, ä and ö. The sharp s (225) stays as it is, so the length of a text does
  // not change.
  switch (c) {
    case 129: return char(154);
    case 132: return char(142);
    case 148: return char(153);
    default: return ch;
  }
}

std::string UpperCaseGerman(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = UpperCaseGermanChar(c);
  return s;
}

namespace {

// Lower-case digits are refused: only the form that AppendEscaped writes counts as an escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char b : bytes) {
    out += kNameEscape;
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
}

// The length of the well-formed UTF-8 sequence at text[i] (2..4), 0 when
// there is none: overlong forms, surrogates and values beyond U+10FFFF are
// bytes, not characters.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t n = b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3
                  : b0 >= 0xF0 && b0 <= 0xF4                               ? 4
                                                                           : 0;
  // Must come before the loop, which reads up to text[i + n - 1].
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  const auto b1 = static_cast<unsigned char>(text[i + 1]);
  // The second byte decides these cases: ED A0 80 would be the surrogate U+D800, F4 90 80 80 would
  // be U+110000.
  if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F) || (b0 == 0xF0 && b1 < 0x90) ||
      (b0 == 0xF4 && b1 > 0x8F))
    return 0;
  return n;
}

}  // namespace

// Undoes NameFromNative. An escape character without two hex digits after it is treated as an
// ordinary character.
std::string NameToNative(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b == uint8_t(kNameEscape) && i + 2 < name.size()) {
      const int high = HexValue(name[i + 1]), low = HexValue(name[i + 2]);
      if (high >= 0 && low >= 0) {
        out += char(high * 16 + low);
        i += 2;
        continue;
      }
    }
    if (b < 0x20 || b == 0x7F)
      out += char(b);
    else
      AppendUtf8(out, kCp437ToUnicode[b]);
  }
  return out;
}

// The escape character is itself escaped, so that one in a native name is not later read as the
// start of an escape. U+00E9 (C3 A9) becomes the single byte 130; U+263A, whose glyph byte is 1,
// becomes three escapes.
std::string NameFromNative(std::string_view native) {
  std::string out;
  out.reserve(native.size());
  for (std::size_t i = 0; i < native.size();) {
    const auto b = static_cast<unsigned char>(native[i]);
    if (b < 0x80) {
      if (b == uint8_t(kNameEscape))
        AppendEscaped(out, native.substr(i, 1));
      else
        out += char(b);
      ++i;
      continue;
    }
    const std::size_t n = SequenceLength(native, i);
    if (n == 0) {  // not UTF-8: the byte as it is
      AppendEscaped(out, native.substr(i, 1));
      ++i;
      continue;
    }
    // Decoding advances a copy, since i must still mark the start of the sequence if its bytes
    // have to be escaped.
    std::size_t at = i;
    const char32_t c = DecodeUtf8(native, at);
    // Only a glyph byte (128..255) stands for the character itself; the
    // bytes below mean control codes in a name.
    if (auto cp = UnicodeToCp437(c); cp && *cp >= 0x80)
      out += char(*cp);
    else
      AppendEscaped(out, native.substr(i, n));
    i += n;
  }
  return out;
}

std::string ShownName(std::string_view name) {
  std::string out;
  bool inSequence = false;  // the escape before was a byte of a UTF-8 character
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == kNameEscape && i + 2 < name.size() && HexValue(name[i + 1]) >= 0 &&
        HexValue(name[i + 2]) >= 0) {
      const int b = HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]);
      // One stand-in for each character: the continuation bytes of a UTF-8
      // character add none.
      if (!(inSequence && (b & 0xC0) == 0x80)) out += kNameStandIn;
      inSequence = b >= 0xC0 || (inSequence && (b & 0xC0) == 0x80);
      i += 2;
      continue;
    }
    inSequence = false;
    out += name[i];
  }
  return out;
}

}  // namespace platform

// Declared outside the namespace, so literals need no using-directive. The literal's bytes are
// read as UTF-8: "ü"_cp is the one byte 129.
std::string operator""_cp(const char* text, std::size_t length) {
  return platform::Utf8ToCp437(std::string_view(text, length));
}
