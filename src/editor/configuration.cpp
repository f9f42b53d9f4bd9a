/*
 * Turns the settings text into a Configuration and back. ReadConfiguration fetches the bytes and
 * hands them to ParseConfiguration, which splits them into lines and lays the usable ones over a
 * copy of the defaults. FormatConfiguration writes the same settings in the same order. A setting
 * is known only by its line position, so both functions must change together, and a line inserted
 * in the middle would shift the meaning of all later ones in existing files.
 */
#include "editor/configuration.h"

#include <optional>
#include <sstream>
#include <vector>

#include "platform/dos_names.h"

namespace editor {

namespace {

// CR, LF and CR LF each end a line, and empty lines are kept because they hold a position: "a", CR
// LF, CR LF, "b" gives "a", "", "b".
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else if (c == '\r') {
      lines.push_back(current);
      current.clear();
      // The LF of a CR LF pair is skipped, or it would add an empty line and shift the index of
      // each setting after it.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  // Text without a line end still counts as the last line; a final CR LF adds no empty one.
  if (!current.empty()) lines.push_back(current);
  return lines;
}

// A whole number at the start of the line (leading blanks allowed), within
// [low, high]; after it, a blank or tab ends the value and the rest of the
// line is skipped. Nothing otherwise ("7Zwerge", "blau", an empty line).
std::optional<int> Number(const std::vector<std::string>& lines, std::size_t index, int low,
                          int high) {
  if (index >= lines.size()) return std::nullopt;
  const std::string& s = lines[index];
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::size_t digits = i;
  long value = 0;
  // The bound on value stops the loop after seven significant digits, so it cannot overflow. In
  // "12345678" the loop ends before the 8, and the check for a blank below then rejects the line.
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && value < 1000000)
    value = value * 10 + (s[i++] - '0');
  // Without a digit, as in an empty line or a lone "+", there is no value; 0 must be written out.
  if (i == digits) return std::nullopt;
  if (i != s.size() && s[i] != ' ' && s[i] != '\t') return std::nullopt;
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return int(value);
}

// The field keeps its default when Number gives nothing. The cast loses nothing as long as callers
// keep the range within 0 to 255.
void Take(const std::vector<std::string>& lines, std::size_t index, uint8_t& field, int low,
          int high) {
  if (auto v = Number(lines, index, low, high)) field = uint8_t(*v);
}

void Take(const std::vector<std::string>& lines, std::size_t index, bool& field) {
  if (auto v = Number(lines, index, 0, 1)) field = *v == 1;
}

}  // namespace

Configuration ParseConfiguration(std::string_view bytes, const Configuration& defaults) {
  Configuration c = defaults;
  auto lines = SplitLines(bytes);
  // Unlike the numbers, an empty name line is taken as it is and replaces the default with an
  // empty name.
  if (lines.size() > 0) c.printerName = lines[0].substr(0, 8);
  if (lines.size() > 1) c.letterheadName = lines[1].substr(0, platform::kMaxFileName);
  ui::Colours& k = c.colours;
  Take(lines, 2, k.textFg, 0, 15);
  Take(lines, 3, k.textBg, 0, 15);
  Take(lines, 4, k.statusFg, 0, 15);
  Take(lines, 5, k.statusBg, 0, 15);
  Take(lines, 6, k.highlight, 0, 15);
  Take(lines, 7, k.messageFg, 0, 15);
  Take(lines, 8, k.messageBg, 0, 15);
  Take(lines, 9, k.helpFg, 0, 15);
  Take(lines, 10, k.helpBg, 0, 15);
  Take(lines, 11, k.dialogFg, 0, 15);
  Take(lines, 12, k.dialogBg, 0, 15);
  Take(lines, 13, c.reserved14, 0, 255);
  Take(lines, 14, k.shadows);
  Take(lines, 15, c.overwrite);
  Take(lines, 16, c.tallScreen);
  Take(lines, 17, c.autoJustify);
  Take(lines, 18, c.screenSaver);
  Take(lines, 19, c.pageDisplay);
  if (auto v = Number(lines, 20, 0, 65535)) c.reserved21 = uint16_t(*v);
  // The first character is taken unchecked, a blank included; only an empty line keeps the
  // default.
  if (lines.size() > 21 && !lines[21].empty()) c.fillChar = lines[21][0];
  Take(lines, 22, c.mainMenuColumn, 1, 80);
  Take(lines, 23, c.mainMenuRow, 1, 50);
  Take(lines, 24, c.subMenuColumn, 1, 80);
  Take(lines, 25, c.subMenuRow, 1, 50);
  return c;
}

std::string FormatConfiguration(const Configuration& c) {
  std::string out;
  auto line = [&](const std::string& s) { out += s + "\r\n"; };
  auto number = [&](int v) { line(std::to_string(v)); };
  const ui::Colours& k = c.colours;
  line(c.printerName.substr(0, 8));
  line(c.letterheadName.substr(0, platform::kMaxFileName));
  // The order here must match the indexes 2 to 13 in ParseConfiguration. The int loop variable
  // makes the bytes print as decimal numbers, not as characters.
  for (int v : {k.textFg, k.textBg, k.statusFg, k.statusBg, k.highlight, k.messageFg, k.messageBg,
                k.helpFg, k.helpBg, k.dialogFg, k.dialogBg, c.reserved14})
    number(v);
  for (bool v : {k.shadows, c.overwrite, c.tallScreen, c.autoJustify, c.screenSaver, c.pageDisplay})
    number(v ? 1 : 0);
  number(c.reserved21);
  line(std::string(1, c.fillChar));
  for (int v : {c.mainMenuColumn, c.mainMenuRow, c.subMenuColumn, c.subMenuRow}) number(v);
  return out;
}

Configuration ReadConfiguration(platform::Files& files, const std::string& name,
                                const Configuration& defaults) {
  std::string bytes;
  // 26 short lines: anything much longer is not a configuration.
  if (platform::ReadWholeFile(files, platform::NativePath(name), bytes, 64 * 1024) != 0)
    return defaults;
  return ParseConfiguration(bytes, defaults);
}

bool WriteConfiguration(platform::Files& files, const std::string& name, const Configuration& c) {
  return platform::ReplaceFile(files, platform::NativePath(name), FormatConfiguration(c)) == 0;
}

std::string SettingsDirectoryFor(const std::string& userDirectory,
                                 const std::string& startConfiguration) {
  return platform::FileExists(startConfiguration) ? std::string() : userDirectory;
}

}  // namespace editor
