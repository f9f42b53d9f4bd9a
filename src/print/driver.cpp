/*
 * Reads and writes the fields of a printer driver kept as one flat byte record, and fills a new
 * one with defaults. Texts are stored as a length byte followed by the characters, and lengths are
 * clamped on reading too, so a damaged record cannot make a text run beyond its field. The helpers
 * at the end turn stored names and commands, which may be padded with blanks, into forms fit for
 * comparing and for file names.
 */
#include "print/driver.h"

#include <algorithm>


namespace print {

namespace {

struct DefaultEntry {
  const char* command;
  const char* label;
};

// The order is the entry number: ResetDriver gives entry k the element k - 1.
constexpr DefaultEntry kDefaults[kEntries] = {
    {".IN", "Initialisieren"},
    {".BE", "Elite ein"},
    {".EE", "Elite aus"},
    {".BG", "Doppeldruck ein"},
    {".EG", "Doppeldruck aus"},
    {".BS", "Schmal ein"},
    {".ES", "Schmal aus"},
    {".BF", "Fett ein"},
    {".EF", "Fett aus"},
    {".BD", "Doppelt Breit ein"},
    {".ED", "Doppelt Breit aus"},
    {".BI", "Kursiv ein"},
    {".EI", "Kursiv aus"},
    {".BU", "Unterstreichen ein"},
    {".EU", "Unterstreichen aus"},
    {".BA", "\"ASCII < 32\" ein"},
    {".EA", "\"ASCII < 32\" aus"},
    {".  ", "frei"},
    {".  ", "frei"},
    {".  ", "frei"},
    {".  ", "frei"},
};

}  // namespace

std::string PrinterDriver::Text(int offset, int capacity) const {
  std::size_t n = std::min<std::size_t>(record[std::size_t(offset)], std::size_t(capacity));
  return std::string(reinterpret_cast<const char*>(record.data()) + offset + 1, n);
}

// Longer text is cut to the capacity without notice. Bytes behind the new end keep their old
// content, since the length byte alone marks the end.
void PrinterDriver::SetText(int offset, int capacity, std::string_view s) {
  std::size_t n = std::min(s.size(), std::size_t(capacity));
  record[std::size_t(offset)] = uint8_t(n);
  std::copy_n(s.begin(), n, record.begin() + offset + 1);
}

// The view points into the record, so it shows later changes and must not outlive the driver.
std::string_view PrinterDriver::Codes(int k) const {
  std::size_t n = std::min<std::size_t>(codeCount(k), kMaxCodes);
  return std::string_view(reinterpret_cast<const char*>(record.data()) + EntryOffset(k) + 25, n);
}

void ResetDriver(PrinterDriver& d) {
  d.record.fill(0);
  d.setName("");
  d.port() = kPortLst1;
  d.paperLength() = 72;
  d.leftMargin() = 0;
  d.perforation() = 6;
  for (int k = 1; k <= kEntries; ++k) {
    d.setCommand(k, kDefaults[k - 1].command);
    d.setLabel(k, kDefaults[k - 1].label);
  }
  // The identity mapping, here including entry 255, which the built-in sets leave alone.
  for (int b = 0; b < 256; ++b) d.charTable()[b] = uint8_t(b);
}

std::string_view MatchingCommand(const PrinterDriver& d, int k) {
  int offset = PrinterDriver::EntryOffset(k);
  std::size_t n = std::min<std::size_t>(d.record[std::size_t(offset)], 3);
  std::string_view c(reinterpret_cast<const char*>(d.record.data()) + offset + 1, n);
  while (!c.empty() && c.back() == ' ') c.remove_suffix(1);
  // Only a full three-character command can match: ".BE" is returned, but the free entries' ".  "
  // shrinks to "." and gives an empty view.
  return c.size() == 3 ? c : std::string_view();
}

std::string CurrentDriverName(const PrinterDriver& d) {
  std::string n = d.name();
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

std::string PlainName(std::string_view name) {
  std::string plain;
  // Each offending byte becomes one underscore, so "A/B" gives "A_B". The cast matters where char
  // is signed: without it, bytes from 128 up would be negative and replaced as control characters.
  for (char c : name) plain += (c == '/' || c == '\\' || uint8_t(c) < 32) ? '_' : c;
  // These two names mean directories and pass the loop unchanged.
  if (plain == "." || plain == "..") plain = "_";
  return plain;
}

}  // namespace print
