/*
 * Fits text to fixed widths, strips characters, converts integers and finds hot letters in labels.
 * The functions share no state and count one byte as one character. The trimming helpers rest on
 * StripChar, and the lenient number reader repeats the strict one until it succeeds.
 */
#include "ui/strings.h"

#include <algorithm>
#include <limits>

namespace ui {

std::string AlignLeft(std::string_view text, int n, char ch) {
  if (n <= 0) return "";
  std::string s(text.substr(0, std::size_t(std::min<int>(n, int(text.size())))));
  s.resize(std::size_t(n), ch);
  return s;
}

std::string AlignCentre(std::string_view text, int n, char ch) {
  if (n <= 0) return "";
  int len = int(text.size());
  // Text that is too long keeps its middle: "abcdef" at width 3 starts at offset 1 and gives
  // "bcd".
  if (len >= n) return std::string(text.substr(std::size_t((len - n) / 2), std::size_t(n)));
  std::string s(std::size_t(n), ch);
  s.replace(std::size_t((n - len) / 2), text.size(), text);
  return s;
}

std::string AlignRight(std::string_view text, int n, char ch) {
  if (n <= 0) return "";
  int len = int(text.size());
  // Even here the left end is kept and the right end cut.
  if (len >= n) return std::string(text.substr(0, std::size_t(n)));
  return std::string(std::size_t(n - len), ch) + std::string(text);
}

char LowerCaseChar(char ch) {
  return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch;
}

std::string StripChar(std::string_view text, char where, char ch) {
  std::string s(text);
  switch (where) {
    case 'L':
    case 'l':
      s.erase(0, std::min(s.find_first_not_of(ch), s.size()));
      break;
    case 'R':
    case 'r': {
      auto p = s.find_last_not_of(ch);
      // A string made up only of ch has no last other character and becomes empty.
      s.erase(p == std::string::npos ? 0 : p + 1);
      break;
    }
    case 'B':
    case 'b':
      return StripChar(StripChar(s, 'L', ch), 'R', ch);
    case 'A':
    case 'a':
      std::erase(s, ch);
      break;
    default:
      break;
  }
  return s;
}

std::string TrimRight(std::string_view text, char ch) {
  return StripChar(text, 'R', ch);
}

std::string IntToText(int32_t n) {
  return std::to_string(n);
}

std::string IntToTextWidth(int32_t n, int width) {
  std::string text = IntToText(n);
  // The width never falls below the number's length, so no digit is cut.
  return AlignRight(text, std::max(width, int(text.size())));
}

int32_t TextToInt(std::string_view text, int* errorPos) {
  std::size_t i = 0;
  auto fail = [&](std::size_t at) {
    // Positions count from 1, leaving 0 for success: "12x" reports 3, an empty text 1.
    if (errorPos) *errorPos = int(at) + 1;
    return int32_t(0);
  };
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return fail(i);
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return fail(i);
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow. The extra 1 admits
    // -2147483648.
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0)) return fail(i);
  }
  if (errorPos) *errorPos = 0;
  return int32_t(negative ? -value : value);
}

int32_t TextToIntLenient(std::string_view text) {
  std::string s = StripChar(text, 'A', ' ');
  for (;;) {
    if (s.empty()) return 0;
    int pos = 0;
    int32_t v = TextToInt(s, &pos);
    if (pos == 0) return v;
    // Removes the offending character and tries again: "1a2" becomes "12". For a lone "-" the
    // position is 2, past the end, and is held to 1. Each round shortens the text, so the loop
    // ends.
    s.erase(std::size_t(std::min<int>(pos, int(s.size())) - 1), 1);
  }
}

HotMark FirstCapital(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') return {text[i], int(i) + 1};
  return {' ', 0};
}

HotMark HotLetter(std::string_view text) {
  auto bar = text.find('|');
  if (bar == std::string_view::npos) return FirstCapital(text);
  // The bar's position is where the letter stands once StripHotMark has removed the bar: "Da|tei"
  // gives 't' at 3.
  return {bar + 1 < text.size() ? text[bar + 1] : ' ', int(bar) + 1};
}

std::string StripHotMark(std::string_view text) {
  std::string s(text);
  auto bar = s.find('|');
  if (bar == std::string::npos) return s;
  s.erase(bar, 1);
  // The added space keeps the label's length unchanged.
  s += ' ';
  return s;
}

}  // namespace ui
