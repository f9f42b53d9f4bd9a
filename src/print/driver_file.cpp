/*
 * Finds, reads and writes driver records on disk and lets the user pick one. Both choosers and the
 * start-up load go through LoadDriver, which searches the current directory before the configured
 * ones and notes in p where the file was found. SaveDriver relies on that note to write the record
 * back to the same place, so the two have to agree on loadedFromProgramDir and driverDirectory.
 */
#include "print/driver_file.h"

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "print/character_sets.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace print {

// Indexed by the menu choice minus 1: choice 6, the HP LaserJet II, takes entry 5 and loads
// "hpii.PRN".
const char* const kModelDrivers[8] = {"epson9",   "epson24", "nec",   "star",
                                      "proprint", "hpii",    "hpiii", "HPDJ500"};

namespace {

// Cutting comes before cleaning, and both before the extension: "EPSON/24X" is cut to "EPSON/24"
// and becomes "EPSON_24.PRN". Loading and saving share this function, so a name leads to the same
// file both ways.
std::string FileName(std::string_view name) {
  return PlainName(name.substr(0, kMaxDriverName)) + ".PRN";
}

std::string InDirectory(const std::string& directory, const std::string& file) {
  if (directory.empty()) return file;
  return directory + (directory.back() == '/' ? "" : "/") + file;
}

}  // namespace

// The first file found decides: if it has the wrong size, the remaining directories are not tried.
// foundIn stays empty for the current directory as well as for a missing file, and d is written
// only when the result is Ok.
DriverRead ReadDriverFile(platform::Files& files, const std::vector<std::string>& directories,
                          std::string_view name, PrinterDriver& d, std::string& foundIn) {
  std::string path = FileName(name);
  foundIn.clear();
  if (!platform::FileExists(path)) {
    for (const std::string& directory : directories) {
      std::string candidate = InDirectory(directory, FileName(name));
      if (platform::FileExists(candidate)) {
        path = candidate;
        foundIn = directory;
        break;
      }
    }
  }
  if (!platform::FileExists(path)) return DriverRead::Missing;
  // Checked before reading, so that a foreign file is reported as incompatible and not as a read
  // error. The byte count is tested again after the read, which catches a file that came in short
  // and keeps the copy into the fixed record within bounds.
  if (platform::FileSize(path) != kDriverSize) return DriverRead::WrongSize;
  std::string bytes;
  if (platform::ReadWholeFile(files, platform::NativePath(path), bytes, kDriverSize) != 0 ||
      bytes.size() != kDriverSize)
    return DriverRead::ReadError;
  std::copy(bytes.begin(), bytes.end(), d.record.begin());
  return DriverRead::Ok;
}

bool LoadDriver(Printing& p, std::string_view name) {
  std::string foundIn;
  const DriverRead r = ReadDriverFile(*p.files, p.driverDirectories, name, p.driver, foundIn);
  // Updated even when nothing was loaded. After a missing file the flag is false, so a driver
  // renamed in the port form is saved to the current directory and not beside the driver it came
  // from.
  p.loadedFromProgramDir = !foundIn.empty();
  if (p.loadedFromProgramDir) p.driverDirectory = foundIn;
  switch (r) {
    case DriverRead::Missing:
      return false;
    case DriverRead::WrongSize:
      p.ui.dialogs.messageBox.Tell("Inkompatibler Druckertreiber!");
      return false;
    case DriverRead::ReadError:
      // The record stays as it was.
      p.ui.dialogs.messageBox.Tell("Druckertreiber konnte nicht geladen werden!");
      return false;
    case DriverRead::Ok:
      break;
  }
  // The new record may name another port, so the channel is opened again before the change is
  // announced. The failing cases return earlier and leave channel and record alone.
  p.channel.Open();
  p.DriverChanged();
  return true;
}

bool SaveDriver(Printing& p, std::string_view name) {
  const std::string bytes(p.driver.record.begin(), p.driver.record.end());
  const std::string file = FileName(name);
  // The old file is replaced whole or not at all.
  auto write = [&](const std::string& path) {
    return platform::ReplaceFile(*p.files, platform::NativePath(path), bytes) == 0;
  };
  if (p.loadedFromProgramDir) {
    // The directory the driver came from is tried first; only if that fails does the current
    // directory get a copy.
    if (write(InDirectory(p.driverDirectory, file))) return true;
    // An installed driver is often not ours to change: the user's copy goes
    // to the current directory, where the next load finds it first.
    if (write(file)) {
      // From now on the copy is the driver in use, so later saves go straight to the current
      // directory without another attempt at the old place.
      p.loadedFromProgramDir = false;
      p.ui.dialogs.messageBox.SetLine(0, "Der Druckertreiber " + file + " wurde im aktuellen");
      p.ui.dialogs.messageBox.SetLine(
          1, "Verzeichnis gespeichert, da das Programmverzeichnis schreibgeschützt ist."_cp);
      p.ui.dialogs.messageBox.Tell();
      return true;
    }
  } else if (write(file)) {
    return true;
  }
  // Reached when no place could be written, whether one or two were tried.
  p.ui.dialogs.diskErrorBox.Tell();
  return false;
}

void LoadConfiguredDriver(Printing& p, const std::string& name) {
  // No driver set: nothing to look for (a search for ".PRN" would read the
  // whole directory).
  if (name.empty()) return;
  if (!LoadDriver(p, name)) p.ui.dialogs.messageBox.Tell("Druckerdatei nicht gefunden!");
}

void ShowHintLine(ui::Ui& ui, std::string_view text, std::string_view keyHint) {
  const int row = ui.dialogs.messageLine.row;
  const auto& c = ui.colours;
  // Blanks the whole row first, since the new text may be shorter than the old one.
  ui.screen.WriteAt(1, row, c.messageFg, c.messageBg, std::string(80, ' '));
  ui.screen.WriteAt(2, row, c.messageFg, c.messageBg, text);
  // The start follows from the length, one byte per screen cell, so the hint has to be CP437: the
  // 10 characters of "\xB3 ESC=Ende" start at column 70 and end at 79.
  ui.screen.WriteAt(80 - int(keyHint.size()), row, c.messageFg, c.messageBg, keyHint);
}

void ChooseDriverFile(Printing& p) {
  ShowHintLine(p.ui, "Wählen Sie einen Druckertreiber aus!"_cp, "\xB3 ESC=Abbruch");
  const std::optional<std::string> chosen = ui::SelectFile(p.ui, "*.PRN");
  if (chosen) {
    // The extension is removed because FileName adds ".PRN" itself. The load comes before the
    // start directory is restored, as the lookup begins in the current directory.
    LoadDriver(p, platform::WithoutExtension(*chosen));
  } else {
    auto& box = p.ui.dialogs.messageBox;
    const char* const lines[] = {
        "* Sie haben bei der Druckerauswahl ESC gedrückt! *",
        " ",
        "Wenn Sie auf Anhieb Ihr Druckermodell nicht gefunden haben,    ",
        "wird Ihr Druckermodell höchstwahrscheinlich kompatibel zu      ",
        "einem der vorhandenen Druckertreiber sein. Bitte schauen Sie   ",
        "im Ihrem Druckerhandbuch nach, zu welchem Standard Ihr Drucker ",
        "kompatibel ist und wählen Sie dann entsprechend Ihren Drucker- ",
        "treiber aus. Nadeldrucker sind i.d.R. zu den Epson Druckern    ",
        "kompatibel. Laserdrucker zu dem HP LaserJet II.                ",
    };
    int i = 0;
    // These lines are plain UTF-8 literals, so they are converted here, one by one.
    for (const char* line : lines) box.SetLine(i++, platform::Utf8ToCp437(line));
    box.SetLine(i, "");
    box.Tell();
  }
  ui::RestoreStartDirectory(p.ui);
}

void ChooseListedDriver(Printing& p) {
  ShowHintLine(p.ui, "Bitte wählen Sie einen Druckertreiber aus!"_cp, "\xB3 ESC=Abbruch");
  const std::string items[] = {
      "|EPSON 9-Nadel    und kompatible (9-Nadel)",
      "EP|SON 24-Nadel   und kompatible (24-Nadel)",
      "|NEC P-Serie      z.B. P6, P7, P9, P60 usw.",
      "S|TAR Nadeldrucker",
      "|IBM Proprinter   mit Epson Zeichensatz",
      "|HP LaserJet II   und kompatible",
      "HP |LaserJet III  und kompatible",
      "HP |DeskJet 500   und kompatible",
      "-",
      "Ande|rer Druckertreiber...",
  };
  const int choice = ui::ChooseFromList(p.ui, items);
  // Choices 1 to 8 are the models; the separator counts as 9, which makes the other driver 10.
  if (choice >= 1 && choice <= 8) {
    if (LoadDriver(p, kModelDrivers[choice - 1])) {
      ChooseCharacterSet(p);
      // Saved at once, so the chosen character set lasts beyond this session. The file is named
      // after the name inside the loaded record, not after the list entry, and SaveDriver reports
      // a failure itself.
      SaveDriver(p, p.driver.name());
    } else {
      p.ui.dialogs.messageBox.Tell("Druckertreiber nicht gefunden!");
    }
  } else if (choice == 10) {
    ChooseDriverFile(p);
  }
}

}  // namespace print
