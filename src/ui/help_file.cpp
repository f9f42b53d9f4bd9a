/*
 * Turns help lines into fixed 51-byte records and back, and builds and checks the keys that mark
 * topics. Scrambling leaves the first character alone, so KindOf gives the same answer for a
 * stored line as for its plain form. Encode and Decode both rely on that to pass markers through
 * unchanged.
 */
#include "ui/help_file.h"

#include <algorithm>

namespace ui::help {

namespace {

std::string RightAligned2(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? " " + s : s;
}

// A right-aligned number of two characters: " 7", "12" (and "  " is no number).
bool IsNumber2(std::string_view s) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Reads two characters unchecked; IsWellFormedKey tests the key's length first. "07" is refused,
  // " 7" accepted.
  return (s[0] == ' ' && digit(s[1])) || (digit(s[0]) && s[0] != '0' && digit(s[1]));
}

}  // namespace

Kind KindOf(std::string_view line) {
  if (line.empty()) return Kind::Text;
  if (line[0] == kMarker) return Kind::Marker;
  if (line[0] == kTitle) return Kind::Title;
  return Kind::Text;
}

std::string TopicKey(int menu, int item) {
  // Clamping keeps both numbers within two characters, so the key has exactly kKeyLength
  // characters: menu 120 becomes 99.
  return std::string(1, kMarker) + RightAligned2(std::clamp(menu, 0, 99)) +
         RightAligned2(std::clamp(item, 0, 99));
}

bool IsWellFormedKey(std::string_view key) {
  return key.size() == kKeyLength && key[0] == kMarker && IsNumber2(key.substr(1, 2)) &&
         IsNumber2(key.substr(3, 2));
}

uint8_t ScrambleMask(int position) {
  return position < 2 ? uint8_t{0} : uint8_t(1u << ((3 * position) % 8));
}

std::string Scramble(std::string_view line) {
  std::string s(line);
  for (std::size_t i = 1; i < s.size(); ++i) s[i] = char(uint8_t(s[i]) ^ ScrambleMask(int(i) + 1));
  return s;
}

Record Encode(std::string_view line) {
  line = line.substr(0, std::min<std::size_t>(line.size(), kLineLength));
  const std::string stored = KindOf(line) == Kind::Marker ? std::string(line) : Scramble(line);
  Record r{};
  r[0] = uint8_t(stored.size());
  std::copy(stored.begin(), stored.end(), r.begin() + 1);
  return r;
}

std::string Decode(const Record& record) {
  // The limit keeps the read inside the record, as 1 + 50 bytes fill it.
  const std::size_t n = std::min<std::size_t>(record[0], kLineLength);
  std::string stored(reinterpret_cast<const char*>(record.data() + 1), n);
  return KindOf(stored) == Kind::Marker ? stored : Scramble(stored);
}

}  // namespace ui::help
