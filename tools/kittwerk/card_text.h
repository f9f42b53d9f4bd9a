#pragma once
// The texts of a card between the import files (UTF-8) and the card file
// (CP437), shared by the CSV and the vCard import.
#include <string>
#include <string_view>

namespace kittwerk {

// `utf8` (valid UTF-8) as CP437 without trailing blanks; false with the
// reason (German, UTF-8, naming `field`) for a character the card file's
// character set lacks or a control character (a line break too).
bool CardTextFromUtf8(std::string_view utf8, std::string_view field, std::string& cp437,
                      std::string& why);

// A card text (CP437) as UTF-8 without trailing blanks.
std::string Utf8FromCardText(std::string_view cp437);

}  // namespace kittwerk
