#pragma once
// "RA-ZODO.CFG": the user's settings from one run to the next, 26 text lines
// ended by CR LF, read once at start and written once at the end.
//
//  Line  Content                              Range      Default
//   1    printer driver name                  8 chars    ""
//   2    letterhead file name                 79 chars   ""
//   3/4  text foreground / background         0..15      0 / 7
//   5/6  status foreground / background       0..15      15 / 1
//   7    highlight colour                     0..15      14
//   8/9  message-line foreground / background 0..15      15 / 1
//  10/11 help foreground / background         0..15      15 / 1
//  12/13 window and dialog fg / bg            0..15      15 / 1
//  14    reserved byte (kept as read)         0..255     0
//  15    shadows                              0/1        1
//  16    overwrite mode                       0/1        1
//  17    tall screen (written: >30 rows now)  0/1        0
//  18    automatic justification              0/1        1
//  19    screen saver                         0/1        0
//  20    page display                         0/1        0
//  21    reserved number (kept as read)       16-bit     0
//  22    fill character (first char of line)  1 char     "F"
//  23/24 main menu column / row               1..80      10 / 4
//  25/26 submenu column / row                 1..80      36 / 4
//
// Numbers are decimal without leading blanks or zeros; reading skips what
// follows a number after a blank. A line that is missing, or that does not
// begin with a number in its range, leaves that one setting at its default;
// nothing in the file can stop the program.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "ui/colours.h"

namespace editor {

constexpr const char* kConfigurationFile = "RA-ZODO.CFG";

struct Configuration {
  std::string printerName;
  std::string letterheadName;
  ui::Colours colours;  // includes the shadow setting
  uint8_t reserved14 = 0;
  bool overwrite = true;
  bool tallScreen = false;
  bool autoJustify = true;
  bool screenSaver = false;
  bool pageDisplay = false;
  uint16_t reserved21 = 0;
  char fillChar = 'F';
  uint8_t mainMenuColumn = 10, mainMenuRow = 4;
  uint8_t subMenuColumn = 36, subMenuRow = 4;
};

// The settings a file's bytes give, starting from `defaults`.
Configuration ParseConfiguration(std::string_view bytes, const Configuration& defaults = {});
std::string FormatConfiguration(const Configuration& c);

// From and to a file; reading a missing or unreadable file gives the
// defaults; writing replaces the file whole (never through a link someone
// else placed at its name) and reports whether it could.
Configuration ReadConfiguration(platform::Files& files, const std::string& name,
                                const Configuration& defaults = {});
bool WriteConfiguration(platform::Files& files, const std::string& name, const Configuration& c);

// The directory the settings are kept in: the user's settings directory,
// unless `startConfiguration` (the RA-ZODO.CFG of the start directory) is
// there — an installation from before keeps its settings beside it: "" then.
std::string SettingsDirectoryFor(const std::string& userDirectory,
                                 const std::string& startConfiguration);

}  // namespace editor
