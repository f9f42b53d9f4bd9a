/*
 * Converts card texts between UTF-8 and CP437, dropping blanks at the end in both directions.
 */
#include "card_text.h"

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace kittwerk {

namespace {
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

bool CardTextFromUtf8(std::string_view utf8, std::string_view field, std::string& cp437,
                      std::string& why) {
  cp437.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    // A broken byte sequence becomes U+FFFD, which CP437 lacks, so it is refused below.
    const char32_t ch = platform::NextUtf8(utf8, i).value_or(0xFFFD);
    const auto b = platform::UnicodeToCp437(ch);
    if (!b || ch < 0x20) {
      std::string shown;
      // A control character is named by its number alone: a tab gives "(U+0009)".
      if (ch >= 0x20) {
        shown = "»";
        platform::AppendUtf8(shown, ch);
        shown += "« ";
      }
      why = std::string(field) + ": das Zeichen " + shown + "(" + platform::CodePointName(ch) +
            ") gibt es im Zeichensatz der Kartei (CP437) nicht";
      return false;
    }
    cp437 += char(*b);
  }
  // Trimmed before the caller measures the length, so trailing blanks never make a text too long.
  cp437 = TrimRight(std::move(cp437));
  return true;
}

std::string Utf8FromCardText(std::string_view cp437) {
  return platform::Cp437ToUtf8(TrimRight(std::string(cp437)));
}

}  // namespace kittwerk
