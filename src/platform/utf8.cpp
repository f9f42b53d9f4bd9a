/*
 * Decodes one sequence at a time; the whole-text form stops at the first refusal and leaves what
 * came before it in the output.
 */
#include "platform/utf8.h"

#include <cstdio>

namespace platform {

std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& i) {
  // The caller must keep i below s.size(); the lead byte is consumed even when it is refused.
  const auto lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || lead > 0xF4) return std::nullopt;
  // Keeps the payload bits of the lead: for C3 A4, 0xC3 & 0x1F is 3, and (3 << 6) | 0x24 gives
  // U+00E4.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // An overlong form shows in its value: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

bool DecodeUtf8(std::string_view text, std::u32string& out, std::size_t& bad) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const std::optional<char32_t> c = NextUtf8(text, i);
    if (!c) {
      bad = at;
      return false;
    }
    out += *c;
  }
  return true;
}

std::string CodePointName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
  return buf;
}

}  // namespace platform
